#pragma once

#include "pipeline/model/stage_context.h"
#include "ui/models/test_values.h"

#include <QString>
#include <functional>

class QWidget;

namespace plenwick {

using HeaderSave = std::function<void(const QString &key, const QString &value)>;

// The header sheets of the web-hook page (450 wide, "header_sheet"): Add asks a "Key"
// ("header_key_input") and a plain or formula "Value" ("header_value_input"), Edit the value
// alone. Nothing is validated: an empty key is stored too. Save hands them on; Cancel drops
// them. Both return at once.
void showAddHeaderSheet(
    QWidget *context, const StageContext &ctx, TestValuesPtr testValues, HeaderSave onSave);
void showEditHeaderSheet(QWidget *context, const StageContext &ctx, TestValuesPtr testValues,
    const QString &key, const QString &value, HeaderSave onSave);

} // namespace plenwick
