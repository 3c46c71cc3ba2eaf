/*
 * Paints a flat bar in one of two ways, chosen by the sign of value(): a fill from the left, or a
 * stripe placed by phase(). Colours are looked up at each paint, so unset ones follow the current
 * theme.
 */
#include "ui/kit/linear_progress.h"

#include "ui/kit/theme.h"

#include <QPainter>

namespace plenwick {

LinearProgress::LinearProgress(QWidget *parent) : ProgressIndicator(2, 200, parent)
{
    setObjectName(QStringLiteral("linear_progress"));
    setFixedHeight(4);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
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
    // A transparent colour is still valid, so it is kept and not replaced.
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
    if (value() >= 0) {
        painter.fillRect(QRectF(0, 0, width() * std::clamp(value(), 0.0, 1.0), height()), bar);
        return;
    }
    // A stripe of a third of the width sweeping across.
    const double stripe = width() / 3.0;
    // At width 300 the stripe is 100 wide: phase 0 puts it at -100, just out of sight, 100 at 100,
    // and 200 at 300, past the right edge.
    const double left = (phase() / 200.0) * (width() + stripe) - stripe;
    painter.fillRect(QRectF(left, 0, stripe, height()), bar);
}

} // namespace plenwick
