#pragma once

#include "pipeline/stages/add_column_config.h"
#include "pipeline/stages/update_column_config.h"
#include "ui/editor/stage_editors.h"

#include <QWidget>

namespace plenwick {

class AddColumnForm;
class UpdateColumnForm;

// The add-column stage's settings (objectName "add_column_widget"): its form, padded. The
// form's changes of the name make the page re-ask Save.
class AddColumnWidget : public QWidget {
    Q_OBJECT
public:
    AddColumnWidget(std::shared_ptr<AddColumnConfig> config, const StageContext &ctx,
        StageRefresh refresh, QWidget *parent = nullptr);
    AddColumnForm *form() const { return m_form; }

private:
    std::shared_ptr<AddColumnConfig> m_config;
    AddColumnForm *m_form;
};

// The update-column stage's settings (objectName "update_column_widget").
class UpdateColumnWidget : public QWidget {
    Q_OBJECT
public:
    UpdateColumnWidget(std::shared_ptr<UpdateColumnConfig> config, const StageContext &ctx,
        StageRefresh refresh, QWidget *parent = nullptr);
    UpdateColumnForm *form() const { return m_form; }

private:
    std::shared_ptr<UpdateColumnConfig> m_config;
    UpdateColumnForm *m_form;
};

// The two kinds' entries of the stage settings page: their widget, and no actions.
StageEditor addColumnStageEditor();
StageEditor updateColumnStageEditor();

} // namespace plenwick
