#include "pipeline/io/json_processor.h"

#include "pipeline/contracts/on_worker.h"
#include "pipeline/contracts/release_off_thread.h"
#include "pipeline/io/json_table_read.h"
#include "pipeline/io/json_value_write.h"
#include "pipeline/io/processor_error.h"
#include "pipeline/io/utf8_input.h"

#include <optional>
#include <string_view>

namespace plenwick {

using namespace Qt::StringLiterals;

QString jsonCellText(const Value &cell)
{
    switch (cell.kind()) {
    case Value::Kind::Text:
        return cell.text();
    case Value::Kind::Bool:
        return cell.toBool() ? u"true"_s : u"false"_s;
    case Value::Kind::None:
        return u""_s;
    default: {
        // The value as read writes as the file's own value is written: the same escapes,
        // number texts and key order.
        std::string json;
        appendJsonValue(json, cell);
        return QString::fromStdString(json);
    }
    }
}

JsonProcessorService::JsonProcessorService(std::unique_ptr<ByteStream> byteStream) :
    m_byteStream(std::move(byteStream))
{
}

namespace {

// What a worker makes of the file's bytes; a failure comes back as its text, since only
// QException crosses a QFuture.
struct ParsedJsonTable {
    JsonTable table;
    std::optional<QString> failure;
};

// Takes the bytes, so that they are let go of here on the worker once read.
ParsedJsonTable parseJsonTable(QByteArray bytes, LoadProgress &progress)
{
    ParsedJsonTable parsed;
    try {
        checkUtf8(bytes);
        const qsizetype start = byteOrderMarkLength(bytes);
        parsed.table = readJsonTable(
            std::string_view(bytes.constData() + start, size_t(bytes.size() - start)), &progress);
    } catch (const std::exception &error) {
        parsed.failure = QString::fromUtf8(error.what());
    }
    return parsed;
}

} // namespace

QCoro::Task<void> JsonProcessorService::load()
{
    // Parsing a large output takes far longer than a frame, so a worker does it, and lets go
    // of the bytes there too; the loader may be gone by the time it finishes.
    const std::weak_ptr<const bool> alive = m_alive;
    QByteArray bytes = co_await readAllBytes(*m_byteStream);
    if (alive.expired()) {
        releaseOffThread(std::move(bytes));
        co_return;
    }
    auto parse = [bytes = std::move(bytes), progress = m_progress]() mutable {
        return std::make_shared<ParsedJsonTable>(parseJsonTable(std::move(bytes), *progress));
    };
    std::shared_ptr<ParsedJsonTable> parsed = co_await onWorker(std::move(parse));
    if (alive.expired()) {
        releaseOffThread(std::move(parsed));
        co_return;
    }
    if (parsed->failure)
        throw ProcessorError(*parsed->failure);
    m_headerNames = std::move(parsed->table.headerNames);
    m_dataRows = std::move(parsed->table.rows);
}

std::vector<TableRow> JsonProcessorService::simpleBuild()
{
    std::vector<TableRow> rows;
    rows.reserve(m_dataRows.size());
    for (const ValueList &cells : m_dataRows) {
        ValueList values(cells.size());
        const size_t named = std::min(cells.size(), size_t(m_headerNames.size()));
        for (size_t i = 0; i < named; ++i)
            values[i] = cells[i].isText() ? cells[i]
                                          : Value::compactText(QStringView(jsonCellText(cells[i])));
        rows.emplace_back(std::move(values));
    }
    return rows;
}

QString JsonProcessorService::shownText(qsizetype row, qsizetype column) const
{
    if (row < 0 || row >= dataRowCount() || column < 0 || column >= m_headerNames.size())
        return {};
    const ValueList &cells = m_dataRows[size_t(row)];
    return size_t(column) < cells.size() ? jsonCellText(cells[size_t(column)]) : QString();
}

} // namespace plenwick
