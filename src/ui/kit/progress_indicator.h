#pragma once

#include <QTimer>
#include <QWidget>

namespace plenwick {

// What the progress bar and the progress circle share: a value from 0 to 1, or a negative
// one while it is unknown; then a phase steps round at every frame while the indicator is
// shown, for the subclass to paint its animation from.
class ProgressIndicator : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double value READ value WRITE setValue)
public:
    double value() const { return m_value; }
    void setValue(double value);

protected:
    // The phase runs from 0 to `period`, `step` a frame.
    ProgressIndicator(int step, int period, QWidget *parent);

    int phase() const { return m_phase; }
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    double m_value = -1;
    int m_phase = 0;
    QTimer m_timer;
};

} // namespace plenwick
