/*
 * Turns the parts of filter, sort and group stages into tile texts. Column ids are looked up in
 * the stage context at each call, so a renamed column shows its current name and a vanished one
 * gives "Column not found". The red flags mark the line at fault, and nothing here changes the
 * stage.
 */
#include "ui/models/stage_tile_texts.h"

#include "pipeline/model/enum_names.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

// Gives null for an unknown id; each caller turns that into its own fallback text.
ColumnPtr findColumn(const ColumnList &columns, const QString &id)
{
    const auto found = std::find_if(
        columns.begin(), columns.end(), [&id](const ColumnPtr &c) { return c->id == id; });
    return found == columns.end() ? nullptr : *found;
}

} // namespace

TileText filterLeafTile(const FilterCondition &leaf, const StageContext &ctx)
{
    TileText text;
    const ColumnPtr column = findColumn(ctx.columns, leaf.columnId);
    text.title = column ? column->name : columnNotFound;
    text.titleRed = !column;
    const OperatorInfo &info = operatorInfo(leaf.operator_);
    // The missing column is tested first because its type is read next. An operator without a
    // columnType fits every type. With the column gone both lines are red, since there is no type
    // to judge the operator by.
    if (!column || (info.columnType && *info.columnType != column->type)) {
        text.subtitle = u"Invalid operator"_s;
        text.subtitleRed = true;
        return text;
    }
    const QString label = QString::fromUtf16(info.label);
    // In this mode the leaf's value is a variable's id, so the variable's name is shown in its
    // place.
    if (leaf.useVar) {
        const ColumnPtr variable = findColumn(ctx.variables, leaf.value);
        text.subtitle = label + u' ' + (variable ? variable->name : columnNotFound);
        text.subtitleRed = !variable;
        return text;
    }
    text.subtitle = label + u' ' + leaf.value;
    // What is left to be wrong is the value.
    text.subtitleRed = !leaf.valid(ctx);
    return text;
}

QString sortDirectionLabel(ColumnType type, bool ascending)
{
    if (type == ColumnType::text)
        return ascending ? u"A -> Z"_s : u"Z -> A"_s;
    return ascending ? u"1 -> 9"_s : u"9 -> 1"_s;
}

TileText sortKeyTile(const SortBy &key, const StageContext &ctx)
{
    const ColumnPtr column = findColumn(ctx.columns, key.columnId);
    // The direction label depends on the column's type, so without a column it reads "Unknown";
    // only the title is red.
    if (!column)
        return { .title = columnNotFound, .subtitle = u"Unknown"_s, .titleRed = true };
    return { .title = column->name, .subtitle = sortDirectionLabel(column->type, key.ascending) };
}

TileText groupColumnTile(const QString &columnId, const StageContext &ctx)
{
    const ColumnPtr column = findColumn(ctx.columns, columnId);
    return { .title = column ? column->name : columnNotFound, .titleRed = !column };
}

TileText aggregationTile(const AggColumn &aggregation, const StageContext &ctx)
{
    // Null when the source column is not found, so the name needs a fallback before either branch
    // uses it.
    const TableColumn *source = aggregation.source(ctx);
    const QString sourceName = source ? source->name : columnNotFound;
    if (aggregation.valid(ctx)) {
        const QString function = QString::fromUtf16(groupOperatorInfo(aggregation.op).function);
        return { .title = aggregation.name, .subtitle = function + u'(' + sourceName + u')' };
    }
    // An invalid pairing shows the operator's enum name in capitals instead of its function text,
    // and the subtitle alone turns red.
    const QString name = QString::fromLatin1(enumName(aggregation.op)).toUpper();
    return {
        .title = aggregation.name, .subtitle = name + u'(' + sourceName + u')', .subtitleRed = true
    };
}

QString groupModeDisplay(GroupMode mode)
{
    switch (mode) {
    case GroupMode::aggregation:
        return u"Aggregation"_s;
    case GroupMode::topn:
        return u"TopN"_s;
    case GroupMode::expand:
        return u"Expand"_s;
    }
    // Reached only by a value outside the enumerators.
    return {};
}

} // namespace plenwick
