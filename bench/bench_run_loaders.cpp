// How long the window would freeze on the first steps of a run: the largest event-loop gap
// while a 1,000,000-row CSV and XLSX file loads (the run picker's load), while the file
// loader's "Next" applies its settings (preprocess), while the empty-table loader builds
// 1,000,000 rows, and from the column matcher's "Next" to the run dialog over a 1,000,000-row
// CSV with ten mapped columns. A repeating zero-delay timer marks every turn of the loop; the
// counter max_gap_ms is the longest time between two turns. Steps over 50 ms belong on a
// worker. Also timed: opening a column matcher of 100 input columns, and re-syncing each of
// its cards once.
#include "bench_support.h"
#include "pipeline/io/csv_processor.h"
#include "pipeline/io/empty_processor.h"
#include "pipeline/io/excel_processor.h"
#include "pipeline/services/account_service.h"
#include "support/ui_bench_support.h"
#include "ui/kit/navigator.h"
#include "ui/kit/push_widget.h"
#include "ui/run/column_matcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <xlsxwriter.h>

using namespace plenwick;
using namespace Qt::StringLiterals;

namespace {

constexpr int rowCount = 1'000'000;
constexpr int columnCount = 5;

QByteArray generatedCsv()
{
    QByteArray csv = "name,amount,region,code,note\n";
    csv.reserve(rowCount * 40);
    for (int row = 0; row < rowCount; ++row) {
        csv += "row ";
        csv += QByteArray::number(row);
        csv += ',';
        csv += QByteArray::number(row % 9973);
        csv += ",north,C";
        csv += QByteArray::number(row % 97);
        csv += ",plain\n";
    }
    return csv;
}

QByteArray generatedWorkbook()
{
    return bench::writtenWorkbook("Data", [](lxw_worksheet *sheet) {
        const char *names[columnCount] = { "name", "amount", "region", "code", "note" };
        for (int column = 0; column < columnCount; ++column)
            worksheet_write_string(sheet, 0, column, names[column], nullptr);
        std::string text;
        for (int row = 1; row <= rowCount; ++row) {
            text = "row " + std::to_string(row);
            worksheet_write_string(sheet, row, 0, text.c_str(), nullptr);
            worksheet_write_number(sheet, row, 1, row % 9973, nullptr);
            worksheet_write_string(sheet, row, 2, "north", nullptr);
            worksheet_write_number(sheet, row, 3, row % 97, nullptr);
            worksheet_write_string(sheet, row, 4, "plain", nullptr);
        }
    });
}

const QByteArray &csvBytes()
{
    static const QByteArray bytes = generatedCsv();
    return bytes;
}

const QByteArray &workbookBytes()
{
    static const QByteArray bytes = generatedWorkbook();
    return bytes;
}

PipelineDetail pipelineOf(int columns)
{
    PipelineInput input;
    for (int c = 0; c < columns; ++c)
        input.columns.push_back(std::make_shared<TableColumn>(u"c"_s, ColumnType::text));
    return PipelineDetail(u"bench"_s, u""_s, std::move(input), {});
}

// Runs step to its end under an event loop and gives the longest gap between two turns of
// the loop in milliseconds.
double largestGap(const std::function<QCoro::Task<void>()> &step)
{
    bool done = false;
    std::optional<QCoro::Task<void>> task;
    const auto drive = [&]() -> QCoro::Task<void> {
        co_await step();
        done = true;
    };
    return bench::largestGap([&] { task.emplace(drive()); }, [&] { return done; });
}

template <typename Loader> void loadFile(benchmark::State &state, const QByteArray &bytes)
{
    double gap = 0;
    for (auto _ : state) {
        // Dropped outside the measure: the run keeps its table until the wizard closes.
        auto loader = std::make_unique<Loader>(ByteStream::fromBytes(bytes));
        gap = std::max(gap, largestGap([&]() -> QCoro::Task<void> { co_await loader->load(); }));
        state.PauseTiming();
        loader.reset();
        state.ResumeTiming();
    }
    state.counters["max_gap_ms"] = gap;
}

template <typename Loader> void preprocessFile(benchmark::State &state, const QByteArray &bytes)
{
    Loader loader(ByteStream::fromBytes(bytes));
    largestGap([&]() -> QCoro::Task<void> { co_await loader.load(); });
    LoadTableConfig config;
    if constexpr (std::is_same_v<Loader, ExcelProcessorService>)
        config.sheetName = u"Data"_s;
    double gap = 0;
    for (auto _ : state) {
        gap = std::max(gap, largestGap([&]() -> QCoro::Task<void> {
            loader.preprocess(config);
            co_return;
        }));
    }
    state.counters["max_gap_ms"] = gap;
}

void BM_LoadCsv(benchmark::State &state)
{
    loadFile<CsvProcessorService>(state, csvBytes());
}

void BM_LoadXlsx(benchmark::State &state)
{
    loadFile<ExcelProcessorService>(state, workbookBytes());
}

void BM_PreprocessCsv(benchmark::State &state)
{
    preprocessFile<CsvProcessorService>(state, csvBytes());
}

void BM_PreprocessXlsx(benchmark::State &state)
{
    preprocessFile<ExcelProcessorService>(state, workbookBytes());
}

void BM_BuildEmptyTable(benchmark::State &state)
{
    const PipelineDetail detail = pipelineOf(columnCount);
    RuntimeConfig config;
    config.loadConfig.rowCount = rowCount;
    double gap = 0;
    for (auto _ : state) {
        EmptyProcessorService loader;
        gap = std::max(gap, largestGap([&]() -> QCoro::Task<void> {
            benchmark::DoNotOptimize(loader.build(detail, config));
            co_return;
        }));
    }
    state.counters["max_gap_ms"] = gap;
}

QByteArray tenColumnCsv()
{
    QByteArray csv = "c0,c1,c2,c3,c4,c5,c6,c7,c8,c9\n";
    csv.reserve(rowCount * 64);
    for (int row = 0; row < rowCount; ++row) {
        csv += "row ";
        csv += QByteArray::number(row);
        for (int column = 1; column < 10; ++column) {
            csv += ',';
            if (column % 2)
                csv += QByteArray::number((row * column) % 100003);
            else
                csv += "text";
        }
        csv += '\n';
    }
    return csv;
}

const QByteArray &tenColumnBytes()
{
    static const QByteArray bytes = tenColumnCsv();
    return bytes;
}

// Input columns c0 ... named like the file's headers, so each is mapped on opening; the odd
// ones are numbers.
PipelineDetail mappedPipeline(int columns)
{
    PipelineInput input;
    for (int c = 0; c < columns; ++c)
        input.columns.push_back(std::make_shared<TableColumn>(u"c%1"_s.arg(c),
            c % 2 && c < 10 ? ColumnType::number : ColumnType::text, u"id%1"_s.arg(c)));
    PipelineDetail detail(u"bench"_s, u""_s, std::move(input), {});
    detail.id = u"bench1"_s;
    return detail;
}

void BM_MatcherNextToRunDialog(benchmark::State &state)
{
    bench::BenchServices services;
    auto loader = std::make_shared<CsvProcessorService>(ByteStream::fromBytes(tenColumnBytes()));
    largestGap([&]() -> QCoro::Task<void> { co_await loader->load(); });
    loader->preprocess(LoadTableConfig());
    const PipelineDetail detail = mappedPipeline(10);
    Navigator navigator;
    navigator.resize(1000, 700);
    navigator.push(new QWidget);
    double gap = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto config = std::make_shared<RuntimeConfig>();
        auto *matcher = new ColumnMatcher({ detail, config, loader, services.pack.get(), true });
        pushWidget(navigator.topContent(), true, matcher);
        bench::settleEvents();
        state.ResumeTiming();
        gap = std::max(gap, largestGap([&]() -> QCoro::Task<void> {
            co_await matcher->next();
            if (navigator.topContent()->objectName() != u"run_dialog"_s)
                std::abort();
        }));
        // The rows go with the dialog, outside the measure.
        state.PauseTiming();
        navigator.popUntilFirst();
        bench::settleEvents();
        state.ResumeTiming();
    }
    state.counters["max_gap_ms"] = gap;
}

void BM_OpenAndResyncMatcherOf100Columns(benchmark::State &state)
{
    bench::BenchServices services;
    QByteArray csv;
    for (int c = 0; c < 100; ++c)
        csv += (c ? "," : "") + QByteArray("c") + QByteArray::number(c);
    csv += '\n';
    for (int row = 0; row < 60; ++row) {
        for (int c = 0; c < 100; ++c)
            csv += (c ? "," : "") + QByteArray::number(row * c);
        csv += '\n';
    }
    auto loader = std::make_shared<CsvProcessorService>(ByteStream::fromBytes(csv));
    largestGap([&]() -> QCoro::Task<void> { co_await loader->load(); });
    loader->preprocess(LoadTableConfig());
    const PipelineDetail detail = mappedPipeline(100);
    Navigator navigator;
    navigator.resize(1000, 700);
    navigator.push(new QWidget);
    double openMs = 0;
    double resyncMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto config = std::make_shared<RuntimeConfig>();
        auto *matcher = new ColumnMatcher({ detail, config, loader, services.pack.get(), true });
        pushWidget(navigator.topContent(), true, matcher);
        bench::settleEvents();
        openMs = std::max(openMs, clock.nsecsElapsed() / 1e6);
        clock.restart();
        // Each card's switch stores a change and re-syncs that card.
        for (int c = 0; c < 100; ++c) {
            auto *enable = matcher->findChild<QAbstractButton *>(u"match_enable_id%1"_s.arg(c));
            if (!enable)
                std::abort();
            enable->click();
        }
        bench::settleEvents();
        resyncMs = std::max(resyncMs, clock.nsecsElapsed() / 1e6);
        state.PauseTiming();
        navigator.popUntilFirst();
        bench::settleEvents();
        state.ResumeTiming();
    }
    state.counters["open_ms"] = openMs;
    state.counters["resync_ms"] = resyncMs;
}

BENCHMARK(BM_LoadCsv)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LoadXlsx)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PreprocessCsv)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PreprocessXlsx)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BuildEmptyTable)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_MatcherNextToRunDialog)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_OpenAndResyncMatcherOf100Columns)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

// The matcher's pages need a widget application; without a display they draw off screen.
int main(int argc, char **argv)
{
    return bench::runWidgetBenchmarks(argc, argv, [] {
        csvBytes();
        workbookBytes();
        tenColumnBytes();
    });
}
