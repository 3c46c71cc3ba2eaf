#pragma once

#include "pipeline/model/stage_context.h"

#include <QString>

namespace plenwick {

class ServicePack;
struct PipelineDetail;

// What one build of the editor derives from its pipeline: the main context of the engine's
// stage-context chain (every stage's own context is set on the stage) and whether a stage
// or an output is invalid, which turns the "Stages" or "Output" tab title red.
struct EditorChain {
    StageContext ctx;
    bool stagesInvalid = false;
    bool outputsInvalid = false;
};

// The chain is the engine's own, so the editor sees what a run will see. Checking the
// outputs also gives an output with an empty table name "__MAIN_TABLE__".
EditorChain rebuildEditorChain(PipelineDetail &detail, bool wide, ServicePack *servicePack);

// The test file's name as the banner shows it: split at the last "." (the extension keeps
// its dot); a name without a dot has no extension.
struct FileNameParts {
    QString stem;
    QString extension;
};
FileNameParts splitFileName(const QString &name);

} // namespace plenwick
