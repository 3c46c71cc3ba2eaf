/*
 * Tests the Stages tab of the pipeline editor: its cards, dragging, the operations sheet, and
 * adding, editing and deleting stages. The fixture seeds a pipeline, opens an editor on a copy of
 * it and switches to the tab; each test then acts through widgets or signals and compares the
 * order in memory with the one read back through the service. Counters show how many updates
 * reached the store, whether a loader was open at the time, and how often the editor told its
 * opener to refresh. Two of the opening steps depend on order: seeding comes before the editor,
 * and the update count is cleared last.
 */
#include "pipeline/services/pipeline_service.h"
#include "pipeline/stages/add_column_config.h"
#include "pipeline/stages/filter_config.h"
#include "pipeline/stages/sort_config.h"
#include "support/recording_page_context.h"
#include "support/run_task.h"
#include "ui/editor/pipeline_edit.h"
#include "ui/editor/pipeline_stages.h"
#include "ui/editor/stage_config_widget.h"
#include "ui/editor/stage_list_item.h"
#include "ui/kit/adaptive_scaffold.h"
#include "ui/kit/outlined_text_field.h"
#include "ui/kit/reorderable_list.h"
#include "ui/kit/theme.h"
#include "ui/run/run_flow_support.h"
#include "ui/ui_test_support.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <gtest/gtest.h>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::find;
using test::settle;

// A local store that notes, at each update, whether a loader was open.
class WatchedStore : public test::FailingStore {
public:
    using FailingStore::FailingStore;
    // Runs before the base class stores anything, so the hook sees the screen as it was when the
    // update began.
    std::function<void()> onUpdate;
    QCoro::Task<void> update(PageContext &context, PipelineDetail detail) override
    {
        // Calling an empty std::function throws, and the store works without a hook until the
        // fixture sets one.
        if (onUpdate)
            onUpdate();
        co_await FailingStore::update(context, std::move(detail));
    }
};

// The description is derived from the name, so a test can tell whose text a card shows: "second"
// gives "second rows".
PipelineStage stageOf(const QString &name, std::shared_ptr<StageConfig> config, StageType type)
{
    PipelineStage stage;
    stage.name = name;
    stage.description = name + u" rows"_s;
    stage.type = type;
    stage.config = std::move(config);
    return stage;
}

// Takes a column id, not a name. The stage is valid only if that column is among those reaching
// it, so an unknown id such as "nowhere" makes an invalid stage on purpose.
std::shared_ptr<SortConfig> sortBy(const QString &columnId)
{
    auto sort = std::make_shared<SortConfig>();
    sort->conditions.push_back(SortBy { columnId, true });
    return sort;
}

// An editor on the Stages tab of a pipeline with the column "track" and three stages:
// "first" (filter), "second" (sort by track), "third" (filter).
class StagesTab : public testing::Test {
protected:
    // The store and the shell share one preference store. The initialisers use `prefs` and
    // `store`, so both must stay declared before `shell`.
    StagesTab() :
        prefs(std::make_shared<MemoryPreferenceStore>()),
        store(std::make_shared<WatchedStore>(prefs)), shell(prefs, store)
    {
        store->onUpdate = [this] {
            ++updates;
            // The navigator is null until open() has made one, and seeding happens before that.
            if (navigator && loaderOpen())
                ++updatesUnderLoader;
        };
    }

    // With no stages given, the default three are used, unless `threeStages` is false: open(true,
    // {}, false) gives an empty pipeline. Calling it again replaces the navigator, so widgets
    // found earlier must not be used afterwards.
    void open(bool wide, std::vector<PipelineStage> stages = {}, bool threeStages = true)
    {
        PipelineDetail seeded = test::runnablePipeline(u"Tracks"_s);
        if (threeStages && stages.empty()) {
            // The real id of the first column, which keeps the default sort stage valid.
            const QString track = seeded.input.columns[0]->id;
            stages = { stageOf(u"first"_s, std::make_shared<FilterConfig>(), StageType::filter),
                stageOf(u"second"_s, sortBy(track), StageType::sort),
                stageOf(u"third"_s, std::make_shared<FilterConfig>(), StageType::filter) };
        }
        seeded.stages = stages;
        test::seedPipeline(shell, seeded);
        // The editor gets its own object, apart from the seeded one, so tests check `detail` and
        // stored() separately: one shows the edit, the other that it was saved.
        detail = std::make_shared<PipelineDetail>(seeded);
        navigator = test::makeNavigator(wide ? QSize(1200, 800) : QSize(420, 800));
        edit = new PipelineEdit({
            .detail = detail,
            .servicePack = shell.servicePack.get(),
            .title = wide ? std::nullopt : std::optional<QString>(detail->name),
            .wide = wide,
            .refresh = [this] { ++openerRefreshes; },
        });
        navigator->push(edit);
        settle();
        find<QTabBar>(edit, u"tab_bar"_s)->setCurrentIndex(1);
        settle();
        tab = find<PipelineStages>(edit, u"stages_tab"_s);
        // A fatal assertion leaves only this function; the test that called open() goes on.
        ASSERT_TRUE(tab);
        // Updates made while seeding and opening are not counted.
        updates = 0;
    }

    // Looks through the whole stack, not just its top, so a loader covered by another page is
    // found too.
    bool loaderOpen() const
    {
        for (int i = 0; i < navigator->depth(); ++i) {
            QWidget *content = navigator->contentAt(i);
            if (content && content->objectName() == u"loader_dialog"_s)
                return true;
        }
        return false;
    }

    // Reads the pipeline back through the service, not from the editor's memory. ADD_FAILURE is
    // used because the fatal assertions need a function returning void; the empty detail then lets
    // the test run on.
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

    QStringList names(const std::vector<PipelineStage> &stages) const
    {
        QStringList result;
        for (const PipelineStage &stage : stages)
            result.append(stage.name);
        return result;
    }

    // Looks the card up at each call, so an index means the present order. It gives null past the
    // last card, which tests use to show that a card is gone.
    StageListItem *card(int index) const
    {
        return find<StageListItem>(tab, u"stage_card_"_s + QString::number(index));
    }
    // The card must exist; there is no null check.
    QString nameOn(int index) const { return find<QLabel>(card(index), u"stage_name"_s)->text(); }
    void press(const QString &key) { test::pressKey(navigator.get(), key); }
    // Searches within one card, because every wide card has buttons with the same names. press()
    // searches the whole navigator instead.
    void pressOn(int index, const QString &key)
    {
        auto *button = find<QPushButton>(card(index), key);
        ASSERT_TRUE(button) << key.toStdString();
        button->click();
        settle();
    }

    std::shared_ptr<PreferenceStore> prefs;
    std::shared_ptr<WatchedStore> store;
    test::Shell shell;
    std::shared_ptr<PipelineDetail> detail;
    // Declared after `shell` and so destroyed before it: the editor inside holds a plain pointer
    // to the shell's service pack.
    std::unique_ptr<Navigator> navigator;
    PipelineEdit *edit = nullptr;
    PipelineStages *tab = nullptr;
    // Calls of the `refresh` callback given to the editor; they run on across a second open().
    int openerRefreshes = 0;
    int updates = 0;
    int updatesUnderLoader = 0;
};

// A press on `widget`, moves in steps to `to` (in window coordinates) and, unless told
// otherwise, the release: each event goes where a real one would, to the mouse grabber
// once there is one.
void drag(QWidget *widget, QPoint to, bool release = true)
{
    QWidget *window = widget->window();
    const QPoint from = widget->mapTo(window, widget->rect().center());
    const auto send = [window, widget](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QWidget *target = QWidget::mouseGrabber() ? QWidget::mouseGrabber() : widget;
        QMouseEvent event(type, target->mapFromGlobal(window->mapToGlobal(at)),
            window->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    const int steps = 8;
    // At the last step i equals `steps`, so the pointer ends exactly at `to`.
    for (int i = 1; i <= steps; ++i)
        send(QEvent::MouseMove, from + (to - from) * i / steps, Qt::LeftButton);
    // Without the release the mouse stays grabbed, and the caller has to send one itself.
    if (release)
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    settle();
}

TEST_F(StagesTab, NarrowCardsShowTheirPositionWideOnesDoNot)
{
    open(false);
    ASSERT_TRUE(card(0));
    // Positions are shown counting from 1, while card() counts from 0.
    EXPECT_EQ(find<QLabel>(card(0), u"stage_position"_s)->text(), u"1"_s);
    EXPECT_EQ(find<QLabel>(card(2), u"stage_position"_s)->text(), u"3"_s);
    EXPECT_EQ(nameOn(1), u"second"_s);
    EXPECT_EQ(find<QLabel>(card(1), u"stage_type"_s)->text(), u"Sort"_s);
    EXPECT_EQ(find<QLabel>(card(1), u"stage_description"_s)->text(), u"second rows"_s);
    EXPECT_FALSE(find(card(0), u"edit_stage"_s)) << "narrow cards act through their sheet";

    open(true);
    EXPECT_FALSE(find(card(0), u"stage_position"_s));
    for (const QString &key :
        { u"edit_stage"_s, u"add_stage_below"_s, u"test_stage"_s, u"delete_stage"_s })
        EXPECT_TRUE(find(card(0), key)) << key.toStdString();
    EXPECT_EQ(find<QPushButton>(card(0), u"delete_stage"_s)->text(), u"Delete"_s);
}

TEST_F(StagesTab, AnInvalidStageHasARedName)
{
    // No column has the id "nowhere", so the second stage can't be valid; the first shows that its
    // neighbour is unaffected.
    open(true,
        { stageOf(u"fine"_s, std::make_shared<FilterConfig>(), StageType::filter),
            stageOf(u"broken"_s, sortBy(u"nowhere"_s), StageType::sort) });
    EXPECT_TRUE(card(0)->property("valid").toBool());
    EXPECT_FALSE(card(1)->property("valid").toBool());
    // name() gives the colour as "#rrggbb", the form looked for in the style sheet.
    const QString red = QColor::fromRgba(currentColorScheme().error).name();
    EXPECT_TRUE(find<QLabel>(card(1), u"stage_name"_s)->styleSheet().contains(red));
    EXPECT_FALSE(find<QLabel>(card(0), u"stage_name"_s)->styleSheet().contains(red));
    // One invalid stage is enough to mark the whole editor.
    EXPECT_TRUE(edit->stagesInvalid());
}

TEST_F(StagesTab, EmptyTexts)
{
    open(false, {}, false);
    auto *empty = find<QLabel>(tab, u"stages_empty"_s);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isVisibleTo(tab));
    EXPECT_EQ(empty->text(), u"Tap + to add a new stage"_s);
    open(true, {}, false);
    // The wide layout keeps the label but leaves it without text.
    EXPECT_EQ(find<QLabel>(tab, u"stages_empty"_s)->text(), QString());
    EXPECT_FALSE(card(0));
}

TEST_F(StagesTab, TheFirstOfThreeDroppedAfterTheSecondLandsInTheMiddle)
{
    open(true);
    QWidget *window = card(0)->window();
    // Past the second card's middle, short of the third's.
    const QRect second = card(1)->geometry();
    const QPoint below
        = card(1)->parentWidget()->mapTo(window, QPoint(second.center().x(), second.bottom()));
    // No release yet, so that the state in mid-drag can be checked: the list is dragging, the
    // proxy exists and the drop gap is known.
    drag(card(0), below + QPoint(0, 4), false);
    ASSERT_TRUE(tab->list()->isDragging());
    // The gap is counted with the dragged card still in place. Gap 2 follows "second"; once
    // "first" is taken from index 0, it goes back in at index 1.
    EXPECT_EQ(tab->list()->dropPosition(), 2);
    EXPECT_TRUE(find(tab, u"drag_proxy"_s));
    // The release has to go to the widget holding the mouse, as a real one would, or the drag
    // would not end.
    QWidget *target = QWidget::mouseGrabber();
    ASSERT_TRUE(target);
    QMouseEvent release(QEvent::MouseButtonRelease,
        target->mapFromGlobal(window->mapToGlobal(below)), window->mapToGlobal(below),
        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
    settle();
    EXPECT_FALSE(tab->list()->isDragging());
    EXPECT_EQ(names(detail->stages), (QStringList { u"second"_s, u"first"_s, u"third"_s }));
    EXPECT_EQ(names(stored().stages), (QStringList { u"second"_s, u"first"_s, u"third"_s }));
    // A drop is one update, not one for each gap passed.
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(updatesUnderLoader, 0) << "stored without a loader";
    EXPECT_EQ(openerRefreshes, 1) << "the page and its opener follow the new order";
    EXPECT_EQ(nameOn(0), u"second"_s);
    EXPECT_EQ(nameOn(1), u"first"_s);
    EXPECT_EQ(navigator->depth(), 2) << "no sheet opened by the release";
}

TEST_F(StagesTab, AReorderReDerivesTheContexts)
{
    // "adds" adds column c and "needs" sorts by it: valid only in that order.
    auto add = std::make_shared<AddColumnConfig>(TableColumn(u"c"_s, ColumnType::text, u"c"_s));
    // "needs" comes first and sorts by a column that only the stage after it adds, so the pipeline
    // starts out invalid.
    open(true,
        { stageOf(u"needs"_s, sortBy(u"c"_s), StageType::sort),
            stageOf(u"adds"_s, add, StageType::addColumn) });
    EXPECT_TRUE(edit->stagesInvalid());
    EXPECT_FALSE(card(0)->isValid());
    tab->list()->setFocus();
    // Emitted directly, without a drag: the card at index 1 goes to the front.
    Q_EMIT tab->list()->reordered(1, 0);
    settle();
    EXPECT_EQ(names(detail->stages), (QStringList { u"adds"_s, u"needs"_s }));
    EXPECT_FALSE(edit->stagesInvalid());
    EXPECT_TRUE(card(1)->isValid());
    // The two are the pipeline's own "track" and the added "c". Had the context been kept from the
    // old order, "c" would be missing.
    EXPECT_EQ(detail->stages[1].ctx->columns.size(), 2u) << "the context follows the order";
}

TEST_F(StagesTab, AltDownMovesAFocusedCard)
{
    open(true);
    auto *editButton = find<QPushButton>(card(0), u"edit_stage"_s);
    editButton->setFocus();
    // Sent to a button inside the card, not to the list: the shortcut must work while the focus is
    // on one of the card's controls.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Down, Qt::AltModifier);
    QApplication::sendEvent(editButton, &key);
    settle();
    EXPECT_EQ(names(detail->stages), (QStringList { u"second"_s, u"first"_s, u"third"_s }));
}

TEST_F(StagesTab, TheOperationsSheetOffersFourButtonsInOrder)
{
    open(false);
    test::tap(card(1));
    QWidget *sheet = find(navigator.get(), u"stage_operations"_s);
    ASSERT_TRUE(sheet);
    QStringList labels;
    // The order of the found buttons is that of the sheet's child list, so this checks their
    // sequence as well as their texts.
    for (QPushButton *button : sheet->findChildren<QPushButton *>())
        labels.append(button->text());
    EXPECT_EQ(
        labels, (QStringList { u"Edit stage"_s, u"Add stage below"_s, u"Test"_s, u"Delete"_s }));
    press(u"stage_op_edit"_s);
    EXPECT_FALSE(find(navigator.get(), u"stage_operations"_s)) << "closed before the page";
    auto *page = find<StageConfigWidget>(navigator.get(), u"stage_config"_s);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->model().stage().name, u"second"_s);
    // An existing stage opens on tab 1; a new one opens on tab 0, as the test of a cancelled add
    // shows.
    EXPECT_EQ(page->tabIndex(), 1);
}

TEST_F(StagesTab, DeleteAsksNothing)
{
    open(true);
    // A single press is enough: the list, the store and the opener have followed by the next line,
    // with no confirmation between.
    pressOn(1, u"delete_stage"_s);
    EXPECT_EQ(names(detail->stages), (QStringList { u"first"_s, u"third"_s }));
    EXPECT_EQ(names(stored().stages), (QStringList { u"first"_s, u"third"_s }));
    // Unlike a reorder, a deletion is stored while a loader is open. The depth of 2 below shows
    // that the loader has closed again.
    EXPECT_EQ(updatesUnderLoader, 1);
    EXPECT_EQ(openerRefreshes, 1);
    EXPECT_FALSE(card(2));
    EXPECT_EQ(navigator->depth(), 2);
}

TEST_F(StagesTab, DeleteFromTheSheetClosesItAfterwards)
{
    open(false);
    test::tap(card(0));
    press(u"stage_op_delete"_s);
    EXPECT_EQ(names(detail->stages), (QStringList { u"second"_s, u"third"_s }));
    EXPECT_FALSE(find(navigator.get(), u"stage_operations"_s));
    EXPECT_EQ(openerRefreshes, 1);
}

TEST_F(StagesTab, AddBelowCancelledRefreshesAndLogsNothing)
{
    open(true);
    // Taken after opening, so events logged on the way in don't disturb the comparison.
    const QStringList before = shell.eventNames();
    pressOn(0, u"add_stage_below"_s);
    auto *page = find<StageConfigWidget>(navigator.get(), u"stage_config"_s);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->tabIndex(), 0) << "a new stage";
    press(u"cancel_button"_s);
    // The opener is refreshed even though nothing was changed or stored.
    EXPECT_EQ(openerRefreshes, 1);
    EXPECT_EQ(shell.eventNames(), before);
    EXPECT_EQ(detail->stages.size(), 3u);
    EXPECT_EQ(updates, 0);
}

TEST_F(StagesTab, AddBelowSavesWithoutALoaderAtTheNextPosition)
{
    open(true);
    pressOn(0, u"add_stage_below"_s);
    press(u"select_stage_type"_s);
    press(u"stage_type_filter"_s);
    press(u"save_button"_s);
    // No name was typed, so the new stage carries the label of its type, "Filter". It stands at
    // index 1, just below the card whose button was pressed.
    EXPECT_EQ(
        names(detail->stages), (QStringList { u"first"_s, u"Filter"_s, u"second"_s, u"third"_s }));
    EXPECT_EQ(names(stored().stages), names(detail->stages));
    EXPECT_EQ(updates, 1);
    // Adding below stores like a reorder, without a loader; saving an edit does open one.
    EXPECT_EQ(updatesUnderLoader, 0);
    EXPECT_EQ(openerRefreshes, 1);
    EXPECT_FALSE(shell.eventNames().contains(u"StageAdded"_s));
    EXPECT_EQ(nameOn(1), u"Filter"_s);
}

// One way of saving the stage above, with the columns and side tables that a stage added below it
// should then be offered.
struct BelowCase {
    const char *name;
    std::optional<QString> saveAs;
    QStringList offered; // column names the new stage sees
    QStringList tables;
};

// StagesTab is already a testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class AddBelowForks : public StagesTab, public testing::WithParamInterface<BelowCase> {};

TEST_P(AddBelowForks, TheColumnsOffered)
{
    auto add = std::make_shared<AddColumnConfig>(TableColumn(u"c"_s, ColumnType::text, u"c"_s));
    PipelineStage adds = stageOf(u"adds"_s, add, StageType::addColumn);
    // Decisive only together with `saveAs`. With side table "g" the added column "c" goes there,
    // and the main table still offers just "track". Without a side table the stage changes the
    // main table in spite of this flag, so "track" and "c" are offered.
    adds.applyMain = false;
    adds.saveAs = GetParam().saveAs;
    open(true, { adds });
    pressOn(0, u"add_stage_below"_s);
    auto *page = find<StageConfigWidget>(navigator.get(), u"stage_config"_s);
    ASSERT_TRUE(page);
    QStringList offered;
    for (const ColumnPtr &column : page->model().ctx().columns)
        offered.append(column->name);
    EXPECT_EQ(offered, GetParam().offered);
    QStringList tables;
    for (const ExportTable &table : page->model().ctx().tables)
        tables.append(table.name);
    EXPECT_EQ(tables, GetParam().tables);
    // Closes the page, so the test doesn't end with a stage half added.
    press(u"cancel_button"_s);
}

INSTANTIATE_TEST_SUITE_P(StagesTab, AddBelowForks,
    testing::Values(BelowCase { "sideTable", u"g"_s, { u"track"_s }, { u"g"_s } },
        BelowCase { "noSideTable", std::nullopt, { u"track"_s, u"c"_s }, {} }),
    [](const testing::TestParamInfo<BelowCase> &info) { return std::string(info.param.name); });

TEST_F(StagesTab, EditSavedUnderALoader)
{
    open(true);
    pressOn(2, u"edit_stage"_s);
    auto *page = find<StageConfigWidget>(navigator.get(), u"stage_config"_s);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->tabIndex(), 1);
    // The name field is on tab 0, while an existing stage opens on tab 1.
    find<QTabBar>(page, u"tab_bar"_s)->setCurrentIndex(0);
    settle();
    test::typeInto(page, u"stage_name_input"_s, u"last"_s);
    press(u"save_button"_s);
    EXPECT_EQ(names(detail->stages), (QStringList { u"first"_s, u"second"_s, u"last"_s }));
    EXPECT_EQ(names(stored().stages), names(detail->stages));
    // Exactly one update, made while the loader was showing.
    EXPECT_EQ(updatesUnderLoader, 1);
    EXPECT_EQ(openerRefreshes, 1);
    EXPECT_EQ(nameOn(2), u"last"_s);
    EXPECT_EQ(navigator->depth(), 2);
}

TEST_F(StagesTab, EditCancelledStillRefreshes)
{
    open(true);
    pressOn(1, u"edit_stage"_s);
    press(u"cancel_button"_s);
    // A cancelled edit refreshes the opener just as a cancelled add does, with nothing stored.
    EXPECT_EQ(openerRefreshes, 1);
    EXPECT_EQ(updates, 0);
}

TEST_F(StagesTab, TheDraggedCardIsEnlargedAlongAnEaseInOutCurve)
{
    QPixmap card(QSize(200, 100));
    card.fill(Qt::red);
    EXPECT_EQ(PipelineStages::proxyDecorator(card, 0, 0).size(), QSize(200, 100));
    // Fully lifted, the picture grows by 2 per cent: 200 by 100 becomes 204 by 102. Half-way the
    // growth is 1 per cent, giving 202 by 101.
    EXPECT_EQ(PipelineStages::proxyDecorator(card, 0, 1).size(), QSize(204, 102));
    const QSize half = PipelineStages::proxyDecorator(card, 0, 0.5).size();
    EXPECT_EQ(half, QSize(202, 101));
    EXPECT_DOUBLE_EQ(PipelineStages::proxyScale(0), 1.0);
    EXPECT_DOUBLE_EQ(PipelineStages::proxyScale(1), 1.02);
    EXPECT_NEAR(PipelineStages::proxyScale(0.5), 1.01, 1e-9);
    // Slow at both ends: a tenth of the way gives well under a tenth of the growth.
    EXPECT_LT(PipelineStages::proxyScale(0.1) - 1, 0.0002);
    // The mirror of the check above: of the full growth of 0.02, under a hundredth may be done at
    // 0.1 and over 99 hundredths must be done at 0.9. A straight line would give 0.002 and 0.018
    // and fail both.
    EXPECT_GT(PipelineStages::proxyScale(0.9) - 1, 0.0198);
}

} // namespace
} // namespace plenwick
