// How the window fares while a run's output is viewed: "View" of a 1,000,000-row,
// ten-column output in each format, from the click to the first page of the table (the
// largest event-loop gap, goal under 50 ms; the time; the peak memory), and one page turn of
// the table after 20, 10,000 and 200,000 rows are shown (flat, goal under 16 ms). The gaps
// are measured with the developer tool's EventLoopProbe.
#include "bench_support.h"
#include "event_loop_probe.h"
#include "pipeline/output/file_saver.h"
#include "support/ui_bench_support.h"
#include "ui/kit/navigator.h"
#include "ui/run/result_table.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTableView>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/resource.h>

using namespace plenwick;
using namespace Qt::StringLiterals;

namespace {

constexpr int rowCount = 1'000'000;
constexpr int columnCount = 10;

QByteArray cellText(int row, int column)
{
    if (column % 3 == 1)
        return QByteArray::number((row * 7 + column) % 10007);
    return "cell " + QByteArray::number(row) + "/" + QByteArray::number(column);
}

QByteArray generatedCsv()
{
    QByteArray csv;
    csv.reserve(qsizetype(rowCount) * 120);
    for (int column = 0; column < columnCount; ++column)
        csv += (column ? ",c" : "c") + QByteArray::number(column);
    csv += "\r\n";
    for (int row = 0; row < rowCount; ++row) {
        for (int column = 0; column < columnCount; ++column) {
            if (column)
                csv += ',';
            csv += cellText(row, column);
        }
        csv += "\r\n";
    }
    return csv;
}

QByteArray generatedJson()
{
    QByteArray json;
    json.reserve(qsizetype(rowCount) * 200);
    json += '[';
    for (int row = 0; row < rowCount; ++row) {
        json += row ? ",{" : "{";
        for (int column = 0; column < columnCount; ++column) {
            if (column)
                json += ',';
            json += "\"c" + QByteArray::number(column) + "\":";
            if (column % 3 == 1)
                json += cellText(row, column);
            else
                json += '"' + cellText(row, column) + '"';
        }
        json += '}';
    }
    json += ']';
    return json;
}

QByteArray generatedWorkbook()
{
    return bench::writtenWorkbook("Data", [](lxw_worksheet *sheet) {
        for (int column = 0; column < columnCount; ++column)
            worksheet_write_string(
                sheet, 0, lxw_col_t(column), ("c" + std::to_string(column)).c_str(), nullptr);
        for (int row = 0; row < rowCount; ++row) {
            for (int column = 0; column < columnCount; ++column) {
                if (column % 3 == 1)
                    worksheet_write_number(sheet, lxw_row_t(row + 1), lxw_col_t(column),
                        double((row * 7 + column) % 10007), nullptr);
                else
                    worksheet_write_string(sheet, lxw_row_t(row + 1), lxw_col_t(column),
                        cellText(row, column).constData(), nullptr);
            }
        }
    });
}

// Each made the first time it is asked for, so that a run of one format holds only its own
// file and the peak it prints is that format's.
const QByteArray &bytesOf(const QString &extension)
{
    if (extension == u"csv") {
        static const QByteArray csv = generatedCsv();
        return csv;
    }
    if (extension == u"json") {
        static const QByteArray json = generatedJson();
        return json;
    }
    static const QByteArray xlsx = generatedWorkbook();
    return xlsx;
}

FileSaverPtr saverOf(const QString &extension)
{
    auto saver = std::make_shared<FileSaver>(extension);
    const QByteArray bytes = bytesOf(extension);
    saver->getStream = [bytes] { return ByteChunks { bytes }; };
    saver->processor = []() -> QCoro::Task<void> { co_return; };
    return saver;
}

// The peak resident memory of the process so far, in MB.
double peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Runs the event loop until `done` holds.
void runUntil(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

QTableView *shownGrid(Navigator &navigator)
{
    return navigator.findChild<QTableView *>(u"table_grid"_s);
}

// Opens the result table of `extension`'s output: the view data, then the table's first
// page. Gives the largest event-loop gap on the way.
double viewUntilTheFirstPage(Navigator &navigator, const QString &extension)
{
    dev::EventLoopProbe probe;
    auto grid = std::make_shared<std::unique_ptr<TableGrid>>();
    bool prepared = false;
    auto viewing
        = [](QWidget *page, FileSaverPtr saver, std::shared_ptr<std::unique_ptr<TableGrid>> into,
              bool *ready) -> QCoro::Task<void> {
        std::optional<ViewData> data = co_await prepareViewData(page, false, saver);
        if (!data)
            std::abort();
        *into = std::make_unique<TableGrid>(std::move(data->rows), std::move(data->headers), false);
        *ready = true;
        co_await (*into)->show(page);
    };
    const FileSaverPtr saver = saverOf(extension);
    probe.start();
    viewing(navigator.topContent(), saver, grid, &prepared);
    runUntil([&] {
        QTableView *view = shownGrid(navigator);
        return prepared && view && view->model()->rowCount() > 0;
    });
    probe.stop();
    return probe.largestGapMs();
}

void closeTheTable(Navigator &navigator)
{
    navigator.popUntilFirst();
    bench::settleEvents();
}

void viewOutput(benchmark::State &state, const QString &extension)
{
    bytesOf(extension);
    Navigator navigator;
    navigator.resize(1000, 800);
    navigator.push(new QWidget);
    navigator.show();
    bench::settleEvents();
    double gap = 0;
    for (auto _ : state) {
        gap = std::max(gap, viewUntilTheFirstPage(navigator, extension));
        state.PauseTiming();
        closeTheTable(navigator);
        state.ResumeTiming();
    }
    state.counters["max_gap_ms"] = gap;
    state.counters["peak_RSS_MB"] = peakMegabytes();
}

void BM_ViewCsv(benchmark::State &state)
{
    viewOutput(state, u"csv"_s);
}

void BM_ViewJson(benchmark::State &state)
{
    viewOutput(state, u"json"_s);
}

void BM_ViewXlsx(benchmark::State &state)
{
    viewOutput(state, u"xlsx"_s);
}

// One page turn once `shown` rows are in the table: the next twenty rows fetched, measured
// and laid out.
void BM_PageTurn(benchmark::State &state)
{
    const int shown = int(state.range(0));
    Navigator navigator;
    navigator.resize(1000, 800);
    navigator.push(new QWidget);
    navigator.show();
    bench::settleEvents();
    viewUntilTheFirstPage(navigator, u"csv"_s);
    QAbstractItemModel *model = shownGrid(navigator)->model();
    while (model->rowCount() < shown && model->canFetchMore({}))
        model->fetchMore({});
    bench::settleEvents();
    for (auto _ : state) {
        model->fetchMore({});
        QCoreApplication::processEvents();
    }
    state.counters["rows_shown"] = model->rowCount();
    closeTheTable(navigator);
}

} // namespace

BENCHMARK(BM_ViewCsv)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ViewJson)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ViewXlsx)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PageTurn)
    ->Arg(20)
    ->Arg(10'000)
    ->Arg(200'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

int main(int argc, char **argv)
{
    return bench::runWidgetBenchmarks(argc, argv);
}
