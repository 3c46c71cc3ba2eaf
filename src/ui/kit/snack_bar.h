#pragma once

#include <QString>
#include <QWidget>

namespace plenwick {

class Navigator;

inline constexpr int snackBarMilliseconds = 4000;

// A short message at the bottom of the navigator around context, above every route, gone
// after its time; a new one replaces the one showing. Opens no route and awaits nothing.
// Returns the bar (nullptr without a navigator).
// A screen reader hears the message as an alert when the bar shows.
QWidget *showSnackBar(
    QWidget *context, const QString &text, int milliseconds = snackBarMilliseconds);

// The bar itself: its message on a rounded card in the inverse colours.
class SnackBar : public QWidget {
    Q_OBJECT
public:
    SnackBar(Navigator *navigator, const QString &text);

    const QString &text() const { return m_text; }
    void place();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_text;
};

} // namespace plenwick
