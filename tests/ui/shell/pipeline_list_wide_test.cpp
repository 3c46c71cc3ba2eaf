/*
 * Drives the wide pipeline list through a real root widget: tiles in a pane beside one editor, or
 * a landing with start buttons when there is no pipeline. A typical test seeds pipelines into a
 * shell, shows the root at a wide size, waits for loading to end, then finds widgets by object
 * name and clicks, types or presses keys. Checks read the widgets, the navigator's depth, the
 * logged event names and, after a rename, the stored data. Several tests keep pointers from before
 * an action and compare them afterwards, which tells an update in place from a rebuild.
 */
#include "pipeline/services/pipeline_service.h"
#include "support/recording_page_context.h"
#include "support/run_task.h"
#include "ui/editor/editor_test_support.h"
#include "ui/editor/pipeline_edit.h"
#include "ui/kit/adaptive_scaffold.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/outlined_text_field.h"
#include "ui/kit/tab_controller.h"
#include "ui/run/run_flow_support.h"
#include "ui/shell/pipeline_list_wide.h"
#include "ui/ui_test_support.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::find;
using test::settle;

// At this size the root shows the wide layout; the narrow cases near the end use a width of 420
// instead.
const QSize wideSize(1300, 800);

// Searches again at each call, so a test that must notice a rebuild compares the result with a
// pointer it kept from before the action.
PipelineListWide *wideOf(Plenwick &root)
{
    return find<PipelineListWide>(&root, u"pipeline_list_wide"_s);
}

// A wide root over the given pipelines, settled on its list.
std::unique_ptr<Plenwick> wideRoot(test::Shell &shell, const std::vector<PipelineDetail> &seed)
{
    // Seeding comes before showRoot so that the first load already finds the pipelines.
    for (const PipelineDetail &detail : seed)
        test::seedPipeline(shell, detail);
    auto root = shell.showRoot(wideSize);
    PipelineList *list = test::listOf(*root);
    // Loading finishes asynchronously. EXPECT is used because ASSERT macros return without a value
    // and so cannot be used in a function that returns the root.
    EXPECT_TRUE(test::waitUntil([&] { return !list->isLoading(); }));
    settle();
    return root;
}

// Looks inside the tile first, because keys such as "run_button" repeat from tile to tile and a
// search from the root could find another pipeline's button. Gives null when there is no tile for
// the id.
QToolButton *tileButton(Plenwick &root, const QString &id, const QString &key)
{
    QWidget *tile = find(&root, u"wide_tile_"_s + id);
    return tile ? find<QToolButton>(tile, key) : nullptr;
}

TEST(PipelineListWide, WithNoPipelinesTheRightPaneOffersFourStarts)
{
    test::Shell shell;
    auto root = wideRoot(shell, {});
    PipelineListWide *wide = wideOf(*root);
    ASSERT_TRUE(wide);
    // The pane and the landing stand in for each other: with an empty list the landing must be
    // there and the pane must not.
    EXPECT_FALSE(find(wide, u"pipeline_pane"_s));
    QWidget *landing = find(wide, u"wide_landing"_s);
    ASSERT_TRUE(landing);
    EXPECT_TRUE(find(landing, u"add_pipeline"_s));
    test::pressKey(landing, u"view_tutorial"_s);
    EXPECT_TRUE(shell.eventNames().contains(u"LandingTutorial"_s));
    // The tutorial opened on top of the list, so it is popped before the next landing button is
    // pressed.
    root->navigator()->popUntilFirst();
    settle();
    test::pressKey(wideOf(*root), u"load_sample_pipeline"_s);
    // The sample is added asynchronously, so the test waits for the list to grow from 0 to 1
    // before it reads the event names.
    ASSERT_TRUE(test::waitUntil([&] { return test::listOf(*root)->pipelines().size() == 1; }));
    EXPECT_TRUE(shell.eventNames().contains(u"LandingFastDemo"_s));
}

TEST(PipelineListWide, TilesWithTheirButtons)
{
    test::Shell shell;
    PipelineDetail good = test::runnablePipeline(u"Good"_s);
    good.description = u"Sorts the tracks"_s;
    PipelineDetail bad = test::runnablePipeline(u"Bad"_s);
    ExportConfig broken(mainTableName, u"csv"_s);
    // No column has the id "nobody", so this export cannot be resolved. That makes the pipeline
    // invalid: its run button is off and its tile shows the icon, while renaming stays possible.
    broken.configs.push_back({ u"nobody"_s });
    bad.exports.push_back(broken);
    auto root = wideRoot(shell, { good, bad });
    EXPECT_TRUE(tileButton(*root, good.id, u"run_button"_s)->isEnabled());
    EXPECT_FALSE(tileButton(*root, bad.id, u"run_button"_s)->isEnabled());
    EXPECT_TRUE(find(find(root.get(), u"wide_tile_"_s + bad.id), u"invalid_icon"_s));
    EXPECT_TRUE(tileButton(*root, bad.id, u"rename_button"_s)->isEnabled());
    QToolButton *share = tileButton(*root, good.id, u"share_button"_s);
    EXPECT_FALSE(share->isEnabled()) << "signed out";
    EXPECT_EQ(share->toolTip(), u"Share pipeline(Login required)"_s);
    // An editor is present although the test selected nothing.
    EXPECT_TRUE(wideOf(*root)->editor());
}

// A name longer than the pane wraps (or, as one word, is cut) inside it: the pane never
// scrolls sideways, and the Add button and every tile button stay in view.
TEST(PipelineListWide, LongNamesStayInsideThePane)
{
    // The first name has spaces to break at; the second is 120 wide letters without a break, so
    // wrapping at words cannot help it.
    const QString names[] = {
        u"Monthly revenue by region and product line, with returns netted out"_s,
        QString(120, u'W'),
    };
    for (const QString &name : names) {
        test::Shell shell;
        PipelineDetail detail = test::runnablePipeline(name);
        auto root = wideRoot(shell, { detail });
        auto *pane = find<QScrollArea>(root.get(), u"pipeline_pane"_s);
        ASSERT_TRUE(pane);
        EXPECT_FALSE(pane->horizontalScrollBar()->isVisible()) << name.toStdString();
        const QRect view = pane->viewport()->rect();
        QWidget *add = find(root.get(), u"add_pipeline"_s);
        ASSERT_TRUE(add);
        // mapTo turns the button's top left corner into viewport coordinates, so both rectangles
        // share one origin. The whole button must fit: in a viewport 300 wide, a button 30 wide at
        // x = 280 would reach 309 and fail.
        EXPECT_TRUE(view.contains(QRect(add->mapTo(pane->viewport(), QPoint()), add->size())))
            << name.toStdString();
        for (const QString &key :
            { u"run_button"_s, u"rename_button"_s, u"share_button"_s, u"delete_button"_s }) {
            QToolButton *button = tileButton(*root, detail.id, key);
            ASSERT_TRUE(button) << key.toStdString();
            EXPECT_TRUE(
                view.contains(QRect(button->mapTo(pane->viewport(), QPoint()), button->size())))
                << key.toStdString() << " " << name.toStdString();
        }
    }
}

TEST(PipelineListWide, DeletingTheFirstSelectsTheNewFirst)
{
    test::Shell shell;
    const PipelineDetail a = test::runnablePipeline(u"A"_s);
    const PipelineDetail b = test::runnablePipeline(u"B"_s);
    const PipelineDetail c = test::runnablePipeline(u"C"_s);
    auto root = wideRoot(shell, { a, b, c });
    // Selects the last of three, so that after the delete the old index 2 would be past the end of
    // a list of two. The selection must come back to 0, not stay or merely be clamped to 1.
    wideOf(*root)->select(2);
    settle();
    EXPECT_EQ(wideOf(*root)->selectedIndex(), 2);
    const auto &listed = test::listOf(*root)->pipelines();
    // The id is taken from the list as shown, so the test does not depend on the order of seeding,
    // and it is copied before the delete changes the list.
    const QString firstId = listed.front()->id;
    tileButton(*root, firstId, u"delete_button"_s)->click();
    ASSERT_TRUE(test::waitUntil([&] { return test::listOf(*root)->pipelines().size() == 2; }));
    settle();
    EXPECT_EQ(wideOf(*root)->selectedIndex(), 0);
    // Depth 1 is the list itself; a loader still on the navigator would make it 2.
    EXPECT_EQ(root->navigator()->depth(), 1) << "no loader left";
}

TEST(PipelineListWide, AThrowingDeleteLeavesNoLoaderAndShowsItsText)
{
    auto prefs = std::make_shared<MemoryPreferenceStore>();
    // The test keeps its own shared pointer to the store, so it can switch on the failure after
    // the shell has begun to use it.
    auto store = std::make_shared<test::FailingStore>(prefs);
    test::Shell shell(prefs, store);
    const PipelineDetail a = test::runnablePipeline(u"A"_s);
    auto root = wideRoot(shell, { a });
    // Set only after seeding and the first load, so the failure can hit nothing but the delete
    // that follows.
    store->failDelete = true;
    tileButton(*root, a.id, u"delete_button"_s)->click();
    ASSERT_TRUE(test::waitUntil([&] { return !test::errorText(*root).isEmpty(); }));
    EXPECT_EQ(test::errorText(*root), u"the preferences could not be written"_s);
    // Checked while the error is still showing, so the loader must be gone before the user
    // dismisses the message.
    EXPECT_FALSE(test::hasLoader(*root));
    test::dismissError(*root);
    ASSERT_TRUE(test::waitUntil([&] { return !test::listOf(*root)->isLoading(); }));
    EXPECT_EQ(root->navigator()->depth(), 1);
    // The failed delete must leave the pipeline in the list.
    EXPECT_EQ(test::listOf(*root)->pipelines().size(), 1u);
}

TEST(PipelineListWide, AResizeKeepsTheEditorAndTheSelection)
{
    test::Shell shell;
    auto root = wideRoot(shell, { test::runnablePipeline(u"A"_s), test::runnablePipeline(u"B"_s) });
    wideOf(*root)->select(1);
    settle();
    // A QPointer turns null when its object is destroyed. The checks below need this: a raw
    // pointer could equal a new editor that happened to be built at the same address.
    QPointer<PipelineEdit> editor = wideOf(*root)->editor();
    // Both sizes are wide, so the layout stays the same and the editor has no reason to be
    // rebuilt.
    root->resize(1400, 900);
    settle();
    EXPECT_TRUE(editor);
    EXPECT_EQ(wideOf(*root)->editor(), editor.data());
    EXPECT_EQ(wideOf(*root)->selectedIndex(), 1);
}

TEST(PipelineListWide, AnInputTabChangeReSyncsTheTileInTheSamePane)
{
    test::Shell shell;
    const PipelineDetail a = test::runnablePipeline(u"A"_s);
    auto root = wideRoot(shell, { a });
    QPointer<PipelineEdit> editor = wideOf(*root)->editor();
    ASSERT_TRUE(editor);
    QPointer<QWidget> tile = find(root.get(), u"wide_tile_"_s + a.id);
    // Break the pipeline from the Input tab: its only output needs the column.
    editor->detail()->exports.push_back(ExportConfig(mainTableName, u"csv"_s));
    // The export now refers to an existing column, so the coming deletion is what breaks the
    // pipeline.
    editor->detail()->exports.back().configs.push_back({ editor->detail()->input.columns[0]->id });
    // The row name is built before the click, since the click removes the column whose id it uses.
    const QString row = u"input_row_"_s + editor->detail()->input.columns[0]->id;
    find<QToolButton>(find(editor.data(), row), u"delete_entry"_s)->click();
    settle();
    EXPECT_TRUE(editor);
    EXPECT_EQ(wideOf(*root)->editor(), editor.data());
    EXPECT_TRUE(find(find(root.get(), u"wide_tile_"_s + a.id), u"invalid_icon"_s));
    EXPECT_EQ(find(root.get(), u"wide_tile_"_s + a.id), tile.data()) << "updated in place";
    EXPECT_FALSE(tileButton(*root, a.id, u"run_button"_s)->isEnabled());
}

TEST(PipelineListWide, PageAddsLeaveTheListAlone)
{
    test::Shell shell;
    const PipelineDetail a = test::runnablePipeline(u"A"_s);
    auto root = wideRoot(shell, { a });
    QWidget *tile = find(root.get(), u"wide_tile_"_s + a.id);
    PipelineEdit *editor = wideOf(*root)->editor();
    // The count is compared as well as the tile pointer, because a tile can be updated in place:
    // the same pointer alone would not show that no sync took place.
    const int syncs = wideOf(*root)->syncCount();
    test::pressKey(editor, u"Add column"_s);
    test::typeInto(root->navigator()->topContent(), u"edit_name_input"_s, u"year"_s);
    test::pressKey(root->navigator()->topContent(), u"save_button"_s);
    settle();
    // The pipeline starts with one column, so 2 proves that the add reached the editor's pipeline
    // and the unchanged tile is not just the result of a click that did nothing.
    EXPECT_EQ(editor->detail()->input.columns.size(), 2u);
    EXPECT_EQ(find(root.get(), u"wide_tile_"_s + a.id), tile);
    EXPECT_EQ(wideOf(*root)->syncCount(), syncs) << "the tiles were not redrawn";
}

TEST(PipelineListWide, RenamingFromATileShowsInThePaneAndKeepsIt)
{
    test::Shell shell;
    const PipelineDetail a = test::runnablePipeline(u"A"_s);
    const PipelineDetail b = test::runnablePipeline(u"B"_s);
    auto root = wideRoot(shell, { a, b });
    QPointer<PipelineListWide> wide = wideOf(*root);
    wide->select(1);
    settle();
    QPointer<PipelineEdit> editor = wide->editor();
    // Taken from the editor, so the rename targets whichever pipeline is listed at index 1.
    const QString id = editor->detail()->id;
    QPointer<QWidget> tile = find(root.get(), u"wide_tile_"_s + id);
    tileButton(*root, id, u"rename_button"_s)->click();
    settle();
    test::typeInto(root.get(), u"pipeline_name_input"_s, u"Renamed"_s);
    test::typeInto(root.get(), u"pipeline_desc_input"_s, u"Now described"_s);
    test::pressKey(root.get(), u"save_button"_s);
    // Saving is done when the dialog has left the navigator and just the list remains.
    ASSERT_TRUE(test::waitUntil([&] { return root->navigator()->depth() == 1; }));
    settle();
    EXPECT_EQ(wideOf(*root), wide.data()) << "no reload";
    EXPECT_EQ(wide->selectedIndex(), 1);
    EXPECT_EQ(wide->editor(), editor.data());
    EXPECT_EQ(editor->detail()->name, u"Renamed"_s) << "the pane edits the renamed object";
    EXPECT_EQ(find(root.get(), u"wide_tile_"_s + id), tile.data());
    EXPECT_EQ(find<QLabel>(tile, u"tile_name"_s)->text(), u"Renamed"_s);
    EXPECT_EQ(find<ElidedLabel>(tile, u"tile_description"_s)->text(), u"Now described"_s);
    // Lists the pipelines again through the service, so a rename that reached the widgets but not
    // the storage fails here.
    RecordingPageContext context;
    const PipelineListing stored
        = runTask(shell.servicePack->pipelineService().listPipelines(context));
    const auto renamed = std::find_if(stored.pipelines.begin(), stored.pipelines.end(),
        [&](const PipelineDetail &one) { return one.id == id; });
    // ASSERT stops the test before the end iterator could be dereferenced.
    ASSERT_NE(renamed, stored.pipelines.end());
    EXPECT_EQ(renamed->name, u"Renamed"_s);
}

TEST(PipelineListWide, AnotherPipelineKeepsTheTabAndForgetsTheTestFile)
{
    test::Shell shell;
    auto root = wideRoot(shell, { test::runnablePipeline(u"A"_s), test::runnablePipeline(u"B"_s) });
    PipelineListWide *wide = wideOf(*root);
    QPointer<PipelineEdit> editor = wide->editor();
    // Moves off the first tab, so the later check for index 1 cannot pass merely because the
    // editor went back to a default of 0.
    editor->scaffold()->tabController()->setIndex(1);
    settle();
    editor->setStageTrial(StageTrial { .fileName = u"tracks.csv"_s });
    // Confirms that the file is set; otherwise the final check that it is forgotten would prove
    // nothing.
    ASSERT_TRUE(editor->hasTestFile());
    const QString secondId = test::listOf(*root)->pipelines()[1]->id;
    test::tap(find(root.get(), u"wide_tile_"_s + secondId));
    settle();
    EXPECT_EQ(wide->selectedIndex(), 1);
    EXPECT_TRUE(find(root.get(), u"wide_tile_"_s + secondId)->property("selected").toBool());
    // The same editor is kept and given the other pipeline, which is why the tab survives while
    // the test file has to be cleared explicitly.
    EXPECT_EQ(wide->editor(), editor.data());
    EXPECT_EQ(editor->detail()->id, secondId);
    EXPECT_EQ(editor->tabIndex(), 1);
    EXPECT_FALSE(editor->hasTestFile());
}

TEST(PipelineListWide, EnterOnAFocusedTileSelectsIt)
{
    test::Shell shell;
    auto root = wideRoot(shell, { test::runnablePipeline(u"A"_s), test::runnablePipeline(u"B"_s) });
    const QString secondId = test::listOf(*root)->pipelines()[1]->id;
    QWidget *tile = find(root.get(), u"wide_tile_"_s + secondId);
    EXPECT_EQ(tile->accessibleName(), test::listOf(*root)->pipelines()[1]->name);
    // The key press is meant for the tile as the focused widget, the keyboard counterpart of the
    // tap in the test above.
    tile->setFocus();
    test::pressKey(tile, Qt::Key_Return);
    settle();
    EXPECT_EQ(wideOf(*root)->selectedIndex(), 1);
}

// One layout and list state. The size picks wide or narrow, and an empty holder skips the check of
// where the control sits.
struct AddKeyCase {
    const char *name;
    QSize size;
    bool withPipelines;
    const char *holder; // the objectName of what holds the one "add_pipeline"
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const AddKeyCase &c, std::ostream *os)
{
    *os << c.name;
}

class AddPipelineKey : public testing::TestWithParam<AddKeyCase> {};

TEST_P(AddPipelineKey, NamesOnlyTheControlTheUserSees)
{
    test::Shell shell;
    std::vector<PipelineDetail> seed;
    if (GetParam().withPipelines)
        seed.push_back(test::runnablePipeline(u"A"_s));
    // Repeats the steps of wideRoot, which is fixed to the wide size, because here the size comes
    // from the case.
    for (const PipelineDetail &detail : seed)
        test::seedPipeline(shell, detail);
    auto root = shell.showRoot(GetParam().size);
    ASSERT_TRUE(test::waitUntil([&] { return !test::listOf(*root)->isLoading(); }));
    settle();
    // findChildren searches the whole tree and returns hidden widgets too, so a second
    // "add_pipeline" left in an unseen layout would raise the count to 2.
    const auto found = root->findChildren<QWidget *>(u"add_pipeline"_s);
    ASSERT_EQ(found.size(), 1);
    EXPECT_TRUE(found[0]->isVisible());
    const QString holder = QString::fromUtf8(GetParam().holder);
    if (!holder.isEmpty()) {
        // Climbs from the parent towards the root; the pointer ends as null when no ancestor has
        // the holder's name.
        QWidget *up = found[0]->parentWidget();
        while (up && up->objectName() != holder)
            up = up->parentWidget();
        EXPECT_TRUE(up) << "inside " << GetParam().holder;
    }
}

// Covers both layouts, each with and without pipelines. The last argument names the cases, and
// those names must be unique within the suite.
INSTANTIATE_TEST_SUITE_P(PipelineListWide, AddPipelineKey,
    testing::Values(AddKeyCase { "wide_with_pipelines", wideSize, true, "pipeline_pane" },
        AddKeyCase { "wide_empty", wideSize, false, "wide_landing" },
        AddKeyCase { "narrow_with_pipelines", QSize(420, 800), true, "" },
        AddKeyCase { "narrow_empty", QSize(420, 800), false, "" }),
    [](const auto &info) { return std::string(info.param.name); });

struct PipelineListWideStartCase {
    const char *name;
    const char *key;
    const char *event;
    // What the button opened on top of the list, and whether as a dialog.
    const char *opened;
    // Compared with whether the opened route's kind is RouteKind::dialog, so false stands for any
    // other kind.
    bool dialog;
};

void PrintTo(const PipelineListWideStartCase &c, std::ostream *os)
{
    *os << c.name;
}

class WideEmptyState : public testing::TestWithParam<PipelineListWideStartCase> {};

TEST_P(WideEmptyState, EachStartLogsItsEventThenActs)
{
    test::Shell shell;
    auto root = wideRoot(shell, {});
    QWidget *landing = find(wideOf(*root), u"wide_landing"_s);
    ASSERT_TRUE(landing);
    find<QAbstractButton>(landing, QString::fromUtf8(GetParam().key))->click();
    settle();
    EXPECT_TRUE(shell.eventNames().contains(QString::fromUtf8(GetParam().event)));
    // Depth 2 means the list plus what the button opened. It is asserted because kindAt(1) below
    // reads that second entry, counting from 0.
    ASSERT_EQ(root->navigator()->depth(), 2);
    EXPECT_EQ(test::topName(*root), QString::fromUtf8(GetParam().opened));
    EXPECT_EQ(root->navigator()->kindAt(1) == RouteKind::dialog, GetParam().dialog);
}

// The fourth start, "load_sample_pipeline", is not among these cases; the first test covers it by
// waiting for a pipeline to appear in the list.
INSTANTIATE_TEST_SUITE_P(PipelineListWide, WideEmptyState,
    testing::Values(PipelineListWideStartCase { "create", "add_pipeline", "LandingCreate",
                        "adaptive_sheet", true },
        // The tutorial is a full page in both layouts.
        PipelineListWideStartCase {
            "tutorial", "view_tutorial", "LandingTutorial", "beginner_tutorial", false },
        PipelineListWideStartCase {
            "all_samples", "view_all_samples", "LandingAllDemo", "demo_list", true }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace plenwick
