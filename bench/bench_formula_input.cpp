// A keystroke in the formula editor on a formula of about 2,000 characters with 40 chips,
// over 300 columns and every function: the redraw of the cells and the suggestions (the
// state alone, and the page with its field, highlighter and list), and the validation
// through the parser and evaluator on the test row.
#include "pipeline/run/builtins.h"
#include "support/ui_bench_support.h"
#include "ui/editor/chips/chips_input.h"
#include "ui/editor/formula_input.h"
#include "ui/models/formula_input_state.h"
#include "ui/models/formula_suggestion_model.h"

#include <QApplication>
#include <benchmark/benchmark.h>

using namespace plenwick;
using namespace Qt::StringLiterals;

namespace {

constexpr int columnCount = 300;

ColumnList benchColumns()
{
    ColumnList columns;
    for (int i = 0; i < columnCount; ++i) {
        const auto type = i % 3 == 0 ? ColumnType::number
            : i % 3 == 1             ? ColumnType::text
                                     : ColumnType::date;
        columns.push_back(std::make_shared<TableColumn>(
            u"Column %1"_s.arg(i), type, u"c%1"_s.arg(i, 3, 10, QChar(u'0'))));
    }
    return columns;
}

// Sums of chips and literals, 40 distinct chips, about 2,000 characters shown.
QString benchFormula()
{
    QString formula;
    for (int i = 0; formula.size() < 2600; ++i) {
        if (i > 0)
            formula += u" + "_s;
        formula
            += u"SUM(COLUMN(\"c%1\"), 1.5, LEN(\"abc\"))"_s.arg((i % 40) * 3, 3, 10, QChar(u'0'));
    }
    return formula;
}

struct Fixture {
    ColumnList columns = benchColumns();
    QString formula = benchFormula();
};

const Fixture &fixture()
{
    static const Fixture f;
    return f;
}

void BM_KeystrokeState(benchmark::State &state)
{
    FormulaInputState input(fixture().columns, {}, nullptr);
    input.load(fixture().formula);
    FormulaSuggestionModel model;
    QString text = input.text();
    const int cursor = int(text.size()) / 2;
    state.counters["chars"] = double(text.size());
    for (auto _ : state) {
        text.insert(cursor, u'1');
        input.refresh(text, cursor + 1);
        model.setSuggestions(input.suggestions());
        text.remove(cursor, 1);
        input.refresh(text, cursor);
        model.setSuggestions(input.suggestions());
        benchmark::DoNotOptimize(input.cells().data());
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_KeystrokeState)->Unit(benchmark::kMicrosecond);

void BM_KeystrokePage(benchmark::State &state)
{
    FormulaInput page(
        FormulaInputOptions { fixture().columns, {}, false, fixture().formula, {} }, {});
    page.resize(420, 800);
    page.show();
    QApplication::processEvents();
    ChipsInput *field = page.field();
    QTextCursor cursor = field->textCursor();
    cursor.setPosition(int(page.controller()->text().size()) / 2);
    field->setTextCursor(cursor);
    for (auto _ : state) {
        field->textCursor().insertText(u"1"_s);
        field->textCursor().deletePreviousChar();
        if (state.range(0))
            QApplication::processEvents(); // the layout and paint of the changed lines
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_KeystrokePage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_Validate(benchmark::State &state)
{
    FormulaInputState input(fixture().columns, {}, nullptr);
    input.load(fixture().formula);
    for (auto _ : state) {
        input.validate();
        benchmark::DoNotOptimize(input.result());
    }
    if (!input.canSave())
        state.SkipWithError("the bench formula does not parse");
}
BENCHMARK(BM_Validate)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runWidgetBenchmarks(argc, argv, [] { registerBuiltins(); });
}
