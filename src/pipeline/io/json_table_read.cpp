// Kept apart from the loader: the platform reader's error type shares its name with the
// document reader's, so the two headers do not meet in one file.
#include "pipeline/io/json_table_read.h"

#include "pipeline/io/processor_error.h"
#include "platform/json_reader.h"
#include "platform/parallel_ranges.h"

#include <atomic>
#include <optional>
#include <string>

namespace plenwick {

using namespace Qt::StringLiterals;

namespace {

using Json = nlohmann::ordered_json;

// Below this many elements a range is not worth a thread of its own.
constexpr qsizetype elementsPerRange = 2048;
// How often a range tells how far it has come.
constexpr qsizetype elementsPerProgress = 4096;

QString notAnArrayOfObjects()
{
    return u"the file is not a JSON array of objects"_s;
}

// A text of the file in its compact form. Its bytes are well-formed UTF-8: the file was
// checked so before, and the reader refuses an escaped lone surrogate.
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

ValueList rowOf(const Json &object)
{
    ValueList cells;
    cells.reserve(object.size());
    for (const auto &[key, value] : object.items())
        cells.push_back(jsonValue(value));
    return cells;
}

QStringList namesOf(const Json &object)
{
    QStringList names;
    for (const auto &[key, value] : object.items())
        names.append(QString::fromStdString(key));
    return names;
}

// The one reading: the whole text as one document, its elements made into rows as the reader
// hands them on, so no tree of the whole file is ever held. An element that is no object
// fails the read only once the whole text has read as JSON: a text that is not JSON says so
// first.
JsonTable readAsOneDocument(std::string_view utf8)
{
    JsonTable table;
    bool allObjects = true;
    auto takeRow = [&table, &allObjects](Json &element) {
        if (!allObjects)
            return;
        if (!element.is_object()) {
            allObjects = false;
            std::vector<ValueList>().swap(table.rows);
            return;
        }
        if (table.rows.empty())
            table.headerNames = namesOf(element);
        table.rows.push_back(rowOf(element));
    };
    Json document;
    try {
        document = readJsonElements(utf8, takeRow);
    } catch (const JsonTextError &error) {
        throw ProcessorError(u"the file is not JSON: "_s + QString::fromUtf8(error.what()));
    }
    if (!document.is_array() || !allObjects)
        throw ProcessorError(notAnArrayOfObjects());
    return table;
}

// Where an element of the top-level array lies, with the white space around it.
struct ElementSpan {
    size_t begin = 0;
    size_t end = 0;
};

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool onlySpace(std::string_view text)
{
    for (const char c : text) {
        if (!isJsonSpace(c))
            return false;
    }
    return true;
}

// An element that the reader, given it alone, would read past a byte-order mark at its start,
// where the whole text holds a fault.
bool startsWithMark(std::string_view text, size_t at)
{
    return text.substr(at, 3) == "\xEF\xBB\xBF";
}

// The elements of the text's top-level array, found by following only texts and brackets:
// commas at the array's own level part them. None when the text is not an array, or its
// closing bracket is followed by more than white space, or it never closes, or it nests
// deeper than the reader allows (the array counting as one level), or it holds a zero byte
// outside a text or a byte-order mark where an element starts: the one reading then says
// what is wrong. A cut that a malformed text misleads fails the element's own reading.
std::optional<std::vector<ElementSpan>> arrayElements(std::string_view text)
{
    size_t at = 0;
    while (at < text.size() && isJsonSpace(text[at]))
        ++at;
    if (at == text.size() || text[at] != '[')
        return std::nullopt;
    std::vector<ElementSpan> elements;
    size_t start = ++at;
    int depth = 1;
    const char *const bytes = text.data();
    const size_t size = text.size();
    while (at < size) {
        const char c = bytes[at++];
        switch (c) {
        case '"':
            // To the closing quote, past escaped characters.
            while (at < size && bytes[at] != '"') {
                if (bytes[at] == '\\')
                    ++at;
                ++at;
            }
            ++at;
            break;
        case '[':
        case '{':
            if (++depth > jsonDepthLimit)
                return std::nullopt;
            break;
        case ']':
        case '}':
            if (--depth > 0)
                break;
            if (c != ']' || !onlySpace(text.substr(at)))
                return std::nullopt;
            if (startsWithMark(text, start))
                return std::nullopt;
            if (!elements.empty() || !onlySpace(text.substr(start, at - 1 - start)))
                elements.push_back({ start, at - 1 });
            return elements;
        case ',':
            if (depth == 1) {
                if (startsWithMark(text, start))
                    return std::nullopt;
                elements.push_back({ start, at - 1 });
                start = at;
            }
            break;
        case '\0':
            // The reader takes it for the end of the text, which an element's end is not.
            return std::nullopt;
        default:
            break;
        }
    }
    return std::nullopt;
}

// The elements read on several threads, each as a document of its own, into their places.
// None when one does not read: the one reading finds the fault and its place.
std::optional<JsonTable> readInElements(
    std::string_view utf8, const std::vector<ElementSpan> &elements, LoadProgress *progress)
{
    JsonTable table;
    table.rows.resize(elements.size());
    std::atomic<bool> unread = false;
    std::atomic<bool> allObjects = true;
    std::atomic<qsizetype> read = 0;
    const qsizetype count = qsizetype(elements.size());
    const std::vector<IndexRange> ranges = splitIndexRange(count, elementsPerRange);
    runTasks(ranges.size(), [&](size_t range) {
        qsizetype sinceTold = 0;
        const auto tell = [&] {
            if (progress)
                progress->set(double(read += sinceTold) / double(count));
            sinceTold = 0;
        };
        for (qsizetype i = ranges[range].begin; i < ranges[range].end; ++i) {
            if (unread.load(std::memory_order_relaxed))
                return;
            const ElementSpan &span = elements[size_t(i)];
            Json element;
            try {
                element = readJson(utf8.substr(span.begin, span.end - span.begin));
            } catch (const JsonTextError &) {
                unread = true;
                return;
            }
            // The rest is still read: a text that is not JSON says so before an element that
            // is no object.
            if (!element.is_object()) {
                allObjects = false;
            } else if (allObjects.load(std::memory_order_relaxed)) {
                if (i == 0)
                    table.headerNames = namesOf(element);
                table.rows[size_t(i)] = rowOf(element);
            }
            if (++sinceTold == elementsPerProgress)
                tell();
        }
        tell();
    });
    if (unread)
        return std::nullopt;
    if (!allObjects)
        throw ProcessorError(notAnArrayOfObjects());
    return table;
}

} // namespace

JsonTable readJsonTable(std::string_view utf8, LoadProgress *progress)
{
    if (const std::optional<std::vector<ElementSpan>> elements = arrayElements(utf8)) {
        if (std::optional<JsonTable> table = readInElements(utf8, *elements, progress))
            return std::move(*table);
    }
    if (progress)
        progress->clear();
    return readAsOneDocument(utf8);
}

JsonTable readJsonTableAsOneDocument(std::string_view utf8)
{
    return readAsOneDocument(utf8);
}

} // namespace plenwick
