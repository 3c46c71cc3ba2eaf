#pragma once

#include "pipeline/model/pipeline_detail.h"
#include "ui/shell/shell_fixture.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace plenwick::test {

// A pipeline with one text input column ("track") and the given variable ids.
PipelineDetail runnablePipeline(const QString &name, const QStringList &variableIds = {});
// Stores the pipeline in the shell's current store.
void seedPipeline(Shell &shell, const PipelineDetail &detail);
// The pipeline of that id as the shell's current store holds it (a failure when none).
PipelineDetail storedPipeline(Shell &shell, const QString &id);

// Clicks the enabled button called key (a tile is tapped), then settles.
void pressKey(QWidget *root, const QString &key);
// The objectName of the navigator's top content.
QString topName(Plenwick &root);
bool hasLoader(Plenwick &root);
// The content on the stack called name, or holding a widget called name.
QWidget *openDialog(Plenwick &root, const QString &name);
// The text of the open error dialog, "" when none is open.
QString errorText(Plenwick &root);
// Closes the open error dialog with "Done".
void dismissError(Plenwick &root);

// Taps the pipeline's tile on the settled list: its actions sheet opens.
void openPipelineActions(Plenwick &root, const QString &id);
// From the tile through Run and "Local File" with the scripted file, until the file loader
// (or an error) shows.
void runWithFile(
    Shell &shell, Plenwick &root, const QString &id, const QString &name, const QByteArray &bytes);
// From the tile through Run and "Empty Table", until the empty-table loader shows.
void runWithEmptyTable(Plenwick &root, const QString &id);
// The run settings stored for a pipeline in the shell's preferences, if any.
std::optional<RuntimeConfig> storedRuntime(Shell &shell, const QString &id);

// A CSV of `columns` columns ("c1", ...) and `rows` data rows.
QByteArray csvOf(int columns, int rows);
// A workbook with the sheets "Orders" and "Returns".
QByteArray twoSheetWorkbook();

} // namespace plenwick::test
