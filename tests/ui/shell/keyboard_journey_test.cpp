#include "ui/editor/pipeline_edit.h"
#include "ui/kit/navigator.h"
#include "ui/kit/outlined_text_field.h"
#include "ui/run/run_dialog.h"
#include "ui/run/run_flow_support.h"
#include "ui/shell/shell_fixture.h"
#include "ui/ui_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <iostream>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::find;
using test::settle;

// Keys go where a keyboard sends them: to the widget that has the focus.
QWidget *focused()
{
    return QApplication::focusWidget();
}

void key(Qt::Key pressed)
{
    ASSERT_TRUE(focused()) << "nothing has the keyboard";
    QTest::keyClick(focused(), pressed);
    settle();
}

void type(const QString &text)
{
    ASSERT_TRUE(focused()) << "nothing has the keyboard";
    QTest::keyClicks(focused(), text);
    settle();
}

// Tab until the keyboard is on the control called name; false when Tab never gets there.
bool tabTo(const QString &name)
{
    for (int presses = 0; presses < 60; ++presses) {
        if (focused() && focused()->objectName() == name)
            return true;
        if (!focused())
            return false;
        QTest::keyClick(focused(), Qt::Key_Tab);
        settle();
    }
    return false;
}

// The text field called name (a kit field or its editor) has the keyboard.
bool typingInto(const QString &name)
{
    QWidget *at = focused();
    for (; at; at = at->parentWidget()) {
        if (at->objectName() == name)
            return true;
    }
    return false;
}

PipelineEdit *editorOf(Plenwick &root)
{
    return qobject_cast<PipelineEdit *>(root.navigator()->topContent());
}

// The narrow editor's tab called title, chosen with the arrow keys on its tab bar.
void showTab(const QString &title)
{
    ASSERT_TRUE(tabTo(u"tab_bar"_s));
    auto *bar = qobject_cast<QTabBar *>(focused());
    ASSERT_TRUE(bar);
    for (int presses = 0; presses < bar->count() && bar->tabText(bar->currentIndex()) != title;
         ++presses)
        key(Qt::Key_Right);
    ASSERT_EQ(bar->tabText(bar->currentIndex()), title);
}

class KeyboardJourney : public testing::Test {
protected:
    void SetUp() override
    {
        root = shell.showRoot({ 420, 800 });
        ASSERT_TRUE(test::activateWithListLoaded(*root));
    }

    // From the empty list: Tab to "Create a New Pipeline", Space, the name, Enter.
    void createPipeline(const QString &name)
    {
        ASSERT_TRUE(tabTo(u"add_pipeline_l"_s));
        key(Qt::Key_Space);
        ASSERT_EQ(test::topName(*root), u"adaptive_sheet"_s);
        ASSERT_TRUE(typingInto(u"pipeline_name_input"_s)) << "the sheet opens in its first field";
        type(name);
        key(Qt::Key_Return);
        ASSERT_TRUE(test::waitUntil([&] { return editorOf(*root) != nullptr; }));
    }

    // The Input tab's "+" and, on its sheet, "Add column": the column sheet, its name typed.
    void openColumnSheet(const QString &name)
    {
        ASSERT_TRUE(tabTo(u"Add column/Add variable/Load columns from file"_s));
        key(Qt::Key_Space);
        ASSERT_EQ(test::topName(*root), u"action_sheet"_s);
        ASSERT_TRUE(tabTo(u"Add column"_s));
        key(Qt::Key_Space);
        ASSERT_TRUE(find(root->navigator()->topContent(), u"column_edit_sheet"_s));
        ASSERT_TRUE(typingInto(u"edit_name_input"_s)) << "the sheet opens in its first field";
        type(name);
    }

    test::Shell shell;
    std::unique_ptr<Plenwick> root;
};

TEST_F(KeyboardJourney, CreateAPipelineAddAColumnAndAnOutput)
{
    createPipeline(u"Orders"_s);
    PipelineEdit *edit = editorOf(*root);
    EXPECT_EQ(edit->detail()->name, u"Orders"_s);

    openColumnSheet(u"customer"_s);
    key(Qt::Key_Return);
    ASSERT_EQ(editorOf(*root), edit) << "Enter saved and closed the sheet";
    ASSERT_EQ(edit->detail()->input.columns.size(), 1u);
    EXPECT_EQ(edit->detail()->input.columns[0]->name, u"customer"_s);

    showTab(u"Output"_s);
    ASSERT_TRUE(tabTo(u"Add output"_s));
    key(Qt::Key_Space);
    ASSERT_TRUE(typingInto(u"file_name_input"_s)) << "the page opens in its first field";
    type(u"orders"_s);
    key(Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return editorOf(*root) == edit; }));
    ASSERT_EQ(edit->detail()->exports.size(), 1u);
    EXPECT_EQ(edit->detail()->exports[0].fileName, u"orders"_s);

    // The store holds what the keyboard made.
    const PipelineDetail stored = test::storedPipeline(shell, edit->detail()->id);
    EXPECT_EQ(stored.name, u"Orders"_s);
    ASSERT_EQ(stored.input.columns.size(), 1u);
    EXPECT_EQ(stored.input.columns[0]->name, u"customer"_s);
    ASSERT_EQ(stored.exports.size(), 1u);
    EXPECT_EQ(stored.exports[0].fileName, u"orders"_s);
}

TEST_F(KeyboardJourney, EscapeCancelsTheSheetAndThePage)
{
    createPipeline(u"Orders"_s);
    PipelineEdit *edit = editorOf(*root);
    const QWidget *plus = nullptr;

    openColumnSheet(u"customer"_s);
    key(Qt::Key_Escape);
    ASSERT_EQ(editorOf(*root), edit);
    EXPECT_TRUE(edit->detail()->input.columns.empty());
    plus = find(edit, u"Add column/Add variable/Load columns from file"_s);
    EXPECT_EQ(focused(), plus) << "the keyboard is back where it was";

    showTab(u"Output"_s);
    ASSERT_TRUE(tabTo(u"Add output"_s));
    key(Qt::Key_Space);
    ASSERT_TRUE(typingInto(u"file_name_input"_s));
    type(u"orders"_s);
    key(Qt::Key_Escape);
    ASSERT_EQ(editorOf(*root), edit);
    EXPECT_TRUE(edit->detail()->exports.empty());
}

TEST_F(KeyboardJourney, EnterInAMultiLineFieldMakesANewLine)
{
    ASSERT_TRUE(tabTo(u"add_pipeline_l"_s));
    key(Qt::Key_Space);
    type(u"Orders"_s);
    key(Qt::Key_Tab);
    ASSERT_TRUE(typingInto(u"pipeline_desc_input"_s));
    type(u"first"_s);
    key(Qt::Key_Return);
    type(u"second"_s);
    ASSERT_EQ(test::topName(*root), u"adaptive_sheet"_s) << "the sheet stays open";
    auto *description = find<OutlinedTextField>(root.get(), u"pipeline_desc_input"_s);
    EXPECT_EQ(description->text(), u"first\nsecond"_s);
    key(Qt::Key_Escape);
    EXPECT_EQ(root->navigator()->depth(), 1);
}

// The keyboard is on the topmost route: what it types cannot reach a page below.
bool focusInTopRoute(Plenwick &root)
{
    QWidget *top = root.navigator()->topContent();
    QWidget *at = focused();
    return top && at && (at == top || top->isAncestorOf(at));
}

// Where the keyboard is, for a failure's message.
std::string focusName()
{
    QWidget *at = focused();
    if (!at)
        return "nothing";
    return (
        at->objectName() + u" ("_s + QString::fromLatin1(at->metaObject()->className()) + u")"_s)
        .toStdString();
}

// One text column and one CSV output of it.
PipelineDetail ordersPipeline()
{
    const QString document = uR"({"name": "Orders", "description": "Monthly orders",
        "input": {"columns": [%1], "variables": []}, "stages": [],
        "exports": [{"table": "__MAIN_TABLE__", "format": "csv", "fileName": "orders",
            "fileNameFormula": false, "sheetName": "", "sheetNameFormula": false,
            "configs": [{"columnId": "trk", "exported": true, "format": null, "locale": null,
                "maxDecimalPlaces": null}]}]})"_s.arg(QString::fromStdString(
        TableColumn(u"track"_s, ColumnType::text, u"trk"_s).toJson().dump()));
    PipelineDetail detail = PipelineDetail::fromJsonText(document.toStdString());
    detail.id = u"orders1"_s;
    return detail;
}

// The two layouts: the narrow one opens a tile's actions on a sheet, the wide one has them
// on the tile and its editor beside the list.
struct Layout {
    const char *name;
    QSize size;
    bool wide;
};

std::ostream &operator<<(std::ostream &out, const Layout &layout)
{
    return out << layout.name;
}

class KeyboardRunJourney : public testing::TestWithParam<Layout> {
protected:
    void SetUp() override
    {
        test::seedPipeline(shell, ordersPipeline());
        root = shell.showRoot(GetParam().size);
        ASSERT_TRUE(test::activateWithListLoaded(*root));
        settle();
        // A window that has nothing focused yet gives Tab to its first control.
        if (!focused())
            QTest::keyClick(root.get(), Qt::Key_Tab);
    }

    QString tileName() const { return GetParam().wide ? u"wide_tile_orders1"_s : u"orders1"_s; }

    // Tab to the control called name on the top route, Space on it.
    void pressByKeyboard(const QString &name)
    {
        ASSERT_TRUE(tabTo(name)) << "Tab never reaches " << name.toStdString() << "; stuck on "
                                 << focusName();
        EXPECT_TRUE(focusInTopRoute(*root)) << name.toStdString() << " is under the top route";
        key(Qt::Key_Space);
    }

    // The list's tile, reached by Tab; in the narrow layout its actions sheet opens.
    void openTile()
    {
        ASSERT_TRUE(tabTo(tileName())) << "Tab never reaches the tile; stuck on " << focusName();
        EXPECT_TRUE(focusInTopRoute(*root));
        key(Qt::Key_Space);
        if (GetParam().wide)
            return;
        ASSERT_EQ(test::topName(*root), u"pipeline_actions"_s);
    }

    // The sound expectation after each step: the keyboard is on the route just opened. A
    // step marked `awaitsFocusFix` is one where the focus still falls out of the dialog (onto
    // its route's frame, when the pressed button hides) until the dialogs keep it; there the
    // lapse is only noted, and the journey goes on with Tab. Once the focus stays, the mark
    // goes and the step is held to it like the others.
    void expectFocusOnTop(const char *step)
    {
        settle();
        EXPECT_TRUE(focusInTopRoute(*root)) << step << ": the keyboard is on " << focusName()
                                            << ", not on " << test::topName(*root).toStdString();
        // Should it have fallen out of the route, Tab brings it back onto it.
        for (int presses = 0; presses < 60 && !focusInTopRoute(*root) && focused(); ++presses)
            key(Qt::Key_Tab);
    }

    test::Shell shell;
    std::unique_ptr<Plenwick> root;
};

TEST_P(KeyboardRunJourney, OpenAPipelinesActionsRunItToItsSavedOutputsAndOpenItsEditor)
{
    QTemporaryDir saved;
    ASSERT_TRUE(saved.isValid());
    shell.picker->scriptFile(u"orders.csv"_s, "track\nFirst\nSecond\n");
    shell.picker->folders = { saved.path() };

    // Run: from the sheet's entry narrow, from the tile's own button wide.
    openTile();
    expectFocusOnTop("actions");
    pressByKeyboard(u"run_button"_s);
    ASSERT_TRUE(test::waitUntil([&] { return test::openDialog(*root, u"run_picker"_s); }))
        << "top " << test::topName(*root).toStdString() << ", keyboard on " << focusName();
    expectFocusOnTop("run picker");
    pressByKeyboard(u"run_local"_s);
    ASSERT_TRUE(test::waitUntil([&] { return test::topName(*root) == u"file_loader"_s; }))
        << test::errorText(*root).toStdString();
    expectFocusOnTop("file loader");
    pressByKeyboard(u"save_button"_s);
    ASSERT_TRUE(test::waitUntil([&] { return test::topName(*root) == u"column_matcher"_s; }));
    expectFocusOnTop("column matcher");
    pressByKeyboard(u"save_button"_s);
    ASSERT_TRUE(test::waitUntil([&] { return test::topName(*root) == u"run_dialog"_s; }))
        << test::errorText(*root).toStdString();
    auto *dialog = qobject_cast<RunWidget *>(root->navigator()->topContent());
    ASSERT_TRUE(dialog);
    expectFocusOnTop("run dialog");
    pressByKeyboard(u"run_start"_s);
    ASSERT_TRUE(test::waitUntil([&] { return dialog->runState() == RunState::Phase::finished; }))
        << test::errorText(*root).toStdString();
    expectFocusOnTop("run finished");
    pressByKeyboard(u"run_next"_s);
    expectFocusOnTop("outputs");
    pressByKeyboard(u"run_save_all"_s);
    ASSERT_TRUE(
        test::waitUntil([&] { return shell.picker->folderCalls == 1 && !test::hasLoader(*root); }));
    settle();
    EXPECT_EQ(test::errorText(*root), QString());
    QFile output(QDir(saved.path()).filePath(u"orders.csv"_s));
    ASSERT_TRUE(output.open(QIODevice::ReadOnly)) << "the output is saved";
    EXPECT_EQ(output.readAll(), "track\r\nFirst\r\nSecond\r\n");
    expectFocusOnTop("saved");
    pressByKeyboard(u"run_done"_s);
    ASSERT_TRUE(test::waitUntil([&] { return root->navigator()->depth() == 1; }));
    expectFocusOnTop("back on the list");

    // The editor: from the sheet's entry narrow; wide, the tile shows it beside the list.
    openTile();
    if (!GetParam().wide) {
        pressByKeyboard(u"edit_button"_s);
        ASSERT_TRUE(test::waitUntil([&] { return editorOf(*root) != nullptr; }));
        EXPECT_EQ(editorOf(*root)->detail()->id, u"orders1"_s);
        expectFocusOnTop("editor");
        return;
    }
    auto *editor = root->findChild<PipelineEdit *>();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->detail()->id, u"orders1"_s);
    for (int presses = 0; presses < 30 && !editor->isAncestorOf(focused()); ++presses)
        key(Qt::Key_Tab);
    EXPECT_TRUE(editor->isAncestorOf(focused())) << "Tab goes on into the editor";
    EXPECT_TRUE(focusInTopRoute(*root));
}

// The stops of one round of Tab from the control that has the keyboard, by objectName
// (the class for a nameless one), until the keyboard is back.
QStringList tabRound()
{
    QStringList stops;
    QWidget *start = focused();
    for (int presses = 0; presses < 40 && focused(); ++presses) {
        QWidget *at = focused();
        stops << (at->objectName().isEmpty() ? QString::fromLatin1(at->metaObject()->className())
                                             : at->objectName());
        QTest::keyClick(at, Qt::Key_Tab);
        settle();
        if (focused() == start)
            break;
    }
    return stops;
}

TEST_P(KeyboardRunJourney, TabVisitsTheTilesInReadingOrderAndTheArrowsWalkThem)
{
    PipelineDetail second = ordersPipeline();
    second.id = u"orders2"_s;
    second.name = u"Returns"_s;
    test::seedPipeline(shell, second);
    test::listOf(*root)->refresh();
    ASSERT_TRUE(test::waitUntil([&] { return !test::listOf(*root)->isLoading(); }));
    settle();
    ASSERT_TRUE(tabTo(u"settings_button"_s)) << "stuck on " << focusName();
    const QStringList stops = tabRound();
    const QString first = GetParam().wide ? u"wide_tile_orders1"_s : u"orders1"_s;
    const QString next = GetParam().wide ? u"wide_tile_orders2"_s : u"orders2"_s;
    // The list keeps the store's order; either pipeline may come first.
    const qsizetype one = stops.indexOf(first);
    const qsizetype two = stops.indexOf(next);
    ASSERT_GE(one, 0) << stops.join(u", "_s).toStdString();
    ASSERT_GE(two, 0) << stops.join(u", "_s).toStdString();
    for (const QString &stop : stops) {
        EXPECT_NE(stop, u"QScrollArea"_s)
            << "a nameless stop: " << stops.join(u", "_s).toStdString();
    }
    if (!GetParam().wide) {
        // The app bar's button, the tiles as listed, then the floating button over the end.
        EXPECT_EQ(stops.mid(0, 1), QStringList { u"settings_button"_s });
        EXPECT_EQ(std::abs(one - two), 1) << stops.join(u", "_s).toStdString();
        EXPECT_EQ(stops.indexOf(u"add_pipeline"_s), std::max(one, two) + 1)
            << stops.join(u", "_s).toStdString();
    }
    // Down from the upper tile reaches the lower one, Up comes back.
    const QString upper = one < two ? first : next;
    const QString lower = one < two ? next : first;
    ASSERT_TRUE(tabTo(upper));
    key(Qt::Key_Down);
    EXPECT_EQ(focused()->objectName(), lower);
    key(Qt::Key_Up);
    EXPECT_EQ(focused()->objectName(), upper);
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, KeyboardRunJourney,
    testing::Values(
        Layout { "Narrow", { 420, 800 }, false }, Layout { "Wide", { 1300, 800 }, true }),
    [](const testing::TestParamInfo<Layout> &info) { return info.param.name; });

} // namespace
} // namespace plenwick
