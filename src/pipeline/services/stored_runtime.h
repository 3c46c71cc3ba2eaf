#pragma once

#include "pipeline/model/runtime_config.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace plenwick {

class PageContext;

// The text shown when a pipeline's stored run settings do not read.
QString unreadableRuntimeText(const QString &reason);

// Says on the page that the stored run settings do not read, and gives the defaults.
QCoro::Task<RuntimeConfig> unreadableRuntime(PageContext &context, QString reason);

// Reads run settings as a store holds them. Settings that do not read (damaged text, broken
// JSON, wrong types) would otherwise stop every run of the pipeline: the page says so and the
// run starts from the defaults. The stored text is left as it is; the run stores its own
// settings once they have been chosen.
QCoro::Task<RuntimeConfig> readStoredRuntime(PageContext &context, QString text);

} // namespace plenwick
