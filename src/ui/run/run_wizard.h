#pragma once

#include "pipeline/io/processor_service.h"
#include "pipeline/model/pipeline_detail.h"
#include "pipeline/model/runtime_config.h"

#include <QCoro/QCoroTask>
#include <memory>

class QWidget;

namespace plenwick {

class ServicePack;

// What every page of a run is configured with. The pages own their copy of the pipeline
// (the list replaces its own on every refresh); the run settings and the loaded table are
// shared, so each page edits the one settings object in place.
struct RunWizard {
    PipelineDetail detail;
    std::shared_ptr<RuntimeConfig> config;
    std::shared_ptr<ProcessorService> processor;
    ServicePack *pack = nullptr; // lives as long as the program
    bool wide = false;
};

// Stores the run settings under a loader unless the run is a stage test or a shared run; each
// step's "Next" does it before it moves on. False when storing failed (a failure with a text
// has been shown).
QCoro::Task<bool> storeRunSettings(QWidget *page, const RunWizard &wizard);

} // namespace plenwick
