// Feeds arbitrary bytes to the JSON table loader as the file it loads, then drives it the way
// the run wizard and the result viewer do. A file may fail to load only with ProcessorError,
// and the loader may not crash, hang or exhaust memory. A text cut into elements read on
// several threads must give what it gives read as one document, failure texts included.
#include "fuzz_setup.h"
#include "pipeline/io/json_processor.h"
#include "pipeline/io/json_table_read.h"
#include "pipeline/io/processor_error.h"
#include "pipeline/io/processor_factory.h"
#include "pipeline/io/utf8_input.h"
#include "platform/parallel_ranges.h"

#include <QEventLoop>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string_view>

using namespace plenwick;
using namespace Qt::StringLiterals;

namespace {

// Runs the task to its end; a loader over bytes in memory finishes without waiting.
void finish(QCoro::Task<void> task)
{
    struct Outcome {
        bool done = false;
        std::exception_ptr error;
        QEventLoop loop;
    };
    Outcome outcome;
    auto drive = [](QCoro::Task<void> awaited, Outcome &state) -> QCoro::Task<void> {
        try {
            co_await std::move(awaited);
        } catch (...) {
            state.error = std::current_exception();
        }
        state.done = true;
        state.loop.quit();
    };
    drive(std::move(task), outcome);
    if (!outcome.done)
        outcome.loop.exec();
    if (outcome.error)
        std::rethrow_exception(outcome.error);
}

// A pipeline of two text columns, for the build step.
const PipelineDetail &pipeline()
{
    static const PipelineDetail detail = [] {
        PipelineDetail made;
        made.input.columns = { std::make_shared<TableColumn>(u"name"_s, ColumnType::text, u"a"_s),
            std::make_shared<TableColumn>(u"price"_s, ColumnType::number, u"b"_s) };
        return made;
    }();
    return detail;
}

// Equal content, lists and maps item by item.
bool sameContent(const Value &a, const Value &b)
{
    if (a.kind() != b.kind())
        return false;
    if (a.isList())
        return std::equal(
            a.items().begin(), a.items().end(), b.items().begin(), b.items().end(), sameContent);
    if (a.isMap())
        return std::equal(a.entries().begin(), a.entries().end(), b.entries().begin(),
            b.entries().end(), [](const auto &x, const auto &y) {
                return x.first == y.first && sameContent(x.second, y.second);
            });
    return a.identical(b);
}

// The table, or the failure's text.
struct ReadOutcome {
    JsonTable table;
    QString failure;
};

ReadOutcome readOutcome(std::string_view utf8, bool asOneDocument)
{
    ReadOutcome outcome;
    try {
        outcome.table = asOneDocument ? readJsonTableAsOneDocument(utf8) : readJsonTable(utf8);
    } catch (const ProcessorError &error) {
        outcome.failure = error.text();
    }
    return outcome;
}

// Aborts when reading the text in elements, each on a thread of its own, differs from reading
// it as one document.
void compareReads(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    try {
        checkUtf8(bytes);
    } catch (const ProcessorError &) {
        return;
    }
    const qsizetype start = byteOrderMarkLength(bytes);
    const std::string_view utf8(bytes.data() + start, size_t(bytes.size() - start));
    const ReadOutcome whole = readOutcome(utf8, true);
    const ParallelismOverride parallelism(4, 1);
    const ReadOutcome cut = readOutcome(utf8, false);
    const auto sameRow = [](const ValueList &a, const ValueList &b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), sameContent);
    };
    if (cut.failure != whole.failure || cut.table.headerNames != whole.table.headerNames
        || !std::equal(cut.table.rows.begin(), cut.table.rows.end(), whole.table.rows.begin(),
            whole.table.rows.end(), sameRow))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzzing::setUpProcess(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    compareReads(data, size);
    auto loader = createProcessor(u"json"_s,
        ByteStream::fromBytes(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))));
    try {
        finish(loader->load());
    } catch (const ProcessorError &) {
        return 0;
    }
    loader->preprocess(LoadTableConfig());
    (void)loader->tableColumns();
    for (qsizetype column = 0; column < loader->headerNames().size(); ++column)
        (void)loader->columnData(column);
    RuntimeConfig config;
    (void)loader->build(pipeline(), config);
    (void)loader->simpleBuild();
    for (qsizetype row = 0; row < loader->dataRowCount(); ++row)
        (void)loader->dataRow(row);
    return 0;
}
