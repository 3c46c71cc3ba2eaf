#include "ui/editor/stage_editors.h"

#include "pipeline/model/enum_names.h"
#include "ui/editor/column_stage_editors.h"
#include "ui/editor/filter_widget.h"
#include "ui/editor/group_widget.h"
#include "ui/editor/sort_widget.h"
#include "ui/kit/theme.h"

#include <QLabel>
#include <array>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

constexpr size_t kindCount = EnumNames<StageType>::names.size();

std::array<StageEditor, kindCount> &editors()
{
    static std::array<StageEditor, kindCount> table = [] {
        std::array<StageEditor, kindCount> placeholders;
        for (size_t i = 0; i < kindCount; ++i)
            placeholders[i] = placeholderStageEditor(StageType(i));
        placeholders[size_t(StageType::filter)] = filterStageEditor();
        placeholders[size_t(StageType::sort)] = sortStageEditor();
        placeholders[size_t(StageType::group)] = groupStageEditor();
        placeholders[size_t(StageType::addColumn)] = addColumnStageEditor();
        placeholders[size_t(StageType::updateColumn)] = updateColumnStageEditor();
        return placeholders;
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

StageEditor placeholderStageEditor(StageType type)
{
    const QString label = QString::fromUtf16(stageTypeInfo(type).label);
    return {
        .render =
            [label](std::shared_ptr<StageConfig>, const StageContext &, StageRefresh) {
                auto *note = new QLabel(
                    u"The settings of the %1 stage will be here."_s.arg(label.toLower()));
                note->setObjectName(u"stage_editor_placeholder"_s);
                note->setAlignment(Qt::AlignCenter);
                note->setWordWrap(true);
                note->setMargin(24);
                note->setStyleSheet(u"color: %1;"_s.arg(
                    QColor::fromRgba(currentColorScheme().onSurfaceVariant).name()));
                return static_cast<QWidget *>(note);
            },
        .actions = [](std::shared_ptr<StageConfig>, const StageContext &,
                       StageUpdate) { return std::vector<ScaffoldAction>(); },
    };
}

} // namespace plenwick
