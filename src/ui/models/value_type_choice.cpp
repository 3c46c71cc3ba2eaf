/*
 * Maps between a column's settings and the value kind its editor shows. The kind is not stored as
 * such but read back from which settings are present, so the functions that change a column must
 * clear the settings that would otherwise win.
 */
#include "ui/models/value_type_choice.h"

using namespace Qt::StringLiterals;

namespace plenwick {

const std::vector<InputType> &valueTypeChoices(ColumnType type)
{
    // Static, because the caller gets a reference that must outlive the call.
    static const std::vector<InputType> text
        = { InputType::text, InputType::formula, InputType::api };
    static const std::vector<InputType> number = { InputType::number, InputType::formula };
    static const std::vector<InputType> date = { InputType::date, InputType::formula };
    switch (type) {
    case ColumnType::number:
        return number;
    case ColumnType::date:
        return date;
    case ColumnType::text:
        break;
    }
    return text;
}

InputType currentInputType(const TableColumn &column)
{
    switch (column.type) {
    case ColumnType::number:
        return column.formula ? InputType::formula : InputType::number;
    case ColumnType::date:
        return column.formula ? InputType::formula : InputType::date;
    case ColumnType::text:
        break;
    }
    // The first match decides: a text column with both a webhook and a formula reads as API.
    // Number and date columns returned above, so their fillers are never looked at.
    if (column.autofill || column.imagen)
        return InputType::ai;
    if (column.webhook)
        return InputType::api;
    return column.formula ? InputType::formula : InputType::text;
}

bool imageMode(const TableColumn &column)
{
    return column.imagen.has_value();
}

void chooseAiMode(TableColumn &column, bool image)
{
    column.reset();
    if (!image) {
        column.changeInputType(InputType::ai);
        return;
    }
    // The input type becomes text, yet currentInputType() still answers AI because it finds the
    // image settings set on the next line.
    column.changeInputType(InputType::text);
    column.imagen = ImagenConfig();
}

void changeAddedColumnType(TableColumn &column, ColumnType type)
{
    // The formula flag itself is kept, so the new value must start as a formula too.
    column.value = column.formula ? u"="_s : QString();
    column.format.clear();
    column.locale.clear();
    column.type = type;
    if (type != ColumnType::text) {
        column.autofill.reset();
        column.imagen.reset();
        column.webhook.reset();
    }
}

TableColumn freshUpdateTarget(const TableColumn &chosen)
{
    return TableColumn(QString(), chosen.type, chosen.id);
}

} // namespace plenwick
