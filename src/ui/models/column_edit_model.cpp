/*
 * Checks a name typed in the edit sheet, turns date formats and locales into their sample and
 * stored forms, and carries ids over when columns are loaded again. The functions share no state.
 */
#include "ui/models/column_edit_model.h"

#include "format/date_template.h"
#include "format/format_dt.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace plenwick {

QString editKindText(EditKind kind)
{
    return kind == EditKind::column ? u"Column"_s : u"Variable"_s;
}

QString editNameError(
    EditKind kind, const QString &name, const QString &editedId, const StageContext &ctx)
{
    const QString kindText = editKindText(kind);
    const ColumnList &entries = kind == EditKind::column ? ctx.columns : ctx.variables;
    // The clash is looked for before the empty check, so an empty name that another entry also has
    // is reported as a duplicate.
    for (const ColumnPtr &entry : entries) {
        if (entry && entry->id != editedId && entry->name == name)
            return u"A %1 named %2 already exists."_s.arg(kindText.toLower(), name);
    }
    if (name.isEmpty())
        return u"%1 name is empty."_s.arg(kindText);
    return {};
}

QString inputFormatSample(const TableColumn &column)
{
    if (column.format.isEmpty())
        return u"Unknown"_s;
    try {
        return formatDTX(column.format, formatDTDefaultDate(), column.locale);
    } catch (const std::exception &) {
        // A locale without date data: the picker offers none, but a stored one may be odd.
        return u"Unknown"_s;
    }
}

QString storedDateFormat(const QString &chosen)
{
    return chosen == u"General"_s ? QString() : chosen;
}

QString storedLocale(const QString &chosen)
{
    return chosen == u"en-US"_s ? QString() : chosen;
}

ColumnList mergeLoadedColumns(const ColumnList &inputColumns, ColumnList loaded)
{
    // Input columns A (id 1) and A (id 2) against three loaded A columns give ids 1 and 2 in
    // order, and the third keeps its own. The ids are written into the columns the list points to,
    // not into copies.
    QSet<QString> taken;
    for (ColumnPtr &column : loaded) {
        for (const ColumnPtr &old : inputColumns) {
            if (old->name == column->name && !taken.contains(old->id)) {
                taken.insert(old->id);
                column->id = old->id;
                break;
            }
        }
    }
    return loaded;
}

} // namespace plenwick
