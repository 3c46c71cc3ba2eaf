#pragma once

#include <QString>
#include <QWidget>

namespace plenwick {

class OutlinedTextField;

// A read-only outlined field that opens something: a tap, Enter or Space emits tapped.
// Its label is its accessible name; `icon` (a kit icon name, or "") leads the text.
class TapField : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text)
public:
    TapField(const QString &label, const QString &icon, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    OutlinedTextField *field() const { return m_field; }

Q_SIGNALS:
    void tapped();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    OutlinedTextField *m_field;
};

} // namespace plenwick
