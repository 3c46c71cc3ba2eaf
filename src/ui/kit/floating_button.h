#pragma once

#include <QPushButton>

namespace plenwick {

// The round "+" button that floats over a narrow page.
class FloatingButton : public QPushButton {
    Q_OBJECT
public:
    explicit FloatingButton(QWidget *parent = nullptr);

    QSize sizeHint() const override { return { 56, 56 }; }

protected:
    void paintEvent(QPaintEvent *event) override;
    // A screen reader speaks the tooltip, unless the button was given a name of its own.
    bool event(QEvent *event) override;

private:
    QString m_spokenToolTip;
};

} // namespace plenwick
