#include "ui/kit/linear_progress.h"

#include "ui/kit/theme.h"

#include <QPainter>

namespace plenwick {

LinearProgress::LinearProgress(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("linear_progress"));
    setFixedHeight(4);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_phase = (m_phase + 2) % 200;
        update();
    });
}

void LinearProgress::setValue(double value)
{
    m_value = value;
    if (m_value >= 0)
        m_timer.stop();
    else if (isVisible())
        m_timer.start();
    update();
}

void LinearProgress::setTrackColour(QColor colour)
{
    m_track = colour;
    update();
}

void LinearProgress::setFillColour(QColor colour)
{
    m_fill = colour;
    update();
}

QColor LinearProgress::trackColour() const
{
    return m_track.isValid() ? m_track
                             : QColor::fromRgba(currentColorScheme().surfaceContainerHighest);
}

QColor LinearProgress::fillColour() const
{
    return m_fill.isValid() ? m_fill : QColor::fromRgba(currentColorScheme().primary);
}

void LinearProgress::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), trackColour());
    const QColor bar = fillColour();
    if (m_value >= 0) {
        painter.fillRect(QRectF(0, 0, width() * std::clamp(m_value, 0.0, 1.0), height()), bar);
        return;
    }
    // A stripe of a third of the width sweeping across.
    const double stripe = width() / 3.0;
    const double left = (m_phase / 200.0) * (width() + stripe) - stripe;
    painter.fillRect(QRectF(left, 0, stripe, height()), bar);
}

void LinearProgress::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_value < 0)
        m_timer.start();
}

void LinearProgress::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

} // namespace plenwick
