#include "pipeline/io/json_processor.h"

#include "pipeline/contracts/on_worker.h"
#include "pipeline/io/json_processor_parse.h"
#include "pipeline/io/processor_error.h"
#include "pipeline/io/utf8_input.h"

#include <optional>
#include <string_view>

namespace plenwick {

using namespace Qt::StringLiterals;

namespace {

// A text of the file in its compact form. Its bytes are well-formed UTF-8: the file was
// checked so on load, and the reader refuses an escaped lone surrogate.
Value fileText(const std::string &utf8)
{
    return Value::compactText(QByteArrayView(utf8));
}

Value jsonValue(const Json &json)
{
    switch (json.type()) {
    case Json::value_t::string:
        return fileText(json.get_ref<const std::string &>());
    case Json::value_t::number_integer:
        return json.get<int64_t>();
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return json.get<double>();
    case Json::value_t::boolean:
        return json.get<bool>();
    case Json::value_t::array: {
        ValueList items;
        for (const Json &item : json)
            items.push_back(jsonValue(item));
        return Value::list(std::move(items));
    }
    case Json::value_t::object: {
        ValueMap entries;
        for (const auto &[key, item] : json.items())
            entries.emplace_back(QString::fromStdString(key), jsonValue(item));
        return Value::map(std::move(entries));
    }
    default:
        return Value();
    }
}

} // namespace

QString jsonCellText(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::string:
        return QString::fromStdString(value.get_ref<const std::string &>());
    case Json::value_t::boolean:
        return value.get<bool>() ? u"true"_s : u"false"_s;
    case Json::value_t::null:
        return u""_s;
    default:
        return QString::fromStdString(writeJson(value));
    }
}

namespace {

// jsonCellText's text in its compact form.
Value jsonCellValue(const Json &value)
{
    if (value.is_string())
        return fileText(value.get_ref<const std::string &>());
    return Value::compactText(QStringView(jsonCellText(value)));
}

} // namespace

JsonProcessorService::JsonProcessorService(std::unique_ptr<ByteStream> byteStream) :
    m_byteStream(std::move(byteStream))
{
}

namespace {

// What a worker makes of the file's bytes; a failure comes back as its text, since only
// QException crosses a QFuture.
struct ParsedJsonTable {
    QStringList headerNames;
    std::vector<std::vector<Json>> rows;
    std::optional<QString> failure;
};

ParsedJsonTable parseJsonTable(const QByteArray &bytes)
{
    ParsedJsonTable table;
    try {
        checkUtf8(bytes);
        const qsizetype start = byteOrderMarkLength(bytes);
        // The rows are taken as the reader hands them on, so no tree of the whole file is
        // ever held. An element that is no object fails the load only once the whole text
        // has read as JSON: a text that is not JSON says so first.
        bool allObjects = true;
        auto takeRow = [&table, &allObjects](Json &element) {
            if (!allObjects)
                return;
            if (!element.is_object()) {
                allObjects = false;
                table.rows.clear();
                return;
            }
            if (table.rows.empty()) {
                for (const auto &[key, value] : element.items())
                    table.headerNames.append(QString::fromStdString(key));
            }
            std::vector<Json> cells;
            cells.reserve(element.size());
            for (auto &[key, value] : element.items())
                cells.push_back(std::move(value));
            table.rows.push_back(std::move(cells));
        };
        const Json document = parseJsonInput(
            std::string_view(bytes.constData() + start, size_t(bytes.size() - start)), takeRow);
        if (!document.is_array() || !allObjects)
            throw ProcessorError(u"the file is not a JSON array of objects"_s);
    } catch (const std::exception &error) {
        table.failure = QString::fromUtf8(error.what());
    }
    return table;
}

} // namespace

QCoro::Task<void> JsonProcessorService::load()
{
    // Parsing a large output takes far longer than a frame, so a worker does it; the loader
    // may be gone by the time it finishes.
    const std::weak_ptr<const bool> alive = m_alive;
    const QByteArray bytes = co_await readAllBytes(*m_byteStream);
    if (alive.expired())
        co_return;
    auto parse = [bytes] { return std::make_shared<ParsedJsonTable>(parseJsonTable(bytes)); };
    const std::shared_ptr<ParsedJsonTable> table = co_await onWorker(std::move(parse));
    if (alive.expired())
        co_return;
    if (table->failure)
        throw ProcessorError(*table->failure);
    m_headerNames = std::move(table->headerNames);
    m_dataRows = std::move(table->rows);
}

std::vector<TableRow> JsonProcessorService::simpleBuild()
{
    std::vector<TableRow> rows;
    rows.reserve(m_dataRows.size());
    for (const std::vector<Json> &cells : m_dataRows) {
        ValueList values(cells.size());
        const size_t named = std::min(cells.size(), size_t(m_headerNames.size()));
        for (size_t i = 0; i < named; ++i)
            values[i] = jsonCellValue(cells[i]);
        rows.emplace_back(std::move(values));
    }
    return rows;
}

ValueList JsonProcessorService::dataRow(qsizetype index) const
{
    ValueList values;
    for (const Json &cell : m_dataRows[size_t(index)])
        values.push_back(jsonValue(cell));
    return values;
}

} // namespace plenwick
