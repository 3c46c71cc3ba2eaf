#pragma once

#include "ui/kit/progress_indicator.h"

#include <QColor>

namespace plenwick {

// A thin bar filled to value (0 to 1), or a moving stripe while the value is unknown
// (negative). The track and the fill take the theme's colours unless set; either may be
// transparent, so a bar can show only its fill or nothing at all.
class LinearProgress : public ProgressIndicator {
    Q_OBJECT
public:
    explicit LinearProgress(QWidget *parent = nullptr);

    // An invalid colour: the theme's.
    void setTrackColour(QColor colour);
    void setFillColour(QColor colour);
    QColor trackColour() const;
    QColor fillColour() const;
    QSize sizeHint() const override { return { 200, 4 }; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_track;
    QColor m_fill;
};

} // namespace plenwick
