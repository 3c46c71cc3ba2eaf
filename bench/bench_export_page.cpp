// The export settings page over 300 columns: a keystroke in the file name (which refreshes
// the page) and a switch of the source table there and back. Both re-sync the column cards
// in place; a frame is 16 ms.
#include "pipeline/run/builtins.h"
#include "support/ui_bench_support.h"
#include "ui/editor/export_config_page.h"
#include "ui/editor/text_with_formula_input.h"
#include "ui/kit/outlined_dropdown.h"
#include "ui/kit/outlined_text_field.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <benchmark/benchmark.h>

using namespace plenwick;
using namespace Qt::StringLiterals;

namespace {

constexpr int columnCount = 300;

// A main table of 300 columns (numbers, texts and dates by turns) and a side table holding
// every other one of them.
StageContext benchContext()
{
    ColumnList columns;
    for (int i = 0; i < columnCount; ++i) {
        const auto type = i % 3 == 0 ? ColumnType::number
            : i % 3 == 1             ? ColumnType::text
                                     : ColumnType::date;
        columns.push_back(std::make_shared<TableColumn>(
            u"Column %1"_s.arg(i), type, u"c%1"_s.arg(i, 3, 10, QChar(u'0'))));
    }
    StageContext ctx(columns, true, nullptr, {});
    ColumnList half;
    for (int i = 0; i < columnCount; i += 2)
        half.push_back(columns[size_t(i)]);
    ctx.tables = { { u"half"_s, half }, { mainTableName, columns } };
    return ctx;
}

void BM_FileNameKeystroke(benchmark::State &state)
{
    pages::ExportConfig page(std::nullopt, benchContext(), nullptr);
    page.resize(600, 800);
    page.show();
    QApplication::processEvents();
    const int made = page.cardsMade();
    QLineEdit *field
        = page.findChild<TextWithFormulaInput *>(u"file_name_input"_s)->field()->lineEdit();
    field->setFocus();
    for (auto _ : state) {
        field->insert(u"a"_s);
        field->backspace();
        if (state.range(0))
            QApplication::processEvents(); // the layout and paint that follow
    }
    if (page.cardsMade() != made)
        state.SkipWithError("a keystroke rebuilt the cards");
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_FileNameKeystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_TableSwitch(benchmark::State &state)
{
    pages::ExportConfig page(std::nullopt, benchContext(), nullptr);
    page.resize(600, 800);
    page.show();
    QApplication::processEvents();
    QComboBox *tables = page.findChild<OutlinedDropdown *>(u"table_input"_s)->comboBox();
    for (auto _ : state) {
        for (const int index : { 0, 1 }) {
            tables->setCurrentIndex(index);
            Q_EMIT tables->activated(index);
            if (state.range(0))
                QApplication::processEvents();
        }
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_TableSwitch)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runWidgetBenchmarks(argc, argv, [] { registerBuiltins(); });
}
