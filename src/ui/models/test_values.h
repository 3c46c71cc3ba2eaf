#pragma once

#include "core/value.h"

#include <QHash>
#include <QString>
#include <memory>

namespace plenwick {

// Column or variable id to the test value an editor's chips, preview and test evaluation
// read (a text, a number or a date-time). One map is shared by an owner, its field, its
// chips and the formula editor it opens, so values typed anywhere are seen everywhere.
using TestValues = QHash<QString, Value>;
using TestValuesPtr = std::shared_ptr<TestValues>;

} // namespace plenwick
