#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

namespace plenwick {

// A thin bar filled to value (0 to 1), or a moving stripe while the value is unknown
// (negative). The track and the fill take the theme's colours unless set; either may be
// transparent, so a bar can show only its fill or nothing at all.
class LinearProgress : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double value READ value WRITE setValue)
public:
    explicit LinearProgress(QWidget *parent = nullptr);

    double value() const { return m_value; }
    void setValue(double value);
    // An invalid colour: the theme's.
    void setTrackColour(QColor colour);
    void setFillColour(QColor colour);
    QColor trackColour() const;
    QColor fillColour() const;
    QSize sizeHint() const override { return { 200, 4 }; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    double m_value = -1;
    int m_phase = 0;
    QColor m_track;
    QColor m_fill;
    QTimer m_timer;
};

} // namespace plenwick
