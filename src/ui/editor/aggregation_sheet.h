#pragma once

#include "pipeline/model/stage_context.h"
#include "pipeline/stages/group_agg_column.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace plenwick {

class ColumnSelector;
class DropdownField;
class OutlinedTextField;

// The content of the aggregation sheet (objectName "aggregation_sheet"): the name field
// "agg_name", the column selector "agg_source" and, once a source is named, the drop-down
// "agg_function" with its error "Invalid function".
class AggregationSheet : public QWidget {
    Q_OBJECT
public:
    AggregationSheet(std::shared_ptr<AggColumn> aggregation, StageContext ctx,
        std::function<void()> refresh, QWidget *parent = nullptr);

    // The functions the drop-down lists for the source column (the "any" ones without it).
    static std::vector<GroupOperator> functionsFor(const TableColumn *source);

private:
    void resync();

    std::shared_ptr<AggColumn> m_aggregation;
    StageContext m_ctx;
    std::function<void()> m_refresh;
    OutlinedTextField *m_name = nullptr;
    ColumnSelector *m_source = nullptr;
    DropdownField *m_function = nullptr;
};

// Edits `aggregation` in place in a sheet 400 by 400; Save (enabled while AggColumn.valid
// holds) calls onSave, then the sheet closes. Callers pass a copy when the user may cancel.
QCoro::Task<void> editAggregation(QWidget *context, StageContext ctx,
    std::shared_ptr<AggColumn> aggregation, std::function<void()> onSave);

} // namespace plenwick
