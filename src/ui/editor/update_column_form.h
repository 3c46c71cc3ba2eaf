#pragma once

#include "pipeline/model/stage_context.h"
#include "pipeline/stages/column_updater.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

namespace plenwick {

class ColumnSelector;
class InputConfig;
class SwitchButton;

// The update-column stage's form (objectName "update_column_form"): "Select column"
// ("update_column_select"), the value type and editor once the target exists, "With filter"
// ("with_filter") and the filter section. It changes the updater in place; onChanged follows
// every change that bears on the stage's validity.
class UpdateColumnForm : public QWidget {
    Q_OBJECT
public:
    // `owner` keeps the updater alive for the pages the form opens.
    UpdateColumnForm(StageContext ctx, std::shared_ptr<void> owner, ColumnUpdater *updater,
        std::function<void()> onChanged, QWidget *parent = nullptr);

    void sync();

private:
    void update(const std::function<void()> &change);
    void chooseColumn(const ColumnPtr &chosen);

    StageContext m_ctx;
    std::shared_ptr<void> m_owner;
    ColumnUpdater *m_updater;
    std::function<void()> m_onChanged;
    ColumnSelector *m_select = nullptr;
    QWidget *m_inputBox = nullptr;
    QPointer<InputConfig> m_input;
    ColumnPtr m_inputColumn;
    SwitchButton *m_withFilter = nullptr;
    QWidget *m_filterBox = nullptr;
    QPointer<QWidget> m_filter;
};

// The update-column config's edit sheet over an updater that outlives it.
UpdateColumnForm *updateColumnEditSheet(QWidget *context, const StageContext &ctx,
    std::shared_ptr<void> owner, ColumnUpdater *updater, std::function<void()> onChanged);

} // namespace plenwick
