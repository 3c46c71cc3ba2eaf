#pragma once

#include "pipeline/model/pipeline_detail.h"
#include "pipeline/model/stage_context.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace plenwick {

class ListTile;
class ServicePack;

// The Output tab: one row per output, named by its display name (red while the output is
// not valid in the main context) over its source table; a tap opens its settings page, the
// trailing button deletes it at once. Every stored change is followed by onChanged. Rows
// are kept across syncs, matched by position.
class PipelineOutput : public QWidget {
    Q_OBJECT
public:
    PipelineOutput(std::shared_ptr<PipelineDetail> detail, ServicePack &servicePack,
        StageContext ctx, std::function<void()> onChanged, QWidget *parent = nullptr);

    // The editor's refresh: the rows show the pipeline as it is now.
    void sync(StageContext ctx);

private:
    void syncRows();
    void openOutput(int index);
    void deleteOutput(int index);

    std::shared_ptr<PipelineDetail> m_detail;
    ServicePack &m_servicePack;
    StageContext m_ctx;
    std::function<void()> m_onChanged;

    QLabel *m_empty = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    std::vector<ListTile *> m_rows;
};

} // namespace plenwick
