#pragma once

#include "pipeline/io/byte_stream.h"
#include "pipeline/io/processor_service.h"

#include <memory>
#include <vector>

namespace plenwick {

// Loads a JSON output file again for viewing: an array of objects, whose first object's keys
// name the columns; every object's values are matched to them by position. Only `load`,
// `simpleBuild` and the cells shown one at a time are used; the other operations give
// nothing. The rows are held as the values dataRow gives, made as the file is read.
class JsonProcessorService final : public ProcessorService {
public:
    explicit JsonProcessorService(std::unique_ptr<ByteStream> byteStream);

    // Fails on malformed UTF-8, a text that is not JSON, or a document that is not an array
    // of objects. A byte-order mark is dropped.
    QCoro::Task<void> load() override;
    void preprocess(const LoadTableConfig &) override {}
    ColumnList tableColumns() override { return {}; }
    QStringList columnData(qsizetype) override { return {}; }
    std::vector<TableRow> build(const PipelineDetail &, RuntimeConfig &) override { return {}; }
    // Each cell's jsonCellText, in its compact form.
    std::vector<TableRow> simpleBuild() override;
    QString shownText(qsizetype row, qsizetype column) const override;
    qsizetype dataRowCount() const override { return qsizetype(m_dataRows.size()); }
    // Texts, integers, doubles, booleans, none for null, and lists and maps of them.
    ValueList dataRow(qsizetype index) const override { return m_dataRows[size_t(index)]; }

private:
    std::unique_ptr<ByteStream> m_byteStream;
    std::vector<ValueList> m_dataRows;
    // Lets a load that outlives its loader (the view was closed) end without touching it.
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

// A cell of a JSON row (a dataRow value) as it shows: texts unchanged, numbers as the JSON
// writer writes them, "true"/"false", "" for null, and nested arrays and objects as compact
// JSON text.
QString jsonCellText(const Value &cell);

} // namespace plenwick
