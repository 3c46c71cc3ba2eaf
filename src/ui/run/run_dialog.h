#pragma once

#include "pipeline/model/ordered_map.h"
#include "pipeline/model/pipeline_detail.h"
#include "pipeline/model/runtime_config.h"
#include "pipeline/model/table_row.h"

#include <QCoro/QCoroTask>
#include <QVariant>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

namespace plenwick {

class ServicePack;

// Opens the run dialog for the built rows as a modal dialog that a tap outside does not
// close (objectName "run_dialog"); completes when it closes. For now it is a RunDialogStandIn.
QCoro::Task<QVariant> openRunDialog(QWidget *context, PipelineDetail detail,
    std::shared_ptr<RuntimeConfig> config, std::vector<TableRow> rows, ServicePack &pack, bool wide,
    std::optional<int> stopAt, bool testMode);

// Until the run dialog exists: the pipeline's name, the row count (property "rowCount"), the
// run's variables, one line each ("run_dialog_variables"), and "Close" (key "close_button").
// It keeps the rows and the variables it was opened with.
class RunDialogStandIn : public QWidget {
    Q_OBJECT
public:
    RunDialogStandIn(const PipelineDetail &detail, const RuntimeConfig &config,
        std::vector<TableRow> rows, QWidget *parent = nullptr);

    qlonglong rowCount() const { return qlonglong(m_rows.size()); }
    QString pipelineName() const { return m_name; }
    const std::vector<TableRow> &rows() const { return m_rows; }
    // The run's variables: the share's presets in a shared run, else the run settings'.
    const OrderedMap<QString> &variables() const { return m_variables; }

private:
    QString m_name;
    std::vector<TableRow> m_rows;
    OrderedMap<QString> m_variables;
};

} // namespace plenwick
