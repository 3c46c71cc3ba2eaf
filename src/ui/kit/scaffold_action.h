#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace plenwick {

// One labelled page action; onPressed receives the page (a widget inside the navigator).
struct ScaffoldAction {
    QString label;
    std::function<void(QWidget *context)> onPressed;
};

} // namespace plenwick
