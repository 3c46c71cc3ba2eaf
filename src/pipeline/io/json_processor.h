#pragma once

#include "pipeline/io/byte_stream.h"
#include "pipeline/io/processor_service.h"
#include "platform/json_writer.h"

#include <memory>
#include <vector>

namespace plenwick {

// Loads a JSON output file again for viewing: an array of objects, whose first object's keys
// name the columns; every object's values are matched to them by position. Only `load` and
// `simpleBuild` are used; the other operations give nothing.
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
    // Texts unchanged, numbers as the JSON writer writes them, "true"/"false", "" for null,
    // and nested arrays and objects as compact JSON text.
    std::vector<TableRow> simpleBuild() override;
    qsizetype dataRowCount() const override { return qsizetype(m_dataRows.size()); }
    ValueList dataRow(qsizetype index) const override;

    const std::vector<std::vector<Json>> &dataRows() const { return m_dataRows; }

private:
    std::unique_ptr<ByteStream> m_byteStream;
    std::vector<std::vector<Json>> m_dataRows;
    // Lets a load that outlives its loader (the view was closed) end without touching it.
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

// A JSON value as a cell's text in simpleBuild.
QString jsonCellText(const Json &value);

} // namespace plenwick
