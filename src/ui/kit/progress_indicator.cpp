#include "ui/kit/progress_indicator.h"

namespace plenwick {

ProgressIndicator::ProgressIndicator(int step, int period, QWidget *parent) : QWidget(parent)
{
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, [this, step, period] {
        m_phase = (m_phase + step) % period;
        update();
    });
}

void ProgressIndicator::setValue(double value)
{
    m_value = value;
    if (m_value >= 0)
        m_timer.stop();
    else if (isVisible())
        m_timer.start();
    update();
}

void ProgressIndicator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_value < 0)
        m_timer.start();
}

void ProgressIndicator::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

} // namespace plenwick
