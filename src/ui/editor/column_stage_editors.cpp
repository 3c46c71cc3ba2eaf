/*
 * Connects the add-column and update-column forms to the stage settings page. Each StageEditor's
 * render function casts the general stage config to its own kind and wraps it in a widget, which
 * creates the form and pads it. The widget shares ownership of the config that its form edits.
 */
#include "ui/editor/column_stage_editors.h"

#include "ui/editor/add_column_form.h"
#include "ui/editor/update_column_form.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

constexpr int margin = 20;

// The layout belongs to the widget it is made on, so a caller only has to add its form.
QVBoxLayout *padded(QWidget *widget)
{
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(margin, margin, margin, margin);
    return layout;
}

std::vector<ScaffoldAction> noActions(
    std::shared_ptr<StageConfig>, const StageContext &, StageUpdate)
{
    return {};
}

} // namespace

AddColumnWidget::AddColumnWidget(std::shared_ptr<AddColumnConfig> config, const StageContext &ctx,
    StageRefresh refresh, QWidget *parent) :
    QWidget(parent),
    m_config(std::move(config))
{
    setObjectName(u"add_column_widget"_s);
    m_form = addColumnEditSheet(this, ctx, m_config->column, std::move(refresh));
    padded(this)->addWidget(m_form);
}

UpdateColumnWidget::UpdateColumnWidget(std::shared_ptr<UpdateColumnConfig> config,
    const StageContext &ctx, StageRefresh refresh, QWidget *parent) :
    QWidget(parent),
    m_config(std::move(config))
{
    setObjectName(u"update_column_widget"_s);
    // The form receives a plain pointer into the config. It stays valid because m_config keeps
    // that config alive as long as this widget.
    m_form = updateColumnEditSheet(this, ctx, m_config, &m_config->updater, std::move(refresh));
    padded(this)->addWidget(m_form);
}

StageEditor addColumnStageEditor()
{
    return {
        .render = [](std::shared_ptr<StageConfig> config, const StageContext &ctx,
                      StageRefresh refresh) -> QWidget * {
            // The cast is not checked at run time, so this editor must be paired with add-column
            // configs only; the update-column editor has the same condition for its own kind.
            return new AddColumnWidget(
                std::static_pointer_cast<AddColumnConfig>(config), ctx, std::move(refresh));
        },
        .actions = noActions,
    };
}

StageEditor updateColumnStageEditor()
{
    return {
        .render = [](std::shared_ptr<StageConfig> config, const StageContext &ctx,
                      StageRefresh refresh) -> QWidget * {
            return new UpdateColumnWidget(
                std::static_pointer_cast<UpdateColumnConfig>(config), ctx, std::move(refresh));
        },
        .actions = noActions,
    };
}

} // namespace plenwick
