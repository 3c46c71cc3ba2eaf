#pragma once

#include "pipeline/io/processor_service.h"

namespace plenwick {

// The table of an empty-table run: as many blank rows as the settings' rowCount, one ""
// per input column, whatever the mapping, limit or keepUnmapped say. A count above maxRows
// fails with "too many rows".
class EmptyProcessorService final : public ProcessorService {
public:
    QCoro::Task<void> load() override { co_return; }
    void preprocess(const LoadTableConfig &) override { m_headerNames.clear(); }
    ColumnList tableColumns() override { return {}; }
    QStringList columnData(qsizetype) override { return {}; }
    std::vector<TableRow> build(const PipelineDetail &detail, RuntimeConfig &config) override;
    std::vector<TableRow> simpleBuild() override { return {}; }
    QString shownText(qsizetype, qsizetype) const override { return {}; }
    qsizetype dataRowCount() const override { return m_rowCount; }
    ValueList dataRow(qsizetype) const override { return {}; }

    static constexpr int64_t maxRows = 1'000'000;

private:
    qsizetype m_rowCount = 0; // the blank rows of the last build
};

} // namespace plenwick
