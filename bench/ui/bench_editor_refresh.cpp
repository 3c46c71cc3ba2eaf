// The editor page of a pipeline of 200 input columns, 20 variables and 40 stages (each adding
// a column, every tenth saving a side table) with three outputs: one refresh (the context
// chain, the red titles and the Input tab's re-sync of its 200 rows), the chain alone, and a
// keystroke in the column sheet's name field (the name check over every column of the main
// context, then the sheet's re-sync). A repeating zero-delay timer marks every turn of the
// event loop; the counter max_gap_ms is the longest time between two turns while a step and
// the layout it causes run.
#include "pipeline/model/pipeline_detail.h"
#include "pipeline/run/builtins.h"
#include "pipeline/stages/add_column_config.h"
#include "support/ui_bench_support.h"
#include "ui/editor/column_edit_sheet.h"
#include "ui/editor/pipeline_edit.h"
#include "ui/kit/navigator.h"
#include "ui/kit/outlined_text_field.h"
#include "ui/models/editor_chain.h"

#include <QApplication>
#include <QLineEdit>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>

using namespace plenwick;
using namespace Qt::StringLiterals;

namespace {

constexpr int inputColumnCount = 200;
constexpr int variableCount = 20;
constexpr int stageCount = 40;

std::shared_ptr<PipelineDetail> benchPipeline()
{
    auto detail = std::make_shared<PipelineDetail>();
    detail->id = u"bench1"_s;
    detail->name = u"Editor bench"_s;
    for (int c = 0; c < inputColumnCount; ++c) {
        const ColumnType type = c % 3 == 0 ? ColumnType::number
            : c % 3 == 1                   ? ColumnType::text
                                           : ColumnType::date;
        detail->input.columns.push_back(
            std::make_shared<TableColumn>(u"Column %1"_s.arg(c), type, u"c%1"_s.arg(c)));
    }
    for (int v = 0; v < variableCount; ++v)
        detail->input.variables.push_back(std::make_shared<TableColumn>(
            u"Variable %1"_s.arg(v), ColumnType::text, u"v%1"_s.arg(v)));
    for (int s = 0; s < stageCount; ++s) {
        TableColumn added(u"Added %1"_s.arg(s), ColumnType::number, u"a%1"_s.arg(s));
        added.formula = true;
        added.value = uR"(=COLUMN("c%1") * 2)"_s.arg(s * 3);
        PipelineStage stage;
        stage.name = u"Stage %1"_s.arg(s);
        stage.type = StageType::addColumn;
        stage.config = std::make_shared<AddColumnConfig>(added, true);
        if (s % 10 == 9)
            stage.saveAs = u"side %1"_s.arg(s);
        detail->stages.push_back(std::move(stage));
    }
    for (int o = 0; o < 3; ++o) {
        ExportConfig output(mainTableName, u"csv"_s);
        for (int c = 0; c < 20; ++c)
            output.configs.push_back(ExportColumnConfig { .columnId = u"c%1"_s.arg(c * 10) });
        output.configs.push_back(ExportColumnConfig { .columnId = u"a%1"_s.arg(o) });
        detail->exports.push_back(std::move(output));
    }
    return detail;
}

// The page in a window of its own, wide, laid out and shown off screen.
struct EditorWindow {
    bench::BenchServices services;
    std::shared_ptr<PipelineDetail> detail = benchPipeline();
    Navigator navigator;
    PipelineEdit *edit = nullptr;

    EditorWindow()
    {
        navigator.resize(1300, 900);
        edit = new PipelineEdit(
            { .detail = detail, .servicePack = services.pack.get(), .wide = true });
        navigator.push(edit);
        navigator.show();
        QApplication::processEvents();
    }
};

void BM_EditorRefresh(benchmark::State &state)
{
    EditorWindow window;
    double gap = 0;
    for (auto _ : state)
        gap = std::max(gap, bench::largestGapOver([&] { window.edit->refresh(); }, 3));
    state.counters["max_gap_ms"] = gap;
    state.counters["rows"] = double(window.detail->input.columns.size());
    if (window.edit->stagesInvalid() || window.edit->outputsInvalid())
        state.SkipWithError("the bench pipeline is meant to be valid");
}
BENCHMARK(BM_EditorRefresh)->Unit(benchmark::kMillisecond);

void BM_EditorChainAlone(benchmark::State &state)
{
    bench::BenchServices services;
    const auto detail = benchPipeline();
    for (auto _ : state) {
        EditorChain chain = rebuildEditorChain(*detail, true, services.pack.get());
        benchmark::DoNotOptimize(chain.ctx.columns.data());
    }
}
BENCHMARK(BM_EditorChainAlone)->Unit(benchmark::kMicrosecond);

void BM_ColumnSheetKeystroke(benchmark::State &state)
{
    EditorWindow window;
    auto column = std::make_shared<TableColumn>(
        window.detail->input.columns[inputColumnCount / 2]->clone());
    showEditDialog(window.edit, window.edit->ctx(), column, EditKind::column,
        [](QWidget *) -> QCoro::Task<void> { co_return; });
    QApplication::processEvents();
    auto *field
        = window.navigator.topContent()->findChild<OutlinedTextField *>(u"edit_name_input"_s);
    if (!field) {
        state.SkipWithError("the sheet did not open");
        return;
    }
    QLineEdit *line = field->lineEdit();
    line->setFocus();
    line->end(false);
    double gap = 0;
    for (auto _ : state) {
        gap = std::max(gap,
            bench::largestGapOver(
                [&] {
                    line->insert(u"x"_s);
                    line->backspace();
                },
                3));
    }
    state.counters["max_gap_ms"] = gap;
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_ColumnSheetKeystroke)->Unit(benchmark::kMillisecond);

} // namespace

// The editor needs a widget application; without a display it draws off screen.
int main(int argc, char **argv)
{
    return bench::runWidgetBenchmarks(argc, argv, [] { registerBuiltins(); });
}
