#pragma once

#include "pipeline/model/pipeline_detail.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>

class QWidget;

namespace plenwick {

class ServicePack;

struct StoreFlow {
    bool clearFocus = false; // ends any text editing first
    bool loader = true; // blocks the screen while the store answers
};

// The editor's one way of changing its pipeline: `change` edits the document in memory,
// then the whole document goes through the pack's update queue. A failing store closes the
// loader and shows its text on `context` (a refusal has shown the service's answer); the
// change stays in memory and goes to the store with the next document.
QCoro::Task<void> storeChange(QWidget *context, ServicePack &servicePack,
    std::shared_ptr<PipelineDetail> detail, std::function<void()> change, StoreFlow flow = {});

// As a page that shows `detail` is left: its document goes to the store once more when the
// last one failed there (or one is still on its way, which may yet fail), so a refused
// change is not lost with the page.
QCoro::Task<void> storeUnsaved(QWidget *context, ServicePack &servicePack,
    std::shared_ptr<PipelineDetail> detail, StoreFlow flow = {});

} // namespace plenwick
