#include "ui/models/stage_kind_texts.h"

#include "pipeline/stages/stage_kinds.h"

#include <iterator>

namespace plenwick {

namespace {

// The screens' texts of each stage kind, in StageType order: label, description, picture,
// result picture. The engine's part of a kind is its StageKind row, its editor is in the
// editor's table.
constexpr StageKindTexts builtinTexts[] = {
    { StageType::filter, u"Filter", u"filter records with given conditions", u"bb:gg:oo",
        u"bb:gg" },
    { StageType::sort, u"Sort", u"sort rows base on conditions", u"bb:gg:oo", u"oo:gg:bb" },
    { StageType::addColumn, u"Add Column", u"add a new column to table", u"bb:gg:oo",
        u"bb:gg:oo|v2" },
    { StageType::updateColumn, u"Update Column", u"update column to table", u"bb:gg:oo",
        u"bc:gh:op" },
    { StageType::group, u"Group", u"group rows", u"bb:bg:bo", u"bb|v3" },
};

constexpr bool filled(const char16_t *text)
{
    return text && *text;
}

// A kind left out, out of order or without a text fails the build.
constexpr bool complete()
{
    if (std::size(builtinTexts) != stageTypeCount)
        return false;
    for (size_t i = 0; i < stageTypeCount; ++i) {
        const StageKindTexts &row = builtinTexts[i];
        if (row.type != StageType(i) || !filled(row.label) || !filled(row.description)
            || !filled(row.picture) || !filled(row.resultPicture))
            return false;
    }
    return true;
}
static_assert(complete(), "every StageType has its texts, in declaration order");

} // namespace

const StageKindTexts &stageKindTexts(StageType type)
{
    return builtinTexts[size_t(type)];
}

} // namespace plenwick
