/*
 * Drives the pipeline editor page through its own buttons and fields and checks what an action
 * leaves behind. The tests compare three records: the in-memory detail given to the page, the
 * pipeline read back through the service, and a counter raised by the opener's refresh callback.
 * The navigator's depth tells whether sheets have closed again. A test calls open() first, since
 * the page and the navigator do not exist before it. Single flows come first, then a table of
 * changes that runs one fixed set of checks per row, and at the end the flow that adds a stage.
 */
#include "pipeline/services/pipeline_service.h"
#include "support/recording_page_context.h"
#include "support/run_task.h"
#include "ui/editor/column_edit_sheet.h"
#include "ui/editor/date_format_seam.h"
#include "ui/editor/pipeline_edit.h"
#include "ui/editor/pipeline_input.h"
#include "ui/kit/adaptive_scaffold.h"
#include "ui/kit/list_tile.h"
#include "ui/kit/outlined_dropdown.h"
#include "ui/kit/outlined_text_field.h"
#include "ui/kit/tab_controller.h"
#include "ui/kit/theme.h"
#include "ui/run/run_flow_support.h"
#include "ui/ui_test_support.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::find;
using test::settle;

// An editor page over a stored pipeline with one column "track" and one variable, in a
// navigator of its own.
class EditorPage : public testing::Test {
protected:
    // Stores the pipeline before the page is built, then gives the page a detail made from the
    // same seed, so that stored() can find it again by id. The narrow layout gets a title and the
    // wide one does not. Without an opener options.refresh stays unset, which lets a test run the
    // page with nobody to notify.
    void open(bool wide, bool withOpener = true)
    {
        PipelineDetail seeded = test::runnablePipeline(u"Tracks"_s, { u"v1"_s });
        seeded.input.variables[0]->options = QStringList { u"x"_s };
        test::seedPipeline(shell, seeded);
        detail = std::make_shared<PipelineDetail>(seeded);
        navigator = test::makeNavigator(wide ? QSize(1200, 800) : QSize(420, 800));
        PipelineEditOptions options {
            .detail = detail,
            .servicePack = shell.servicePack.get(),
            .title = wide ? std::nullopt : std::optional<QString>(detail->name),
            .wide = wide,
        };
        if (withOpener)
            options.refresh = [this] { ++openerRefreshes; };
        edit = new PipelineEdit(options);
        navigator->push(edit);
        settle();
    }

    // Reads the pipeline back through the service, so a change that reached just the in-memory
    // detail does not pass. A function that returns a value cannot use ASSERT, so a missing
    // pipeline is recorded as a failure and an empty detail is returned.
    PipelineDetail stored()
    {
        RecordingPageContext context;
        const PipelineListing listing
            = runTask(shell.servicePack->pipelineService().listPipelines(context));
        for (const PipelineDetail &one : listing.pipelines) {
            if (one.id == detail->id)
                return one;
        }
        ADD_FAILURE() << "not stored";
        return {};
    }

    QWidget *top() const { return navigator->topContent(); }
    // Looked up afresh on the topmost content, because the top changes as sheets open and close.
    // The result is null when that content has no save button.
    QPushButton *saveButton() const { return find<QPushButton>(top(), u"save_button"_s); }
    void press(const QString &key) { test::pressKey(navigator.get(), key); }
    // Uses the column's id rather than its name, so the same key still finds the row after a
    // rename. The index must exist in the detail at the time of the call.
    QString rowId(int index) const { return u"input_row_"_s + detail->input.columns[index]->id; }

    // Members are destroyed in reverse order, so the navigator goes before the detail and the
    // shell. Keep the shell first: the page was given a raw pointer to its service pack.
    test::Shell shell;
    std::shared_ptr<PipelineDetail> detail;
    std::unique_ptr<Navigator> navigator;
    PipelineEdit *edit = nullptr;
    // The tests expect 0 after adding or loading columns and 1 after an edit, a delete or the
    // keep_unmapped switch.
    int openerRefreshes = 0;
};

TEST_F(EditorPage, AddColumnClearsFocusStoresAndRefreshesOnlyThePage)
{
    open(true);
    press(u"Add column"_s);
    ASSERT_TRUE(saveButton());
    EXPECT_FALSE(saveButton()->isEnabled());
    EXPECT_EQ(find<QLabel>(top(), u"edit_error"_s)->text(), u"Column name is empty."_s);
    test::typeInto(top(), u"edit_name_input"_s, u"track"_s);
    EXPECT_EQ(
        find<QLabel>(top(), u"edit_error"_s)->text(), u"A column named track already exists."_s);
    EXPECT_FALSE(saveButton()->isEnabled());
    auto *name = find<OutlinedTextField>(top(), u"edit_name_input"_s);
    // The field must hold the focus here, or the later check that no line edit is focused would
    // pass without proving that saving cleared it.
    name->lineEdit()->setFocus();
    test::typeInto(top(), u"edit_name_input"_s, u"total"_s);
    EXPECT_TRUE(saveButton()->isEnabled());
    press(u"save_button"_s);
    settle();
    // Depth 2 is the resting state with just the editor page open; going back from the page leaves
    // 1.
    EXPECT_EQ(navigator->depth(), 2) << "sheet and loader closed";
    EXPECT_FALSE(qobject_cast<QLineEdit *>(QApplication::focusWidget())) << "editing ended";
    ASSERT_EQ(detail->input.columns.size(), 2u);
    EXPECT_EQ(detail->input.columns[1]->name, u"total"_s);
    EXPECT_EQ(stored().input.columns.size(), 2u);
    EXPECT_EQ(openerRefreshes, 0);
    EXPECT_TRUE(find(edit, u"input_row_"_s + detail->input.columns[1]->id));
}

TEST_F(EditorPage, AddVariableWithOptions)
{
    open(true);
    press(u"Add variable"_s);
    test::typeInto(top(), u"edit_name_input"_s, u"country"_s);
    press(u"enable_var_select"_s);
    press(u"add_option"_s);
    test::typeInto(top(), u"option_input"_s, u"DE"_s);
    // The same key is pressed twice on purpose: the first press closes the option input, the
    // second saves the variable.
    press(u"save_button"_s);
    press(u"save_button"_s);
    ASSERT_EQ(detail->input.variables.size(), 2u);
    EXPECT_EQ(detail->input.variables[1]->options, QStringList { u"DE"_s });
    EXPECT_EQ(stored().input.variables[1]->options, QStringList { u"DE"_s });
}

TEST_F(EditorPage, TheNameFieldKeepsItsObjectFocusAndCursorWhileTyping)
{
    open(true);
    test::tap(find(edit, rowId(0)));
    auto *name = find<OutlinedTextField>(top(), u"edit_name_input"_s);
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), u"track"_s);
    // Its own name is no clash.
    EXPECT_TRUE(saveButton()->isEnabled());
    name->lineEdit()->setFocus();
    // With the cursor after "tr", inserting "a" gives "traack" and moves the cursor from 2 to 3.
    // Setting the whole text again would have put it at the end, at 6.
    name->lineEdit()->setCursorPosition(2);
    name->lineEdit()->insert(u"a"_s);
    settle();
    // Compares pointers: a sheet that rebuilt itself while the user types would hand out a new
    // field and lose focus and cursor.
    EXPECT_EQ(find<OutlinedTextField>(top(), u"edit_name_input"_s), name);
    EXPECT_EQ(name->text(), u"traack"_s);
    EXPECT_EQ(name->lineEdit()->cursorPosition(), 3);
    EXPECT_TRUE(name->lineEdit()->hasFocus());
    EXPECT_EQ(detail->input.columns[0]->name, u"track"_s) << "a copy until Save";
    press(u"save_button"_s);
    EXPECT_EQ(detail->input.columns[0]->name, u"traack"_s);
    EXPECT_EQ(stored().input.columns[0]->name, u"traack"_s);
    EXPECT_EQ(openerRefreshes, 1);
    EXPECT_EQ(find<ListTile>(edit, rowId(0))->title(), u"traack"_s);
}

TEST_F(EditorPage, TheNameFieldTakesFiftyCharacters)
{
    open(true);
    press(u"Add column"_s);
    auto *name = find<OutlinedTextField>(top(), u"edit_name_input"_s);
    name->lineEdit()->insert(QString(70, u'n'));
    EXPECT_EQ(name->text().size(), 50);
}

TEST_F(EditorPage, ADateColumnShowsUnknownThenTheSample)
{
    open(true);
    QString offeredFormat;
    // Stands in for the format dialog. A QCoro task starts running when it is called and this body
    // awaits nothing, so both callbacks have fired by the time the selector returns. The co_return
    // is what makes the lambda a coroutine.
    setDateFormatSelector([&offeredFormat](QWidget *, QString format, QString, bool,
                              DateFormatCallbacks callbacks) -> QCoro::Task<void> {
        offeredFormat = format;
        callbacks.onFormat(u"{::yyyy}-{::MM}-{::dd}"_s);
        callbacks.onLocale(u"en-US"_s);
        co_return;
    });
    press(u"Add column"_s);
    test::typeInto(top(), u"edit_name_input"_s, u"when"_s);
    auto *type = find<OutlinedDropdown>(top(), u"edit_type_input"_s);
    Q_EMIT type->chosen(u"date"_s);
    settle();
    auto *format = find<QPushButton>(top(), u"input_format"_s);
    ASSERT_TRUE(format);
    EXPECT_TRUE(format->isVisibleTo(top()));
    EXPECT_EQ(format->text(), u"Unknown"_s);
    EXPECT_TRUE(find(top(), u"date_note"_s)->isVisibleTo(top()));
    press(u"input_format"_s);
    // The new column has no format yet: its button said Unknown, while the selector is offered
    // "General" to start from. Afterwards the button shows a sample date in the chosen pattern.
    EXPECT_EQ(offeredFormat, u"General"_s);
    EXPECT_EQ(format->text(), u"1990-07-23"_s);
    press(u"save_button"_s);
    // The lambda refers to a local of this test, so the selector is cleared before that local goes
    // away.
    setDateFormatSelector({});
    ASSERT_EQ(detail->input.columns.size(), 2u);
    EXPECT_EQ(detail->input.columns[1]->format, u"{::yyyy}-{::MM}-{::dd}"_s);
    EXPECT_EQ(detail->input.columns[1]->locale, QString()) << "en-US is stored empty";
}

TEST_F(EditorPage, ACancelledVariableEditLeavesItsOptions)
{
    open(true);
    press(u"input_mode"_s);
    auto *segments = find(edit, u"input_mode"_s);
    ASSERT_TRUE(segments);
    segments->setProperty("currentIndex", 1);
    settle();
    const QString id = u"input_row_"_s + detail->input.variables[0]->id;
    ASSERT_TRUE(find(edit, id));
    test::tap(find(edit, id));
    press(u"add_option"_s);
    test::typeInto(top(), u"option_input"_s, u"y"_s);
    press(u"save_button"_s);
    // The draft has gained "y" and now loses its option at index 0. If the sheet shared its list
    // with the detail, these changes would show there after Cancel.
    press(u"delete_option_0"_s);
    press(u"cancel_button"_s);
    EXPECT_EQ(detail->input.variables[0]->options, QStringList { u"x"_s });
    EXPECT_EQ(openerRefreshes, 0);
}

TEST_F(EditorPage, DeleteAsksNothingAndRefreshesTheOpener)
{
    open(true);
    QWidget *row = find(edit, rowId(0));
    auto *remove = find<QToolButton>(row, u"delete_entry"_s);
    remove->click();
    settle();
    EXPECT_TRUE(detail->input.columns.empty());
    EXPECT_TRUE(stored().input.columns.empty());
    EXPECT_EQ(openerRefreshes, 1);
    EXPECT_EQ(navigator->depth(), 2);
}

TEST_F(EditorPage, KeepUnmappedIsStored)
{
    open(true);
    press(u"keep_unmapped"_s);
    EXPECT_TRUE(detail->input.keepUnmapped);
    EXPECT_TRUE(stored().input.keepUnmapped);
    EXPECT_EQ(openerRefreshes, 1);
    EXPECT_EQ(navigator->depth(), 2);
}

TEST_F(EditorPage, TheHelpSheetHoldsSixParagraphs)
{
    open(true);
    press(u"keep_unmapped_help"_s);
    auto *text = find<QLabel>(top(), u"keep_unmapped_help_text"_s);
    ASSERT_TRUE(text);
    // Six parts mean exactly five blank-line separators. The ending compared below includes its
    // trailing space.
    EXPECT_EQ(text->text().split(u"\n\n"_s).size(), 6);
    EXPECT_TRUE(text->text().endsWith(u"replace old ones entirely. "_s));
    EXPECT_FALSE(find(top(), u"save_button"_s));
}

TEST_F(EditorPage, EmptyTextsByLayout)
{
    open(false);
    // Empties the model directly instead of through the page, so refresh() has to run before the
    // page can show the empty text.
    detail->input.columns.clear();
    detail->input.variables.clear();
    edit->refresh();
    auto *empty = find<QLabel>(edit, u"input_empty"_s);
    EXPECT_TRUE(empty->isVisibleTo(edit));
    EXPECT_EQ(empty->text(), u"Tap + to add a new column/variable"_s);
}

TEST_F(EditorPage, ActionsFollowTheTabAndSwitchingClearsTheTestFile)
{
    open(true);
    EXPECT_TRUE(find(edit, u"Add column"_s));
    EXPECT_TRUE(find(edit, u"Load columns from file"_s));
    edit->scaffold()->tabController()->setIndex(1);
    settle();
    EXPECT_EQ(edit->tabIndex(), 1);
    EXPECT_TRUE(find(edit, u"Add stage"_s));
    EXPECT_FALSE(find(edit, u"Add column"_s));
    edit->setStageTrial(StageTrial { .fileName = u"tracks.csv"_s });
    EXPECT_TRUE(find(edit, u"test_file_banner"_s)->isVisibleTo(edit));
    EXPECT_EQ(edit->bannerStem(), u"tracks"_s);
    EXPECT_EQ(edit->bannerExtension(), u".csv"_s);
    // Leaving the stages tab drops the trial file. Coming back below finds the banner hidden,
    // though still present as a widget.
    edit->scaffold()->tabController()->setIndex(2);
    settle();
    EXPECT_FALSE(edit->hasTestFile());
    EXPECT_TRUE(find(edit, u"Add output"_s));
    edit->scaffold()->tabController()->setIndex(1);
    settle();
    EXPECT_FALSE(find(edit, u"test_file_banner"_s)->isVisibleTo(edit));
}

TEST_F(EditorPage, ALongTestFileNameIsCutBeforeItsExtension)
{
    open(true);
    edit->scaffold()->tabController()->setIndex(1);
    settle();
    // The name has 304 characters, 300 and the extension. The title is shortened with an ellipsis
    // before ".csv", while the accessible name keeps the full text.
    const QString name = QString(300, u'n') + u".csv"_s;
    edit->setStageTrial(StageTrial { .fileName = name });
    settle();
    auto *tile = find<ListTile>(find(edit, u"test_file_banner"_s), QString());
    ASSERT_TRUE(tile);
    EXPECT_TRUE(tile->title().endsWith(u"\u2026.csv"_s)) << tile->title().toStdString();
    EXPECT_LT(tile->title().size(), name.size());
    EXPECT_EQ(tile->accessibleName(), name);
}

TEST_F(EditorPage, NarrowPlusKeysByTabAndABackButton)
{
    open(false, false);
    // One button object serves the three tabs, and its object name changes with them. On the input
    // tab the name joins three actions with slashes, so a test has to press that whole string as
    // the key.
    QPushButton *plus = edit->scaffold()->floatingButton();
    ASSERT_TRUE(plus);
    EXPECT_EQ(plus->objectName(), u"Add column/Add variable/Load columns from file"_s);
    edit->scaffold()->tabController()->setIndex(1);
    settle();
    EXPECT_EQ(plus->objectName(), u"Add stage"_s);
    edit->scaffold()->tabController()->setIndex(2);
    settle();
    EXPECT_EQ(plus->objectName(), u"Add output"_s);
    press(u"back_button"_s);
    EXPECT_EQ(navigator->depth(), 1);
}

TEST_F(EditorPage, AddStageLogsEvenWhenCancelled)
{
    open(true);
    edit->scaffold()->tabController()->setIndex(1);
    settle();
    press(u"Add stage"_s);
    EXPECT_TRUE(shell.eventNames().contains(u"AddingStage"_s));
    EXPECT_FALSE(shell.eventNames().contains(u"StageAdded"_s));
}

TEST_F(EditorPage, TheStagesTitleTurnsRed)
{
    open(true);
    EXPECT_FALSE(edit->stagesInvalid());
    // The output refers to "nobody", a name this test defines nowhere else, and that makes the
    // outputs invalid. The detail is changed directly, so refresh() must run before the title
    // colour of tab 2 is read.
    ExportConfig broken(mainTableName, u"csv"_s);
    broken.configs.push_back({ u"nobody"_s });
    detail->exports.push_back(broken);
    edit->refresh();
    EXPECT_TRUE(edit->outputsInvalid());
    EXPECT_EQ(edit->scaffold()->tabTitleColor(2), QColor::fromRgba(currentColorScheme().error));
}

TEST_F(EditorPage, LoadColumnsKeepsTheIdOfASameNamedColumn)
{
    open(true);
    const QString trackId = detail->input.columns[0]->id;
    shell.picker->scriptFile(u"tracks.csv"_s, "track,year\nA,1990\nB,1991\n");
    press(u"Load columns from file"_s);
    press(u"run_local"_s);
    // Reading the file is asynchronous, so the test waits for the sheet instead of expecting it
    // right after the press.
    ASSERT_TRUE(test::waitUntil([&] { return find(top(), u"load_columns_sheet"_s) != nullptr; }));
    EXPECT_FALSE(find(top(), u"select_sheet"_s)) << "no sheet choice for a CSV";
    press(u"save_button"_s);
    ASSERT_TRUE(test::waitUntil([&] { return detail->input.columns.size() == 2; }));
    EXPECT_EQ(detail->input.columns[0]->id, trackId);
    EXPECT_EQ(detail->input.columns[1]->name, u"year"_s);
    settle();
    EXPECT_EQ(stored().input.columns.size(), 2u);
    EXPECT_EQ(openerRefreshes, 0);
}

TEST_F(EditorPage, LoadColumnsCancelledChangesNothing)
{
    open(true);
    shell.picker->scriptFile(u"tracks.csv"_s, "a,b\n1,2\n");
    press(u"Load columns from file"_s);
    press(u"run_local"_s);
    ASSERT_TRUE(test::waitUntil([&] { return find(top(), u"load_columns_sheet"_s) != nullptr; }));
    press(u"cancel_button"_s);
    EXPECT_EQ(detail->input.columns.size(), 1u);
    EXPECT_EQ(detail->input.columns[0]->name, u"track"_s);
}

TEST_F(EditorPage, SkippingEveryRowShowsTheFailureAndKeepsTheColumns)
{
    open(true);
    shell.picker->scriptFile(u"tracks.csv"_s, "a,b\n1,2\n");
    press(u"Load columns from file"_s);
    press(u"run_local"_s);
    ASSERT_TRUE(test::waitUntil([&] { return find(top(), u"load_columns_sheet"_s) != nullptr; }));
    // The file has two lines, header included, so skipping 5 leaves nothing to take columns from.
    test::typeInto(top(), u"skip_rows"_s, u"5"_s);
    press(u"save_button"_s);
    ASSERT_TRUE(test::waitUntil([&] { return find(top(), u"error_message"_s) != nullptr; }))
        << top()->objectName().toStdString();
    EXPECT_EQ(
        find<QLabel>(top(), u"error_message"_s)->text(), u"no rows left after the skipped rows"_s);
    EXPECT_EQ(detail->input.columns.size(), 1u);
}

// Declared early to break a cycle: the table row takes an EditorChanges in its function, and
// EditorChanges derives from a template over the table row.
class EditorChanges;

// One row of the editor's change table: what the user does, and how the flow goes.
struct ChangeCase {
    // Also becomes part of the test's name, so it has to be unique and made of letters, digits and
    // underscores.
    const char *name;
    std::function<void(EditorChanges &)> act;
    bool focusCleared; // the sheet's field loses the focus before the store
    bool loader; // a loader was shown (and closed again)
    int openerRefreshes;
    std::function<bool(const PipelineDetail &stored)> storedHolds;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of its raw
// bytes.
void PrintTo(const ChangeCase &c, std::ostream *os)
{
    *os << c.name;
}

// The parameter interface is added separately because EditorPage is already a Test. The public
// forwards are needed because the table's lambdas and saveNamed are not members and cannot reach
// the fixture's protected ones.
class EditorChanges : public EditorPage, public testing::WithParamInterface<ChangeCase> {
public:
    void press(const QString &key) { EditorPage::press(key); }
    void type(const QString &field, const QString &text) { test::typeInto(top(), field, text); }
    void showVariables()
    {
        find(edit, u"input_mode"_s)->setProperty("currentIndex", 1);
        settle();
    }
    PipelineEdit *page() const { return edit; }
    std::shared_ptr<PipelineDetail> pipeline() const { return detail; }
    test::Shell &services() { return shell; }
    QWidget *topContent() const { return top(); }
    // Whether a loader came up since the flow's store began.
    bool loaderSeen = false;
};

TEST_P(EditorChanges, FocusLoaderStoreAndRefresh)
{
    open(true);
    // The loader is closed again by the time the checks run, so its arrival is caught from the
    // route signal. With the page as context object the connection ends together with the page.
    QObject::connect(navigator.get(), &Navigator::routesChanged, edit, [this] {
        if (navigator->topContent() && navigator->topContent()->objectName() == u"loader_dialog"_s)
            loaderSeen = true;
    });
    GetParam().act(*this);
    ASSERT_TRUE(test::waitUntil([&] { return navigator->depth() == 2; }))
        << "sheets and loader closed";
    settle();
    EXPECT_EQ(loaderSeen, GetParam().loader);
    // A row with focusCleared false skips this check; it does not claim that the focus stayed.
    if (GetParam().focusCleared) {
        EXPECT_FALSE(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
    }
    EXPECT_EQ(openerRefreshes, GetParam().openerRefreshes);
    EXPECT_TRUE(GetParam().storedHolds(stored()));
}

// Types `name` into a focused name field and saves the sheet.
void saveNamed(EditorChanges &t, const QString &name)
{
    auto *field = find<OutlinedTextField>(t.topContent(), u"edit_name_input"_s);
    field->lineEdit()->setFocus();
    t.type(u"edit_name_input"_s, name);
    t.press(u"save_button"_s);
}

// Adding leaves the opener's counter at 0, while edits, deletes and the switch raise it to 1.
// Loading columns is the one row that expects no loader. The last argument turns a row's name into
// the test's suffix, as in Editor/EditorChanges.FocusLoaderStoreAndRefresh/add_column.
INSTANTIATE_TEST_SUITE_P(Editor, EditorChanges,
    testing::Values(ChangeCase { "add_column",
                        [](EditorChanges &t) {
                            t.press(u"Add column"_s);
                            saveNamed(t, u"total"_s);
                        },
                        true, true, 0,
                        [](const PipelineDetail &d) {
                            return d.input.columns.size() == 2
                                && d.input.columns[1]->name == u"total"_s;
                        } },
        ChangeCase { "add_variable",
            [](EditorChanges &t) {
                t.press(u"Add variable"_s);
                saveNamed(t, u"limit"_s);
            },
            true, true, 0, [](const PipelineDetail &d) { return d.input.variables.size() == 2; } },
        ChangeCase { "edit_column",
            [](EditorChanges &t) {
                // The id is looked up when the row runs, because the table is built before a
                // pipeline exists.
                test::tap(find(t.page(), u"input_row_"_s + t.pipeline()->input.columns[0]->id));
                settle();
                saveNamed(t, u"title"_s);
            },
            false, true, 1,
            [](const PipelineDetail &d) { return d.input.columns[0]->name == u"title"_s; } },
        ChangeCase { "delete_column",
            [](EditorChanges &t) {
                QWidget *row = find(t.page(), u"input_row_"_s + t.pipeline()->input.columns[0]->id);
                find<QToolButton>(row, u"delete_entry"_s)->click();
            },
            false, true, 1, [](const PipelineDetail &d) { return d.input.columns.empty(); } },
        ChangeCase { "edit_variable",
            [](EditorChanges &t) {
                t.showVariables();
                test::tap(find(t.page(), u"input_row_"_s + t.pipeline()->input.variables[0]->id));
                settle();
                saveNamed(t, u"country"_s);
            },
            false, true, 1,
            [](const PipelineDetail &d) {
                return d.input.variables[0]->name == u"country"_s
                    && d.input.variables[0]->options == QStringList { u"x"_s };
            } },
        ChangeCase { "delete_variable",
            [](EditorChanges &t) {
                t.showVariables();
                QWidget *row
                    = find(t.page(), u"input_row_"_s + t.pipeline()->input.variables[0]->id);
                find<QToolButton>(row, u"delete_entry"_s)->click();
            },
            false, true, 1, [](const PipelineDetail &d) { return d.input.variables.empty(); } },
        ChangeCase { "keep_unmapped", [](EditorChanges &t) { t.press(u"keep_unmapped"_s); }, false,
            true, 1, [](const PipelineDetail &d) { return d.input.keepUnmapped; } },
        ChangeCase { "load_columns",
            [](EditorChanges &t) {
                // The file lacks "track", so the loaded "year" takes its place and one column is
                // left.
                t.services().picker->scriptFile(u"tracks.csv"_s, "year\n1990\n");
                t.press(u"Load columns from file"_s);
                t.press(u"run_local"_s);
                ASSERT_TRUE(test::waitUntil(
                    [&] { return find(t.topContent(), u"load_columns_sheet"_s) != nullptr; }));
                // The picker's loader read the file; the store comes after "Done".
                t.loaderSeen = false;
                t.press(u"save_button"_s);
            },
            false, false, 0,
            [](const PipelineDetail &d) {
                return d.input.columns.size() == 1 && d.input.columns[0]->name == u"year"_s;
            } }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace plenwick

namespace plenwick {
namespace {

class EditorAddStage : public EditorPage {};

// Goes through the stage form twice, first cancelled and then saved, and counts the events across
// both passes: two for starting, one stage stored.
TEST_F(EditorAddStage, LogsAddingAlsoWhenCancelledAndStoresASavedStage)
{
    open(true);
    find<QTabBar>(edit, u"tab_bar"_s)->setCurrentIndex(1);
    settle();
    ASSERT_EQ(edit->tabIndex(), 1);
    press(u"Add stage"_s);
    ASSERT_TRUE(find(navigator.get(), u"stage_config"_s));
    press(u"cancel_button"_s);
    EXPECT_EQ(shell.eventNames().count(u"AddingStage"_s), 1);
    EXPECT_FALSE(shell.eventNames().contains(u"StageAdded"_s));
    EXPECT_TRUE(detail->stages.empty());

    press(u"Add stage"_s);
    press(u"select_stage_type"_s);
    press(u"stage_type_group"_s);
    press(u"save_button"_s);
    settle();
    EXPECT_EQ(shell.eventNames().count(u"AddingStage"_s), 2);
    QVariantMap added;
    // Keeps the parameters of the last StageAdded event. If there is none, the map stays empty and
    // the type check below fails.
    for (const auto &event : shell.analytics->events()) {
        if (event.name == u"StageAdded"_s)
            added = event.parameters;
    }
    EXPECT_EQ(added.value(u"type"_s).toString(), u"StageType.group"_s);
    ASSERT_EQ(detail->stages.size(), 1u);
    EXPECT_EQ(detail->stages[0].name, u"Group"_s);
    ASSERT_EQ(stored().stages.size(), 1u);
    EXPECT_EQ(stored().stages[0].type, StageType::group);
    EXPECT_EQ(openerRefreshes, 0);
    EXPECT_TRUE(detail->stages[0].ctx) << "the page re-derived its chain";
    EXPECT_EQ(navigator->depth(), 2) << "page and loader closed";
}

} // namespace
} // namespace plenwick
