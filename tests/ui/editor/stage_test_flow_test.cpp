/*
 * Tries out single stages from the pipeline editor's stages tab, over a picked CSV or an empty
 * table. A test presses a card's button, goes through the loader, matcher and variable pages, runs
 * the dialog and looks at the result grid and the card's rows. The state that ties the tests
 * together is the editor's test file: it is kept after a first test, reused by the next, and
 * forgotten when it is deleted or the tab is left.
 */
#include "pipeline/stages/filter_config.h"
#include "pipeline/stages/group_config.h"
#include "pipeline/stages/sort_config.h"
#include "ui/editor/pipeline_edit.h"
#include "ui/editor/pipeline_stages.h"
#include "ui/editor/stage_list_item.h"
#include "ui/run/run_flow_support.h"
#include "ui/run/run_widget.h"
#include "ui/ui_test_support.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <gtest/gtest.h>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::find;
using test::settle;
using test::waitUntil;

// Reads the sample from the program's Qt resources. A failed open is recorded and empty bytes are
// returned, because ASSERT cannot be used in a function with a result.
QByteArray stageTestFlowTracksCsv()
{
    QFile file(u":/assets/tracks.csv"_s);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// tracks.csv's name, popularity and genre columns, a number variable "min", and three
// stages: keep the tracks at least `min` popular, count them by genre into "g" without
// changing the main table, sort the main table by popularity, highest first.
PipelineDetail tracksPipeline()
{
    PipelineDetail detail;
    detail.id = u"trk001"_s;
    detail.name = u"Tracks"_s;
    // The names are the CSV's headers, while the short ids are what the stages below refer to.
    auto name = std::make_shared<TableColumn>(u"track_name"_s, ColumnType::text, u"name"_s);
    auto popularity
        = std::make_shared<TableColumn>(u"track_popularity"_s, ColumnType::number, u"pop"_s);
    auto genre = std::make_shared<TableColumn>(u"playlist_genre"_s, ColumnType::text, u"genre"_s);
    detail.input.columns = { name, popularity, genre };
    detail.input.variables
        = { std::make_shared<TableColumn>(u"min"_s, ColumnType::number, u"min"_s) };

    auto filter = std::make_shared<FilterConfig>();
    FilterCondition leaf(false);
    leaf.columnId = u"pop"_s;
    leaf.operator_ = Operator::numGte;
    // With useVar set, the value is the id of a variable, so "min" is looked up at run time and
    // not compared as text.
    leaf.useVar = true;
    leaf.value = u"min"_s;
    filter->condition.conditions.push_back(leaf);
    PipelineStage filterStage;
    filterStage.name = u"popular"_s;
    filterStage.type = StageType::filter;
    filterStage.config = filter;

    auto group = std::make_shared<GroupConfig>(QStringList { u"genre"_s });
    // The new column is named "n", so the grouped table has two headers, playlist_genre and n.
    group->aggs.push_back(AggColumn(u"n"_s, GroupOperator::count, u"name"_s, u"n"_s));
    PipelineStage groupStage;
    groupStage.name = u"by genre"_s;
    groupStage.type = StageType::group;
    groupStage.config = group;
    groupStage.saveAs = u"g"_s;
    // Keeps the main table as the filter left it, so the sort that follows still sees single
    // tracks with all three columns.
    groupStage.applyMain = false;

    auto sort = std::make_shared<SortConfig>();
    // false means descending.
    sort->conditions.push_back(SortBy { u"pop"_s, false });
    PipelineStage sortStage;
    sortStage.name = u"top"_s;
    sortStage.type = StageType::sort;
    sortStage.config = sort;

    detail.stages = { filterStage, groupStage, sortStage };
    return detail;
}

class StageTests : public testing::Test {
protected:
    void SetUp() override
    {
        // The same pipeline goes into the store and, as a copy, to the editor, so both start out
        // equal.
        const PipelineDetail seeded = tracksPipeline();
        test::seedPipeline(shell, seeded);
        detail = std::make_shared<PipelineDetail>(seeded);
        navigator = test::makeNavigator({ 1200, 860 });
        edit = new PipelineEdit({
            .detail = detail,
            .servicePack = shell.servicePack.get(),
            .wide = true,
            .refresh = [] {},
        });
        navigator->push(edit);
        settle();
        showStages();
    }

    // Also called by a test that has left the tab and comes back, so the pointer to the tab is
    // looked up afresh each time.
    void showStages()
    {
        find<QTabBar>(edit, u"tab_bar"_s)->setCurrentIndex(1);
        settle();
        tab = find<PipelineStages>(edit, u"stages_tab"_s);
    }

    // Gives an empty name when nothing is on top, so waitForTop can keep polling while routes
    // change.
    QString topName() const
    {
        QWidget *top = navigator->topContent();
        return top ? top->objectName() : QString();
    }
    bool waitForTop(const QString &name)
    {
        return waitUntil([&] { return topName() == name; });
    }
    void press(const QString &key) { test::pressKey(navigator.get(), key); }
    // The index counts from 0. The button is searched for inside its card because each card has
    // one under the same key.
    void testStage(int index)
    {
        auto *card = find(tab, u"stage_card_"_s + QString::number(index));
        ASSERT_TRUE(card);
        find<QPushButton>(card, u"test_stage"_s)->click();
        settle();
    }

    // From the picker through the file loader, the matcher and the variables.
    void pickTracks(const QString &min)
    {
        // The picker must have its file before run_local is pressed, since that press is what asks
        // for one. The caller has to have started a stage's test already.
        shell.picker->scriptFile(u"tracks.csv"_s, stageTestFlowTracksCsv());
        press(u"run_local"_s);
        ASSERT_TRUE(waitForTop(u"file_loader"_s));
        press(u"save_button"_s);
        ASSERT_TRUE(waitForTop(u"column_matcher"_s));
        press(u"save_button"_s);
        ASSERT_TRUE(waitForTop(u"variable_input"_s));
        test::typeInto(navigator->topContent(), u"var_min"_s, min);
        press(u"save_button"_s);
    }

    // Start, then Next once the run has finished; the result table follows.
    QTableView *runToResult()
    {
        // EXPECT is used because this function returns a value; callers assert on the grid
        // instead, which is null if the run dialog never came up.
        EXPECT_TRUE(waitForTop(u"run_dialog"_s));
        auto *dialog = qobject_cast<RunWidget *>(navigator->topContent());
        if (!dialog)
            return nullptr;
        press(u"run_start"_s);
        // Next is pressed only after the run has reached its finished phase, since the run goes on
        // while events are processed.
        EXPECT_TRUE(
            waitUntil([dialog] { return dialog->runState() == RunState::Phase::finished; }));
        press(u"run_next"_s);
        EXPECT_TRUE(waitUntil([this] { return find(navigator.get(), u"table_grid"_s); }));
        return find<QTableView>(navigator.get(), u"table_grid"_s);
    }

    static QStringList headersOf(QTableView *grid)
    {
        QStringList headers;
        for (int i = 0; i < grid->model()->columnCount(); ++i)
            headers.append(grid->model()->headerData(i, Qt::Horizontal).toString());
        return headers;
    }

    // The order matters: members are destroyed in reverse, so the navigator and the editor in it
    // go before the shell whose service pack the editor uses.
    test::Shell shell;
    std::shared_ptr<PipelineDetail> detail;
    std::unique_ptr<Navigator> navigator;
    // Both pointers are only borrowed from the widget tree and end with the navigator.
    PipelineEdit *edit = nullptr;
    PipelineStages *tab = nullptr;
};

TEST_F(StageTests, TheFirstTestAsksForAFileTheNextReusesItUntilTheTabIsLeft)
{
    // The group: g's rows and headers, from the tracks at least 50 popular.
    testStage(1);
    // No file is kept yet, so the test begins with the choice of source.
    ASSERT_TRUE(find(navigator.get(), u"run_empty"_s)) << "Empty Table is offered";
    pickTracks(u"50"_s);
    QTableView *grid = runToResult();
    ASSERT_TRUE(grid);
    // These are the headers of "g", although the stage leaves the main table alone: testing a
    // stage shows its own output.
    EXPECT_EQ(headersOf(grid), (QStringList { u"playlist_genre"_s, u"n"_s }));
    EXPECT_EQ(grid->model()->rowCount(), 6);
    EXPECT_FALSE(edit->hasTestFile()) << "the banner waits for the result to close";
    // Save closes the result, and only then does the editor take over the file.
    press(u"save_button"_s);
    EXPECT_TRUE(edit->hasTestFile());
    EXPECT_EQ(edit->bannerStem(), u"tracks"_s);
    EXPECT_TRUE(find(edit, u"test_file_banner"_s)->isVisibleTo(edit));
    auto *card = find<StageListItem>(tab, u"stage_card_1"_s);
    ASSERT_TRUE(card->data());
    ASSERT_EQ(card->data()->size(), 6u);
    qint64 counted = 0;
    for (const TableRow &row : *card->data())
        counted += row.values[1].numberAsDouble();
    // The six genre counts must add up to the number of tracks that pass the filter, the same 132
    // rows the sort's card holds below.
    EXPECT_EQ(counted, 132);

    // The sort: straight to the run dialog; filtered and sorted, not grouped.
    testStage(2);
    // No source is asked for, and the minimum of 50 is not typed again either: the file and its
    // variables are both reused.
    EXPECT_FALSE(find(navigator.get(), u"run_local"_s));
    grid = runToResult();
    ASSERT_TRUE(grid);
    EXPECT_EQ(headersOf(grid),
        (QStringList { u"track_name"_s, u"track_popularity"_s, u"playlist_genre"_s }));
    // The grid fetches page by page; the card holds every row.
    EXPECT_GT(grid->model()->rowCount(), 0);
    // Column 1 is the popularity, and the first row must hold the highest value.
    EXPECT_EQ(grid->model()->index(0, 1).data().toString().toDouble(), 100.0);
    const auto sortedRows = find<StageListItem>(tab, u"stage_card_2"_s)->data();
    ASSERT_TRUE(sortedRows);
    const std::vector<TableRow> &sorted = *sortedRows;
    ASSERT_EQ(sorted.size(), 132u);
    EXPECT_EQ(sorted.front().values[1].numberAsDouble(), 100);
    // The last row is the least popular, so this one check covers the filter for all rows.
    EXPECT_GE(sorted.back().values[1].numberAsDouble(), 50);
    press(u"save_button"_s);

    // Leaving the tab forgets the file: the next test asks again.
    find<QTabBar>(edit, u"tab_bar"_s)->setCurrentIndex(0);
    // Events must settle before the check, so that the tab change has taken effect.
    settle();
    EXPECT_FALSE(edit->hasTestFile());
    showStages();
    testStage(2);
    EXPECT_TRUE(find(navigator.get(), u"run_local"_s));
}

TEST_F(StageTests, TheBannersDeleteMakesTheNextTestAskAgain)
{
    testStage(2);
    pickTracks(u"90"_s);
    QTableView *grid = runToResult();
    ASSERT_TRUE(grid);
    press(u"save_button"_s);
    ASSERT_TRUE(edit->hasTestFile());
    press(u"test_file_delete"_s);
    EXPECT_FALSE(edit->hasTestFile());
    // A different stage is tested this time, since the file belongs to the editor and not to one
    // card; after the delete every card has to ask.
    testStage(0);
    EXPECT_TRUE(find(navigator.get(), u"run_local"_s));
}

TEST_F(StageTests, AnEmptyTableCancelledInTheRunDialogShowsNoResultButKeepsTheFile)
{
    testStage(0);
    press(u"run_empty"_s);
    // An empty table has no file to match columns against, so the variable page follows directly
    // after the loader.
    ASSERT_TRUE(waitForTop(u"empty_loader"_s));
    press(u"save_button"_s);
    ASSERT_TRUE(waitForTop(u"variable_input"_s));
    test::typeInto(navigator->topContent(), u"var_min"_s, u"1"_s);
    press(u"save_button"_s);
    ASSERT_TRUE(waitForTop(u"run_dialog"_s));
    auto *dialog = qobject_cast<RunWidget *>(navigator->topContent());
    // The loader's number of rows was accepted unchanged, which gives 100.
    EXPECT_EQ(dialog->rowCount(), 100);
    // The first stage is under test, so the two after it are left out of the run.
    EXPECT_EQ(dialog->shownStageCount(), 1);
    // Cancelled before Start, so no result exists, yet the loaded table is already there to be
    // kept.
    press(u"run_cancel"_s);
    settle();
    EXPECT_FALSE(find(navigator.get(), u"table_grid"_s));
    EXPECT_TRUE(edit->hasTestFile()) << "a first test hands its file over";
    EXPECT_EQ(edit->bannerStem(), u"Empty"_s);
    // Back at depth 2: the loader, variable and run pages have all been taken off again.
    EXPECT_EQ(navigator->depth(), 2);
}

TEST_F(StageTests, CancelOnTheLoaderPageEndsSilently)
{
    testStage(1);
    shell.picker->scriptFile(u"tracks.csv"_s, stageTestFlowTracksCsv());
    press(u"run_local"_s);
    ASSERT_TRUE(waitForTop(u"file_loader"_s));
    // Leaves at the first page after picking, before anything is built, so there is no file to
    // keep and no message to show.
    press(u"cancel_button"_s);
    settle();
    EXPECT_EQ(navigator->depth(), 2);
    EXPECT_FALSE(edit->hasTestFile());
    EXPECT_FALSE(find(navigator.get(), u"run_dialog"_s));
}

TEST_F(StageTests, ABuildThatFailsShowsItsTextAndKeepsNoFile)
{
    // A popularity that is not a number stops the build.
    shell.picker->scriptFile(
        u"bad.csv"_s, "track_name,track_popularity,playlist_genre\nx,high,pop\n");
    // The bad file has the right headers, so it gets through the matcher. The value "high" is met
    // only when rows are built, after the variables are saved, which is why every page is walked
    // through first.
    testStage(0);
    press(u"run_local"_s);
    ASSERT_TRUE(waitForTop(u"file_loader"_s));
    press(u"save_button"_s);
    ASSERT_TRUE(waitForTop(u"column_matcher"_s));
    press(u"save_button"_s);
    ASSERT_TRUE(waitForTop(u"variable_input"_s));
    test::typeInto(navigator->topContent(), u"var_min"_s, u"1"_s);
    press(u"save_button"_s);
    ASSERT_TRUE(waitUntil([this] { return find(navigator.get(), u"error_dialog"_s); }));
    auto *message = find<QLabel>(navigator.get(), u"error_message"_s);
    ASSERT_TRUE(message);
    // Only the presence of a text is checked, so its wording can change freely.
    EXPECT_FALSE(message->text().isEmpty());
    EXPECT_FALSE(find(navigator.get(), u"run_dialog"_s));
    // The button is found by its caption, and the dialog is closed before the last check so that
    // the whole flow has ended by then.
    for (auto *button :
        find(navigator.get(), u"error_dialog"_s)->findChildren<QAbstractButton *>()) {
        if (button->text() == u"Done"_s)
            button->click();
    }
    settle();
    EXPECT_FALSE(edit->hasTestFile());
}

} // namespace
} // namespace plenwick
