#pragma once

#include "pipeline/model/pipeline_detail.h"
#include "pipeline/model/runtime_config.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace plenwick {

// The name of a column type as the screens show it: "text", "number", "date".
QString columnTypeName(ColumnType type);

// The rules for a cell that does not convert that fit a column type, in declaration order;
// none for text.
std::vector<InvalidOp> invalidOpsFor(ColumnType type);

// Where the column matcher's "Next" leads.
enum class MatcherNextStep {
    markTestReady, // a stage test whose variables are all provided
    runDialog, // build the rows and open the run dialog
    variableInput,
};

// What the column matcher page edits: the mapping of the run's settings, in place. Opening
// it drops the mappings of deleted input columns and indexes past the file, keeps saved
// mappings (enabled or not), maps new input columns to the first header equal in letter
// case, and gives every mapping a rule that fits its column's type: a number or date
// column's missing or foreign rule becomes the type's first one, a text column's none.
class ColumnMatcherState {
public:
    ColumnMatcherState(const PipelineDetail &detail, std::shared_ptr<RuntimeConfig> config,
        QStringList headerNames);

    const QStringList &sourceColumns() const { return m_sourceColumns; }
    // The file columns to choose from: ids "0", "1", ...; an empty header is "Column <i>".
    // Made once: the headers do not change while the page is open.
    const ColumnList &fileColumns() const { return m_fileColumns; }
    // The file column a mapping feeds from, none for -1.
    ColumnPtr selectedFileColumn(const QString &columnId) const;

    MapColumnConfig mapping(const QString &columnId) const;
    void setEnable(const QString &columnId, bool on);
    // A file column's id ("0", "1", ...); an id that names none stores -1.
    void setFileColumn(const QString &columnId, const QString &fileColumnId);
    void setInvalidOp(const QString &columnId, InvalidOp op);
    bool previewEnabled(const QString &columnId) const;

    const RuntimeConfig &config() const { return *m_config; }

    // Every variable is provided: in a shared run when the share presets each of them
    // (whatever the preset), otherwise when the pipeline has none.
    static bool everyVariableProvided(const PipelineDetail &detail, const RuntimeConfig &config);
    static MatcherNextStep nextStep(const PipelineDetail &detail, const RuntimeConfig &config);

private:
    MapColumnConfig &entry(const QString &columnId);

    std::shared_ptr<RuntimeConfig> m_config;
    QStringList m_sourceColumns;
    ColumnList m_fileColumns;
};

} // namespace plenwick
