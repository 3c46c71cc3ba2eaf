/*
 * Renders the editor's formula page, chip sheets and input fields in four combinations of width
 * and brightness and saves pictures of them. SetUp fixes theme and window size from the case; the
 * test then opens one surface after another on the same navigator, and shoot() takes the picture
 * and pops back to the first entry, so the next surface starts from the same place. Nothing is
 * compared with a stored picture: the check made by shoot() is that the file has more than 1000
 * bytes.
 */
#include "ui/editor/chips/chips_input.h"
#include "ui/editor/chips/formula_input_chip.h"
#include "ui/editor/column_aware_text_field.h"
#include "ui/editor/editor_test_support.h"
#include "ui/editor/formula_input.h"
#include "ui/editor/formula_suggestion.h"
#include "ui/editor/text_with_formula_input.h"
#include "ui/kit/push_widget.h"
#include "ui/kit/theme.h"
#include "ui/models/formula_suggestion_model.h"
#include "ui/ui_test_support.h"

#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <ostream>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::settle;

struct EditorShotCase {
    const char *name;
    bool wide;
    Brightness brightness;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case by its name
// instead of dumping the struct's bytes.
void PrintTo(const EditorShotCase &c, std::ostream *os)
{
    *os << c.name;
}

class EditorShots : public testing::TestWithParam<EditorShotCase> {
protected:
    void SetUp() override
    {
        // The colours are set before the navigator exists, so its widgets are built under the
        // case's theme from the start.
        applyTheme(plenwickColorScheme(GetParam().brightness));
        navigator = test::makeNavigator(GetParam().wide ? QSize(1000, 700) : QSize(420, 800));
    }
    void TearDown() override
    {
        // The navigator goes before the theme changes, so no page of this case is restyled on its
        // way out. Light is then what the next test in the process finds.
        navigator.reset();
        settle();
        applyTheme(plenwickColorScheme(Brightness::light));
    }

    void shoot(const QString &screen)
    {
        settle();
        const QString path = test::saveScreenshot(
            navigator.get(), QString::fromLatin1(GetParam().name) + u'_' + screen);
        // QFileInfo reports size 0 for a file that does not exist, so this also catches a picture
        // that was not written at all.
        EXPECT_GT(QFileInfo(path).size(), 1000) << screen.toStdString();
        // Drops whatever the pictured step pushed. A page returned by openFormula() is not to be
        // used after this.
        navigator->popUntilFirst();
        settle();
    }

    FormulaInput *openFormula(const QString &formula)
    {
        auto *page = new FormulaInput({ .columns = table.columns,
                                          .variables = table.variables,
                                          .wide = GetParam().wide,
                                          .formula = formula,
                                          .testData = testData },
            {});
        pushWidget(navigator->topContent(), GetParam().wide, page);
        settle();
        return page;
    }

    test::EditorTable table;
    TestValuesPtr testData = std::make_shared<TestValues>();
    std::unique_ptr<Navigator> navigator;
};

TEST_P(EditorShots, FormulaEditorSheetsAndFields)
{
    const bool wide = GetParam().wide;
    // In place before the first page is built, so the suggestion delay passes when the test
    // advances the timers and not by real waiting.
    test::ManualDebounce debounce;
    testData->insert(u"nm"_s, Value(u"Ada Lovelace"_s));

    // Formulas name columns and variables by id: DLQjOK is the column score, nm is Name, and x is
    // the variable region.
    openFormula(uR"(IF(GTE(COLUMN("DLQjOK"), 70), UPPER(COLUMN("nm")), VAR("x")))"_s);
    shoot(u"formula_chips"_s);

    FormulaInput *page = openFormula(uR"(DATEADD(COLUMN("bd"), 3, da))"_s);
    // With the column reference counted as one character, 16 is right behind `da`: `DATEADD(`
    // takes 0 to 7, the reference 8, `, 3, ` 9 to 13 and `da` 14 and 15.
    page->controller()->setSelection(16, 16);
    debounce.timers->advance(200);
    shoot(u"formula_suggestions"_s);

    // The stray 3 behind the closing parenthesis is what makes this formula an error.
    openFormula(uR"(SUM(COLUMN("DLQjOK"), 2) 3)"_s);
    shoot(u"formula_error"_s);

    page = openFormula(u"SUM"_s);
    auto *model = page->suggestionList()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data().toString() == u"SUM"_s) {
            // visualRect() answers in viewport coordinates, so the row is scrolled into view first
            // and the button's centre is then mapped to the navigator, which takes the tap.
            page->suggestionList()->scrollTo(model->index(row, 0));
            const QRect rect = page->suggestionList()->visualRect(model->index(row, 0));
            test::tapAt(navigator.get(),
                page->suggestionList()->viewport()->mapTo(
                    navigator.get(), FormulaSuggestion::helpButtonRect(rect).center()));
            break;
        }
    }
    shoot(u"formula_help"_s);

    for (const ColumnPtr &column : table.columns) {
        // The chip lives on the stack for one round, and shoot() closes its sheet before the round
        // ends and the chip is destroyed.
        FormulaInputChip chip(column, testData, {}, wide);
        chip.tap(navigator->topContent());
        shoot(u"chip_sheet_"_s + column->name.toLower());
    }

    auto *fields = new QWidget;
    auto *layout = new QVBoxLayout(fields);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(new TextWithFormulaInput({ .columns = table.columns,
                                                   .variables = table.variables,
                                                   .wide = wide,
                                                   .value = u"orders"_s,
                                                   .label = u"File name"_s },
        {}));
    layout->addWidget(new TextWithFormulaInput({ .columns = table.columns,
                                                   .variables = table.variables,
                                                   .wide = wide,
                                                   .isFormula = true,
                                                   .value = uR"(=UPPER(COLUMN("nm")))"_s,
                                                   .label = u"Sheet name"_s },
        {}));
    auto encoder = std::make_shared<ColumnAwareEncoder>(
        u"Write a short greeting for {::COLUMN:nm} in {::VAR:x}, mentioning a score of "
        u"{::COLUMN:DLQjOK}. "_s,
        testData);
    StageContext ctx(table.columns, wide, nullptr, table.variables);
    auto *aware = new ColumnAwareTextField(ctx, encoder, { 4, true, u"The prompt."_s, nullptr });
    layout->addWidget(aware);
    layout->addStretch(1);
    fields->setObjectName(u"fields_page"_s);
    pushWidget(navigator->topContent(), false, fields);
    settle();
    // Saved directly and not through shoot(), which would pop the page that the next step still
    // types into.
    test::saveScreenshot(navigator.get(), QString::fromLatin1(GetParam().name) + u"_fields"_s);
    aware->field()->moveCursor(QTextCursor::End);
    test::typeText(aware->field(), u"@"_s);
    settle();
    test::saveScreenshot(navigator.get(), QString::fromLatin1(GetParam().name) + u"_at_picker"_s);
    navigator->popUntilFirst();
    settle();
}

// The name serves twice, as the suffix of the test and the start of the picture's file name, as in
// editor_wide_dark_formula_chips. GoogleTest takes only letters, digits and underscores in it.
INSTANTIATE_TEST_SUITE_P(Screenshots, EditorShots,
    testing::Values(EditorShotCase { "editor_wide_light", true, Brightness::light },
        EditorShotCase { "editor_wide_dark", true, Brightness::dark },
        EditorShotCase { "editor_narrow_light", false, Brightness::light },
        EditorShotCase { "editor_narrow_dark", false, Brightness::dark }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace plenwick
