/*
 * Exercises the formula editor and the sheet behind its chips through simulated keys, taps and the
 * clipboard. A formula exists in two forms here: stored text such as COLUMN("nm"), and the field's
 * own text, where each chip is one rune counted up from U+16A0. Tests open the editor with stored
 * text, edit the field, then read the status line or the text that was saved. Validation after
 * typing waits on a debounce, so tests that depend on its timing replace the clock and move it by
 * hand. Chip sheets write test values into a shared store that the formula is evaluated with.
 */
#include "ui/editor/chips/chips_input.h"
#include "ui/editor/chips/formula_input_chip.h"
#include "ui/editor/editor_test_support.h"
#include "ui/editor/formula_input.h"
#include "ui/editor/formula_suggestion.h"
#include "ui/kit/adaptive_scaffold.h"
#include "ui/kit/push_widget.h"
#include "ui/models/formula_suggestion_model.h"
#include "ui/ui_test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPointer>
#include <QTextBlock>
#include <gtest/gtest.h>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::settle;

// GoogleTest prints a std::string readably when a comparison fails, and plain narrow literals can
// be compared with it directly.
std::string formulaInputUtf8(const QString &text)
{
    return text.toStdString();
}

// A formula editor pushed over a navigator, with what it saved.
struct Editor {
    test::EditorTable table;
    std::unique_ptr<Navigator> navigator;
    // Turns null when the page is deleted, which is how the tests see that it closed. Do not call
    // field(), status() or the row helpers after that, since they dereference it.
    QPointer<FormulaInput> page;
    std::shared_ptr<test::Outcome> outcome;
    // Shared with the save callback, which keeps its own reference and so does not depend on this
    // struct.
    std::shared_ptr<std::vector<QString>> saved = std::make_shared<std::vector<QString>>();

    explicit Editor(const QString &formula, bool wide = true, TestValuesPtr testData = {},
        QSize size = { 1000, 700 })
    {
        navigator = test::makeNavigator(size);
        auto sink = saved;
        page = new FormulaInput({ .columns = table.columns,
                                    .variables = table.variables,
                                    .wide = wide,
                                    .formula = formula,
                                    .testData = std::move(testData) },
            [sink](const QString &stored) { sink->push_back(stored); });
        outcome = test::watch(pushWidget(navigator->topContent(), wide, page));
        settle();
    }

    ChipsInput *field() const { return page->field(); }
    QString status() const { return page->findChild<QLabel *>(u"formula_status"_s)->text(); }

    // Headers are skipped because their text could equal a name being looked for. Gives -1 if no
    // row matches, so check the result before tapping.
    int rowOf(const QString &name) const
    {
        auto *model = page->suggestionList()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (!model->index(row, 0).data(FormulaSuggestionModel::IsHeaderRole).toBool()
                && model->index(row, 0).data().toString() == name)
                return row;
        }
        return -1;
    }

    void tapRow(int row, bool help = false) const
    {
        QListView *list = page->suggestionList();
        const QModelIndex index = list->model()->index(row, 0);
        // visualRect() is relative to the visible viewport, so a row further down must be scrolled
        // in before its point can be tapped.
        list->scrollTo(index);
        const QRect rect = list->visualRect(index);
        const QPoint point
            = help ? FormulaSuggestion::helpButtonRect(rect).center() : rect.center();
        test::tapAt(navigator.get(), list->viewport()->mapTo(navigator.get(), point));
    }

    // A tap in the middle of the chip at a text position.
    void tapChip(int position) const
    {
        // A chip is one character wide in the document, so the cursor positions on either side
        // mark its edges: at x 10 and 50 the tap lands at 30. Both positions must be on the same
        // line, as the height is taken from the left one alone.
        QTextCursor cursor(field()->document());
        cursor.setPosition(position);
        const QRect left = field()->cursorRect(cursor);
        cursor.setPosition(position + 1);
        const QRect right = field()->cursorRect(cursor);
        const QPoint point((left.x() + right.x()) / 2, left.center().y());
        test::tapAt(navigator.get(), field()->viewport()->mapTo(navigator.get(), point));
    }
};

TEST(FormulaInput, OpensWithChipsAndTheStatusAndSavesTheSameText)
{
    // Lower case "column" and the stray blank are deliberate: they must open as a chip and be
    // saved in the normal spelling.
    Editor editor(uR"(IF(GTE(column( "DLQjOK"), 70), 1, 0))"_s);
    ASSERT_TRUE(editor.page);
    EXPECT_EQ(formulaInputUtf8(editor.field()->ownerText()),
        formulaInputUtf8(u"IF(GTE(\u16A0, 70), 1, 0)"_s));
    // The document holds the object character where ownerText() reports the rune. Position 7
    // follows the seven characters of "IF(GTE(".
    EXPECT_EQ(editor.field()->document()->characterAt(7).unicode(), ChipTextField::objectCharacter);
    // The column's test value is 1, so GTE(1, 70) is false and IF gives its last argument, 0.
    EXPECT_EQ(formulaInputUtf8(editor.status()), "= 0");
    EXPECT_TRUE(editor.page->savable());
    EXPECT_EQ(editor.field()->objectName(), u"formula_input"_s);
    EXPECT_TRUE(editor.field()->hasFocus());
    test::tap(editor.page->scaffold()->saveButton());
    ASSERT_EQ(editor.saved->size(), 1u);
    // The saved text gains a leading "=" that the field does not show.
    EXPECT_EQ(formulaInputUtf8(editor.saved->front()), R"(=IF(GTE(COLUMN("DLQjOK"), 70), 1, 0))");
    EXPECT_TRUE(editor.outcome->done);
    // Saving deletes the page, so the pointer has gone null; use only saved and outcome from here
    // on.
    EXPECT_FALSE(editor.page);
}

TEST(FormulaInput, NewFormulaShowsTheHintAndSavesEquals)
{
    Editor editor { QString() };
    EXPECT_EQ(formulaInputUtf8(editor.status()), "tap column/var name to edit test value");
    test::tap(editor.page->scaffold()->saveButton());
    ASSERT_EQ(editor.saved->size(), 1u);
    EXPECT_EQ(formulaInputUtf8(editor.saved->front()), "=");
}

TEST(FormulaInput, FiveKeystrokesValidateOnce200msAfterTheLast)
{
    // Created before the editor so that the page's timers run on the manual clock from the start.
    test::ManualDebounce debounce;
    Editor editor { QString() };
    const int before = editor.page->validationCount();
    for (const QChar c : u"1+2*3"_s) {
        test::typeText(editor.field(), QString(c));
        // 150 ms is less than the 200 ms wait, so each key must restart it. A timer that was not
        // restarted would fire during the second round.
        debounce.timers->advance(150);
    }
    EXPECT_EQ(editor.page->validationCount(), before);
    EXPECT_EQ(formulaInputUtf8(editor.status()), "tap column/var name to edit test value");
    // The loop already moved 150 ms past the last key, so this makes 199, and the single
    // millisecond below reaches 200.
    debounce.timers->advance(49);
    EXPECT_EQ(editor.page->validationCount(), before);
    debounce.timers->advance(1);
    EXPECT_EQ(editor.page->validationCount(), before + 1);
    EXPECT_EQ(formulaInputUtf8(editor.status()), "= 7");
    debounce.timers->advance(1000);
    EXPECT_EQ(editor.page->validationCount(), before + 1);
}

TEST(FormulaInput, APageClosedWithAValidationPendingRunsNothing)
{
    test::ManualDebounce debounce;
    Editor editor(u"1"_s);
    test::typeText(editor.field(), u"+"_s);
    // Shows that a validation really is waiting; without this, the silence after closing would
    // prove nothing.
    EXPECT_TRUE(
        KeyedDebouncer::instance().isPending(QString::fromLatin1(FormulaInput::debounceTag)));
    test::tap(editor.page->scaffold()->cancelButton());
    settle();
    EXPECT_FALSE(editor.page);
    // Well past the 200 ms wait. A callback still registered would run now, against a page that no
    // longer exists.
    debounce.timers->advance(500);
    EXPECT_TRUE(editor.saved->empty());
    EXPECT_TRUE(editor.outcome->done);
}

TEST(FormulaInput, ErrorsDisableSaveAndShowInRed)
{
    test::ManualDebounce debounce;
    Editor editor(u"SUM(1) 2"_s);
    // No time was advanced, so the formula given at opening is validated without the debounce.
    EXPECT_EQ(formulaInputUtf8(editor.status()), "unexpected token");
    EXPECT_TRUE(editor.page->statusIsError());
    EXPECT_FALSE(editor.page->scaffold()->saveButton()->isEnabled());
    // Cells under the error carry the wavy line.
    const auto &cells = *editor.page->controller()->spans();
    // "SUM(1)" fills positions 0 to 5, the blank is 6 and the stray "2" is 7, where the error
    // starts.
    EXPECT_TRUE(cells[7].underlined);
    EXPECT_FALSE(cells[6].underlined);
    test::pressKey(editor.field(), Qt::Key_End);
    // Two deletions remove the "2" and the blank before it, leaving the valid "SUM(1)".
    test::pressKey(editor.field(), Qt::Key_Backspace);
    test::pressKey(editor.field(), Qt::Key_Backspace);
    debounce.timers->advance(200);
    EXPECT_EQ(formulaInputUtf8(editor.status()), "= 1");
    EXPECT_TRUE(editor.page->scaffold()->saveButton()->isEnabled());
}

TEST(FormulaInput, TappingASuggestionInsertsItAndKeepsTheFocus)
{
    test::ManualDebounce debounce;
    Editor editor { QString() };
    test::typeText(editor.field(), u"su"_s);
    const int row = editor.rowOf(u"SUM"_s);
    ASSERT_GE(row, 0);
    editor.tapRow(row);
    // The suggestion replaces the typed "su" instead of being added after it, and position 4 puts
    // the cursor between the brackets.
    EXPECT_EQ(formulaInputUtf8(editor.field()->ownerText()), "SUM()");
    EXPECT_EQ(editor.field()->textCursor().position(), 4);
    EXPECT_TRUE(editor.field()->hasFocus());
    // The cursor after "(" offers everything; a column picked there becomes a chip.
    editor.tapRow(editor.rowOf(u"score"_s));
    EXPECT_EQ(formulaInputUtf8(editor.field()->ownerText()), formulaInputUtf8(u"SUM(\u16A0)"_s));
    EXPECT_EQ(editor.field()->document()->characterAt(4).unicode(), ChipTextField::objectCharacter);
    debounce.timers->advance(200);
    // The picked column has the test value 1, so the sum is 1.
    EXPECT_EQ(formulaInputUtf8(editor.status()), "= 1");
    test::tap(editor.page->scaffold()->saveButton());
    EXPECT_EQ(formulaInputUtf8(editor.saved->front()), R"(=SUM(COLUMN("DLQjOK")))");
}

TEST(FormulaInput, TheListGroupsSuggestionsUnderThreeHeaders)
{
    Editor editor { QString() };
    test::typeText(editor.field(), u"day"_s);
    auto *model = editor.page->suggestionList()->model();
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row)
        rows << model->index(row, 0).data().toString();
    ASSERT_GE(rows.size(), 6);
    EXPECT_EQ(rows[0], u"columns"_s);
    EXPECT_EQ(rows[1], u"Birthday"_s);
    // "variables" is followed at once by "functions": a group without matches still keeps its
    // header.
    EXPECT_EQ(rows[2], u"variables"_s);
    EXPECT_EQ(rows[3], u"functions"_s);
    EXPECT_TRUE(rows.contains(u"TODAY"_s));
}

TEST(FormulaInput, TheHelpButtonOpensTheFunctionsHelp)
{
    Editor editor(u"SUM"_s);
    const int depth = editor.navigator->depth();
    // The second argument aims at the help button inside the row. A tap elsewhere in the row would
    // insert the function.
    editor.tapRow(editor.rowOf(u"SUM"_s), true);
    ASSERT_EQ(editor.navigator->depth(), depth + 1);
    auto *help = editor.navigator->topContent()->findChild<QLabel *>(u"formula_help_example"_s);
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->text().startsWith(u"Example input: "_s));
    EXPECT_EQ(formulaInputUtf8(editor.field()->ownerText()), "SUM"); // nothing was inserted
}

TEST(FormulaInput, TappingANumberChipEditsItsTestValueAndValidates)
{
    // The editor gets the same object, so values written by the sheet can be read here directly.
    auto testData = std::make_shared<TestValues>();
    Editor editor(uR"(COLUMN("DLQjOK") * 2)"_s, true, testData);
    EXPECT_EQ(formulaInputUtf8(editor.status()), "= 2");
    const int depth = editor.navigator->depth();
    editor.tapChip(0);
    ASSERT_EQ(editor.navigator->depth(), depth + 1);
    auto *input = editor.navigator->topContent()->findChild<QLineEdit *>(u"chip_number_input"_s);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->text(), u"1.0"_s);
    input->selectAll();
    // With the whole text selected, an accepted key would replace it, so the unchanged "1.0" shows
    // that the key was refused.
    test::typeText(input, u"-"_s); // refused by the filter
    EXPECT_EQ(input->text(), u"1.0"_s);
    test::pressKey(input, Qt::Key_Backspace);
    test::pressKey(input, Qt::Key_Backspace);
    test::pressKey(input, Qt::Key_Backspace);
    // "1.0" has three characters, so four deletions empty the field whether or not the selection
    // survived the refused key.
    test::pressKey(input, Qt::Key_Backspace);
    EXPECT_EQ(input->text(), QString());
    EXPECT_EQ(testData->value(u"DLQjOK"_s).toDouble(), 1.0); // a cleared field keeps it
    test::typeText(input, u"21"_s);
    // The value is stored while typing, before Update is pressed.
    EXPECT_EQ(testData->value(u"DLQjOK"_s).toDouble(), 21.0);
    auto *update = editor.navigator->topContent()->findChild<QPushButton *>(u"save_button"_s);
    ASSERT_NE(update, nullptr);
    EXPECT_EQ(update->text(), u"Update"_s);
    test::tap(update);
    EXPECT_EQ(editor.navigator->depth(), depth);
    // Update closes the sheet and the formula is evaluated again: 21 * 2 = 42.
    EXPECT_EQ(formulaInputUtf8(editor.status()), "= 42");
}

TEST(FormulaInput, F2AfterAChipOpensItsSheetFromTheKeyboard)
{
    Editor editor(uR"(VAR("x"))"_s);
    const int depth = editor.navigator->depth();
    // The cursor has to stand right after the chip, as F2 acts on the chip before it.
    test::pressKey(editor.field(), Qt::Key_End);
    test::pressKey(editor.field(), Qt::Key_F2);
    settle();
    ASSERT_EQ(editor.navigator->depth(), depth + 1);
    EXPECT_NE(
        editor.navigator->topContent()->findChild<QLineEdit *>(u"chip_text_input"_s), nullptr);
}

TEST(FormulaInput, AnUnknownChipIgnoresTaps)
{
    Editor editor(uR"(COLUMN("nope"))"_s);
    // An unknown column still parses: the status is a result, "= #ERROR", and not a syntax
    // message.
    ASSERT_TRUE(editor.status().startsWith(u"= #ERROR"_s)) << formulaInputUtf8(editor.status());
    const auto &cells = *editor.page->controller()->spans();
    ASSERT_EQ(cells.size(), 1u);
    // With no column behind the chip there is no test value to edit, so the tap below must not
    // open a sheet.
    EXPECT_EQ(cells[0].column, nullptr);
    const int depth = editor.navigator->depth();
    editor.tapChip(0);
    EXPECT_EQ(editor.navigator->depth(), depth);
}

// These characters stand for chips in the field's text and document. A typed one would look like a
// chip with no id behind it, so both are removed and the rest is kept.
TEST(FormulaInput, TypedRunesAreDropped)
{
    Editor editor { QString() };
    test::typeText(editor.field(), u"1\u16A0+\uFFFC2"_s);
    EXPECT_EQ(formulaInputUtf8(editor.field()->ownerText()), "1+2");
}

// Runes are local to one editor: U+16A0 is "nm" in the first and "bd" in the second. The paste
// must therefore go by id and hand out new runes, or "nm" would turn into "bd".
TEST(FormulaInput, AChipCopiedIntoAnotherEditorPastesAsTheSameId)
{
    Editor first(uR"(COLUMN("nm") + VAR("a1"))"_s);
    Editor second(uR"(COLUMN("bd"))"_s); // its U+16A0 is another id
    first.field()->selectAll();
    first.field()->copy();
    const QMimeData *clip = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(formulaInputUtf8(clip->text()), R"(COLUMN("nm") + VAR("a1"))");
    test::pressKey(second.field(), Qt::Key_End);
    second.field()->paste();
    // "bd" keeps U+16A0, while the pasted "nm" and "a1" get the next two runes.
    EXPECT_EQ(formulaInputUtf8(second.field()->ownerText()),
        formulaInputUtf8(u"\u16A0\u16A1 + \u16A2"_s));
    test::tap(second.page->scaffold()->saveButton());
    EXPECT_EQ(formulaInputUtf8(second.saved->front()), R"(=COLUMN("bd")COLUMN("nm") + VAR("a1"))");
    // A paste within one editor keeps its codes.
    first.field()->moveCursor(QTextCursor::End);
    first.field()->paste();
    EXPECT_EQ(formulaInputUtf8(first.field()->ownerText()),
        formulaInputUtf8(u"\u16A0 + \u16A1\u16A0 + \u16A1"_s));
}

// Plain text from outside goes through the same rule as typing, so the clipboard cannot bring in a
// chip without an id.
TEST(FormulaInput, APastedRuneIsDropped)
{
    Editor editor { QString() };
    QGuiApplication::clipboard()->setText(u"1\u16A0+\uFFFC2"_s);
    editor.field()->paste();
    EXPECT_EQ(formulaInputUtf8(editor.field()->ownerText()), "1+2");
}

// --- the chip's sheet ----------------------------------------------------------------------

struct ChipSheet {
    std::unique_ptr<Navigator> navigator = test::makeNavigator({ 420, 800 });
    TestValuesPtr testData = std::make_shared<TestValues>();
    int changes = 0;
    std::shared_ptr<test::Outcome> outcome;

    // A sheet still open completes from the event loop and calls back into this.
    ~ChipSheet()
    {
        navigator->popUntilFirst();
        settle();
    }

    void open(ColumnPtr column)
    {
        // The chip is a local and gone when open() returns, while the sheet stays open for the
        // test. The callback holds this, so the struct must not be moved or copied.
        FormulaInputChip chip(
            std::move(column), testData, [this] { ++changes; }, false);
        outcome = test::watch(chip.tap(navigator->topContent()));
        settle();
    }
};

TEST(FormulaInputChip, ATapOutsideCallsOnChangedOnceAndUpdateTwice)
{
    ChipSheet sheet;
    sheet.open(test::makeColumn(u"nm"_s, u"Name"_s, ColumnType::text));
    ASSERT_EQ(sheet.navigator->depth(), 2);
    // A point near the top edge, outside the sheet, which dismisses it.
    test::tapAt(sheet.navigator.get(), { 200, 20 });
    EXPECT_EQ(sheet.navigator->depth(), 1);
    EXPECT_EQ(sheet.changes, 1);
    EXPECT_TRUE(sheet.outcome->done);

    // The counter runs on across sheets, so it is reset to count the second one alone.
    sheet.changes = 0;
    sheet.open(test::makeColumn(u"nm"_s, u"Name"_s, ColumnType::text));
    auto *input = sheet.navigator->topContent()->findChild<QLineEdit *>(u"chip_text_input"_s);
    ASSERT_NE(input, nullptr);
    test::typeText(input, u"Ada"_s);
    EXPECT_EQ(sheet.testData->value(u"nm"_s).text(), u"Ada"_s);
    test::tap(sheet.navigator->topContent()->findChild<QPushButton *>(u"save_button"_s));
    // Three letters were typed but two calls are counted, so the callback does not run once per
    // key.
    EXPECT_EQ(sheet.changes, 2);
    EXPECT_EQ(sheet.navigator->findChild<QPushButton *>(u"cancel_button"_s), nullptr);
}

} // namespace
} // namespace plenwick
