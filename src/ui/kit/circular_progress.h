#pragma once

#include "ui/kit/progress_indicator.h"

namespace plenwick {

// A spinning arc while the value is unknown (negative), else an arc of value (0 to 1).
class CircularProgress : public ProgressIndicator {
    Q_OBJECT
public:
    explicit CircularProgress(QWidget *parent = nullptr, int diameter = 36);

    QSize sizeHint() const override { return { m_diameter, m_diameter }; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_diameter;
};

} // namespace plenwick
