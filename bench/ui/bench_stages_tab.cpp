// The Stages tab of a pipeline of 40 stages (every kind, eight of each) over 200 input
// columns: a refresh of the editor (the stage-context chain and every card re-synced), a
// reorder (the move, the chain and both refreshes, the store not awaited), and a test of the
// last stage on a 100,000-row CSV (the rows built, the run dialog in test mode run to its
// end, and the first page of the result table). Each step reports its time per iteration and
// max_gap_ms, the longest time between two turns of the event loop while it ran (a repeating
// zero-delay timer marks every turn); a step over 50 ms freezes the window.
#include "pipeline/io/csv_processor.h"
#include "pipeline/run/builtins.h"
#include "pipeline/stages/add_column_config.h"
#include "pipeline/stages/filter_config.h"
#include "pipeline/stages/group_config.h"
#include "pipeline/stages/sort_config.h"
#include "pipeline/stages/update_column_config.h"
#include "support/ui_bench_support.h"
#include "ui/editor/pipeline_edit.h"
#include "ui/editor/pipeline_stages.h"
#include "ui/editor/stage_trial.h"
#include "ui/kit/navigator.h"
#include "ui/kit/reorderable_list.h"
#include "ui/run/run_widget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTabBar>
#include <QTimer>
#include <algorithm>
#include <memory>

using namespace plenwick;
using namespace Qt::StringLiterals;

namespace {

constexpr int columnCount = 200;
constexpr int stageCount = 40;
constexpr int rowCount = 100'000;
constexpr int fileColumns = 10; // the CSV's columns, mapped to the first input columns

QString columnId(int index)
{
    return u"c%1"_s.arg(index, 3, 10, QChar(u'0'));
}

// Filters on a number column, sorts, added and updated text columns and top-n groups, so
// every stage keeps the table's columns and the last one is valid.
PipelineDetail benchPipeline()
{
    PipelineInput input;
    for (int c = 0; c < columnCount; ++c)
        input.columns.push_back(std::make_shared<TableColumn>(
            u"col%1"_s.arg(c), c % 2 ? ColumnType::number : ColumnType::text, columnId(c)));
    PipelineDetail detail(u"bench"_s, u""_s, std::move(input), {});
    detail.id = u"bench1"_s;
    for (int i = 0; i < stageCount; ++i) {
        PipelineStage stage;
        stage.name = u"stage %1"_s.arg(i);
        stage.description = u"kind %1"_s.arg(i % 5);
        stage.type = StageType(i % 5);
        switch (stage.type) {
        case StageType::filter: {
            auto filter = std::make_shared<FilterConfig>();
            FilterCondition leaf(false);
            leaf.columnId = columnId(1);
            leaf.operator_ = Operator::numGte;
            leaf.value = u"0"_s;
            filter->condition.conditions.push_back(leaf);
            stage.config = filter;
            break;
        }
        case StageType::sort: {
            auto sort = std::make_shared<SortConfig>();
            sort->conditions.push_back(SortBy { columnId(3), i % 2 == 0 });
            stage.config = sort;
            break;
        }
        case StageType::addColumn: {
            TableColumn added(u"added %1"_s.arg(i), ColumnType::text, u"a%1"_s.arg(i));
            added.value = u"x"_s;
            stage.config = std::make_shared<AddColumnConfig>(added);
            break;
        }
        case StageType::updateColumn: {
            TableColumn updated(u"col0"_s, ColumnType::text, columnId(0));
            updated.value = u"y"_s;
            stage.config = std::make_shared<UpdateColumnConfig>(ColumnUpdater(updated));
            break;
        }
        case StageType::group:
            stage.config = std::make_shared<GroupConfig>(
                QStringList { columnId(2) }, 1'000'000, 0, GroupMode::topn);
            break;
        }
        detail.stages.push_back(stage);
    }
    return detail;
}

QByteArray benchCsv()
{
    QByteArray csv;
    for (int c = 0; c < fileColumns; ++c)
        csv += (c ? "," : "") + QByteArray("col") + QByteArray::number(c);
    csv += '\n';
    csv.reserve(rowCount * 60);
    for (int row = 0; row < rowCount; ++row) {
        for (int c = 0; c < fileColumns; ++c) {
            if (c)
                csv += ',';
            if (c % 2)
                csv += QByteArray::number((row * (c + 7)) % 10007);
            else
                csv += "t" + QByteArray::number(row % (c + 13));
        }
        csv += '\n';
    }
    return csv;
}

// The editor on its Stages tab, wide, in a window of its own.
struct EditorOnStages {
    bench::BenchServices services;
    std::shared_ptr<PipelineDetail> detail = std::make_shared<PipelineDetail>(benchPipeline());
    Navigator navigator;
    PipelineEdit *edit = nullptr;
    PipelineStages *tab = nullptr;
    int openerRefreshes = 0;

    EditorOnStages()
    {
        navigator.resize(1300, 900);
        navigator.push(new QWidget);
        edit = new PipelineEdit({
            .detail = detail,
            .servicePack = services.pack.get(),
            .wide = true,
            .refresh = [this] { ++openerRefreshes; },
        });
        navigator.push(edit);
        navigator.show();
        bench::settleEvents();
        edit->findChild<QTabBar *>(u"tab_bar"_s)->setCurrentIndex(1);
        bench::settleEvents();
        tab = edit->findChild<PipelineStages *>(u"stages_tab"_s);
        if (!tab)
            std::abort();
    }
};

void BM_StagesTabRefresh(benchmark::State &state)
{
    EditorOnStages editor;
    double gap = 0;
    for (auto _ : state) {
        bool done = false;
        gap = std::max(gap,
            bench::largestGap(
                [&] {
                    editor.edit->refresh();
                    done = true;
                },
                [&] { return done; }));
    }
    state.counters["max_gap_ms"] = gap;
}

void BM_StagesTabReorder(benchmark::State &state)
{
    EditorOnStages editor;
    double gap = 0;
    for (auto _ : state) {
        bool done = false;
        // The first stage to the end: the chain, the page and the opener, and the store
        // started.
        gap = std::max(gap,
            bench::largestGap(
                [&] {
                    Q_EMIT editor.tab->list()->reordered(0, stageCount);
                    done = true;
                },
                [&] { return done; }));
        state.PauseTiming();
        bench::settleEvents(); // the store's answer, outside the measure
        state.ResumeTiming();
    }
    state.counters["max_gap_ms"] = gap;
    state.counters["opener_refreshes"] = editor.openerRefreshes;
}

QAbstractButton *buttonOn(Navigator &navigator, const QString &key)
{
    QWidget *top = navigator.topContent();
    return top ? top->findChild<QAbstractButton *>(key) : nullptr;
}

void BM_TestLastStage(benchmark::State &state)
{
    EditorOnStages editor;
    auto processor = std::make_shared<CsvProcessorService>(ByteStream::fromBytes(benchCsv()));
    bool loaded = false;
    bench::largestGap(
        [&] {
            [](std::shared_ptr<CsvProcessorService> csv, bool *flag) -> QCoro::Task<void> {
                co_await csv->load();
                *flag = true;
            }(processor, &loaded);
        },
        [&] { return loaded; });
    processor->preprocess(LoadTableConfig());
    auto config = std::make_shared<RuntimeConfig>();
    config->isTest = true;
    for (int c = 0; c < fileColumns; ++c)
        config->mapColumnConfig.set(
            columnId(c), MapColumnConfig { .enable = true, .fileIndex = c });
    const PipelineStage &last = editor.detail->stages.back();
    const StageContext stageCtx = *last.ctx;

    double gap = 0;
    qint64 firstPageRows = 0;
    for (auto _ : state) {
        auto testCtx = std::make_shared<StageTrial>(
            StageTrial { .config = config, .processor = processor, .fileName = u"bench.csv"_s });
        bool finished = false;
        StageTrialOutcome outcome;
        // Presses Start once the dialog shows, Next once the run has finished, then closes
        // the result table once its first page is there.
        QTimer driver;
        driver.setInterval(1);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<RunWidget *>(editor.navigator.topContent());
            if (dialog && dialog->runState() == RunState::Phase::ready) {
                if (auto *start = buttonOn(editor.navigator, u"run_start"_s))
                    start->click();
            } else if (dialog && dialog->runState() == RunState::Phase::finished) {
                if (auto *next = buttonOn(editor.navigator, u"run_next"_s))
                    next->click();
            } else if (auto *done = buttonOn(editor.navigator, u"save_button"_s); done
                       && editor.navigator.topContent()->findChild<QWidget *>(u"table_grid"_s)) {
                done->click();
            }
        });
        driver.start();
        gap = std::max(gap,
            bench::largestGap(
                [&] {
                    [](std::shared_ptr<StageTrial> ctx, QWidget *page, StageContext stage,
                        PipelineDetail detail, StageTrialOutcome *out,
                        bool *flag) -> QCoro::Task<void> {
                        *out = co_await StageTrial::run(ctx, page, stage, stageCount - 1, detail);
                        if (out->rows)
                            co_await showTestResult(page, out->rows, out->headers, true);
                        *flag = true;
                    }(testCtx, editor.tab, stageCtx, *editor.detail, &outcome, &finished);
                },
                [&] { return finished; }));
        driver.stop();
        if (!outcome.rows)
            std::abort();
        firstPageRows = qint64(outcome.rows->size());
        state.PauseTiming();
        outcome = {};
        bench::settleEvents();
        state.ResumeTiming();
    }
    state.counters["max_gap_ms"] = gap;
    state.counters["rows"] = double(firstPageRows);
}

BENCHMARK(BM_StagesTabRefresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StagesTabReorder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TestLastStage)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return bench::runWidgetBenchmarks(argc, argv, [] { registerBuiltins(); });
}
