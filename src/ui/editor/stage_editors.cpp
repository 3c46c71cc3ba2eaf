#include "ui/editor/stage_editors.h"

#include "pipeline/stages/stage_kinds.h"
#include "ui/editor/column_stage_editors.h"
#include "ui/editor/filter_widget.h"
#include "ui/editor/group_widget.h"
#include "ui/editor/sort_widget.h"

#include <array>
#include <iterator>

namespace plenwick {

namespace {

// The screens' row of each stage kind, in StageType order: the editor its settings page
// shows. The engine's part of a kind is its StageKind row, its texts are in the models.
struct EditorRow {
    StageType type;
    StageEditor (*make)();
};

constexpr EditorRow builtinEditors[] = {
    { StageType::filter, &filterStageEditor },
    { StageType::sort, &sortStageEditor },
    { StageType::addColumn, &addColumnStageEditor },
    { StageType::updateColumn, &updateColumnStageEditor },
    { StageType::group, &groupStageEditor },
};

// A kind left out or out of order fails the build rather than showing no settings.
constexpr bool complete()
{
    if (std::size(builtinEditors) != stageTypeCount)
        return false;
    for (size_t i = 0; i < stageTypeCount; ++i) {
        if (builtinEditors[i].type != StageType(i) || !builtinEditors[i].make)
            return false;
    }
    return true;
}
static_assert(complete(), "every StageType has its editor, in declaration order");

std::array<StageEditor, stageTypeCount> &editors()
{
    static std::array<StageEditor, stageTypeCount> table = [] {
        std::array<StageEditor, stageTypeCount> made;
        for (const EditorRow &row : builtinEditors)
            made[size_t(row.type)] = row.make();
        return made;
    }();
    return table;
}

} // namespace

const StageEditor &stageEditor(StageType type)
{
    return editors()[size_t(type)];
}

void setStageEditor(StageType type, StageEditor editor)
{
    editors()[size_t(type)] = std::move(editor);
}

} // namespace plenwick
