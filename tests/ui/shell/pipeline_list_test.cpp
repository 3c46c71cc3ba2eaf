/*
 * Tests the pipeline list page through the whole shell: its layout, its empty state, creating and
 * loading pipelines, failed or late listings, and share codes typed as a name. The tests fill a
 * store first, show the root and then act on widgets found by their keys, where a pipeline's tile
 * has the pipeline's id as its key. FailingStore and GatedStore replace the store where a test
 * needs an error or a chosen order of answers, and FakeService where it needs a signed-in user.
 * The results are read from the list, the navigator depth, the preferences and the log of event
 * names.
 */
#include "pipeline/model/random_id.h"
#include "pipeline/services/global_pipeline_service.h"
#include "pipeline/services/local_pipeline_service.h"
#include "pipeline/services/settings_preference_store.h"
#include "support/fake_service.h"
#include "support/recording_page_context.h"
#include "support/run_task.h"
#include "ui/editor/pipeline_edit.h"
#include "ui/kit/adaptive_sheet_form.h"
#include "ui/kit/navigator.h"
#include "ui/kit/route_result.h"
#include "ui/shell/beginner_tutorial.h"
#include "ui/shell/demo_list.h"
#include "ui/shell/edit_name.h"
#include "ui/shell/pipeline_tile.h"
#include "ui/shell/shell_fixture.h"
#include "ui/ui_test_support.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::find;
using test::press;
using test::settle;

// The editor page on top, opened as a full page.
PipelineEdit *topEditor(Plenwick &root)
{
    // Gives null when another kind of page is on top, which the tests also use to show that no
    // editor has opened.
    return qobject_cast<PipelineEdit *>(root.navigator()->topContent());
}

// Looks the sheet up anew on each call, so it gives null once the sheet has closed, where a
// pointer kept from before would dangle.
AdaptiveSheetForm *openSheet(Plenwick &root)
{
    return qobject_cast<AdaptiveSheetForm *>(root.navigator()->topContent());
}

// Has one text column and no exports. The random id lets one test store several of these side by
// side.
PipelineDetail pipelineNamed(const QString &name, const QString &description = {})
{
    PipelineDetail detail;
    detail.id = randomId();
    detail.name = name;
    detail.description = description;
    detail.input.columns.push_back(std::make_shared<TableColumn>(u"track"_s, ColumnType::text));
    return detail;
}

// Writes through the same service the page reads from. Call it before showRoot, since the page is
// not told about pipelines added this way.
void seed(test::Shell &shell, PipelineDetail detail)
{
    RecordingPageContext context;
    runTask(shell.servicePack->pipelineService().create(context, std::move(detail)));
}

struct SizeCase {
    int width;
    int height;
    bool wide;
};

// This suite has no name generator, so its tests are just numbered. The size printed here, such as
// 420x800, tells which case failed.
void PrintTo(const SizeCase &c, std::ostream *os)
{
    *os << c.width << 'x' << c.height;
}

class WideFlag : public testing::TestWithParam<SizeCase> {};

// Checks one decision in three places: the plain function, the page that follows the window, and
// the REST client that has to be told. A layout change that misses the client would fail here.
TEST_P(WideFlag, FollowsTheWindowAndReachesTheRestClient)
{
    const QSize size(GetParam().width, GetParam().height);
    EXPECT_EQ(PipelineList::wideFor(size), GetParam().wide);
    test::Shell shell;
    auto root = shell.showRoot(size);
    PipelineList *list = test::listOf(*root);
    EXPECT_EQ(list->size(), size);
    EXPECT_EQ(list->isWide(), GetParam().wide);
    EXPECT_EQ(shell.apiClient->wide(), GetParam().wide);
    // The page's own "+"; in the wide layout it is hidden and leaves its key to the wide list.
    QPushButton *plus = nullptr;
    // The button is found by its tooltip because its object name depends on the layout, which is
    // the very thing checked below.
    for (auto *button : list->findChildren<QPushButton *>()) {
        if (button->toolTip() == u"Increment"_s)
            plus = button;
    }
    ASSERT_TRUE(plus);
    EXPECT_EQ(plus->isVisible(), !GetParam().wide);
    EXPECT_EQ(plus->objectName() == u"add_pipeline"_s, !GetParam().wide);
    // The wide list must not exist at all in the narrow layout; being hidden is not enough.
    EXPECT_EQ(find(root.get(), u"pipeline_list_wide"_s) != nullptr, GetParam().wide);
}

// Both dimensions count. At a height of 600, a width of 1000 is narrow and 1001 is wide. At a
// width of 1200, a height of 900 (ratio 1.33) is wide but 1000 (ratio 1.2) is not, and 1250 by
// 1000, a ratio of exactly 1.25, is still narrow.
INSTANTIATE_TEST_SUITE_P(PipelineList, WideFlag,
    testing::Values(SizeCase { 1200, 900, true }, SizeCase { 1200, 1000, false },
        SizeCase { 1250, 1000, false }, SizeCase { 1000, 600, false }, SizeCase { 1001, 600, true },
        SizeCase { 420, 800, false }));

// The same window goes from narrow to wide and back, so the page has to switch in both directions
// without being built again. The client must follow each time.
TEST(PipelineList, ResizingSwitchesTheLayoutAtOnce)
{
    test::Shell shell;
    auto root = shell.showRoot({ 420, 800 });
    root->resize(1200, 900);
    settle();
    EXPECT_TRUE(test::listOf(*root)->isWide());
    EXPECT_TRUE(shell.apiClient->wide());
    root->resize(900, 900);
    settle();
    EXPECT_FALSE(test::listOf(*root)->isWide());
    EXPECT_FALSE(shell.apiClient->wide());
}

TEST(PipelineList, EmptyNarrowStoreShowsTheFourStartsAndThePlusButton)
{
    test::Shell shell;
    auto root = shell.showRoot();
    for (const QString &key : { u"add_pipeline_l"_s, u"view_tutorial"_s, u"load_sample_pipeline"_s,
             u"view_all_samples"_s })
        EXPECT_TRUE(find(root.get(), key)) << key.toStdString();
    auto *add = find<QPushButton>(root.get(), u"add_pipeline"_s);
    ASSERT_TRUE(add);
    EXPECT_TRUE(add->isVisible());
    EXPECT_EQ(add->toolTip(), u"Increment"_s);
    // In the bottom right corner of the page.
    const QRect placed(add->mapTo(root.get(), QPoint(0, 0)), add->size());
    // The rectangle is in the root's coordinates, so it can be compared with the window. The
    // button must lie fully inside it, with its top and left edges past the middle.
    EXPECT_TRUE(root->rect().contains(placed));
    EXPECT_GT(placed.top(), root->height() / 2);
    EXPECT_GT(placed.left(), root->width() / 2);
    EXPECT_TRUE(find(root.get(), u"settings_button"_s));
    EXPECT_FALSE(test::listOf(*root)->isLoading());
}

// Follows a new pipeline from the name sheet to the store, the editor, the list and the event log.
// Save stays disabled until there is a name; a description alone does not enable it.
TEST(PipelineList, CreatingStoresThePipelineAndOpensItsEditor)
{
    test::Shell shell;
    auto root = shell.showRoot();
    press(root.get(), u"add_pipeline"_s);
    AdaptiveSheetForm *sheet = openSheet(*root);
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->saveButton()->isEnabled());
    test::typeInto(sheet, u"pipeline_desc_input"_s, u"Only a description"_s);
    EXPECT_FALSE(sheet->saveButton()->isEnabled()); // the name is still empty
    test::typeInto(sheet, u"pipeline_name_input"_s, u"Monthly report"_s);
    EXPECT_TRUE(sheet->saveButton()->isEnabled());
    press(sheet, u"save_button"_s);

    PipelineEdit *editor = topEditor(*root);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->detail()->name, u"Monthly report"_s);
    // The local store keeps the ids of its pipelines under this preference, so one save must leave
    // one entry.
    ASSERT_EQ(shell.prefs->getStringList(u"ids"_s)->size(), 1);
    press(editor, u"back_button"_s);
    const auto &pipelines = test::listOf(*root)->pipelines();
    ASSERT_EQ(pipelines.size(), 1u);
    EXPECT_EQ(pipelines[0]->name, u"Monthly report"_s);
    EXPECT_EQ(pipelines[0]->description, u"Only a description"_s);
    EXPECT_EQ(pipelines[0]->id.size(), 6);
    // The tile can be found by the pipeline's id, which other tests rely on when they tap or
    // inspect it.
    EXPECT_TRUE(find(root.get(), pipelines[0]->id));
    // OpenEditor comes first although it does not stand for the editor page: LandingButtons sees
    // it as well where no editor opens. The last two events belong to the creation, the second of
    // them only once it has succeeded.
    EXPECT_EQ(shell.eventNames(),
        (QStringList { u"OpenEditor"_s, u"CreatePipeline"_s, u"PipelineCreated"_s }));
}

// The 70 and 700 characters are more than the two fields take. Text that is too long is cut at the
// limit and does not block Save, so the stored lengths must equal the limits exactly.
TEST(PipelineList, NameAndDescriptionKeepTheirLimits)
{
    test::Shell shell;
    auto root = shell.showRoot();
    press(root.get(), u"add_pipeline"_s);
    AdaptiveSheetForm *sheet = openSheet(*root);
    ASSERT_TRUE(sheet);
    test::typeInto(sheet, u"pipeline_name_input"_s, QString(70, u'n'));
    test::typeInto(sheet, u"pipeline_desc_input"_s, QString(700, u'd'));
    press(sheet, u"save_button"_s);
    press(topEditor(*root), u"back_button"_s);
    const auto &pipelines = test::listOf(*root)->pipelines();
    ASSERT_EQ(pipelines.size(), 1u);
    EXPECT_EQ(pipelines[0]->name.size(), pipelineNameMaxLength);
    EXPECT_EQ(pipelines[0]->description.size(), pipelineDescriptionMaxLength);
}

TEST(PipelineList, CancellingTheNameSheetCreatesNothing)
{
    test::Shell shell;
    auto root = shell.showRoot();
    press(root.get(), u"add_pipeline"_s);
    AdaptiveSheetForm *sheet = openSheet(*root);
    ASSERT_TRUE(sheet);
    test::typeInto(sheet, u"pipeline_name_input"_s, u"Never stored"_s);
    press(sheet, u"cancel_button"_s);
    EXPECT_EQ(root->navigator()->depth(), 1);
    // The preference may be absent altogether when nothing was ever stored, so a missing list
    // counts as an empty one.
    EXPECT_TRUE(shell.prefs->getStringList(u"ids"_s).value_or(QStringList()).isEmpty());
    EXPECT_TRUE(test::listOf(*root)->pipelines().empty());
    EXPECT_FALSE(shell.eventNames().contains(u"PipelineCreated"_s));
}

// Two shells use the same settings file one after the other. The inner block destroys the first
// one, with its store and widgets, before the second opens the file, so what the second shows was
// read back from disk.
TEST(PipelineList, AStoredPipelineSurvivesARestartOfTheStore)
{
    // Declared first so that the folder, which is deleted with this object, outlasts both shells.
    QTemporaryDir folder;
    const QString path = folder.filePath(u"preferences.ini"_s);
    {
        test::Shell shell(std::make_shared<SettingsPreferenceStore>(path));
        auto root = shell.showRoot();
        press(root.get(), u"add_pipeline_l"_s);
        test::typeInto(openSheet(*root), u"pipeline_name_input"_s, u"Kept"_s);
        press(openSheet(*root), u"save_button"_s);
    }
    test::Shell shell(std::make_shared<SettingsPreferenceStore>(path));
    auto root = shell.showRoot();
    const auto &pipelines = test::listOf(*root)->pipelines();
    ASSERT_EQ(pipelines.size(), 1u);
    EXPECT_EQ(pipelines[0]->name, u"Kept"_s);
    auto *tile = find<PipelineTile>(root.get(), pipelines[0]->id);
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->title(), u"Kept"_s);
}

TEST(PipelineList, AnInvalidPipelineShowsTheRedIcon)
{
    test::Shell shell;
    PipelineDetail valid = pipelineNamed(u"Fine"_s, u"Exports its one column"_s);
    ExportConfig output(mainTableName, u"csv"_s);
    // The export names its column by id, here that of the pipeline's only input column, and this
    // is what makes the pipeline valid.
    output.configs.push_back({ valid.input.columns[0]->id });
    valid.exports.push_back(output);
    PipelineDetail invalid = pipelineNamed(u"Broken"_s);
    ExportConfig broken(mainTableName, u"csv"_s);
    broken.configs.push_back({ u"nobody"_s }); // no input column or stage provides it
    invalid.exports.push_back(broken);
    // The invalid one is stored last, so it has to come out at index 0 in the check at the end.
    seed(shell, valid);
    seed(shell, invalid);

    auto root = shell.showRoot();
    auto *validTile = find<PipelineTile>(root.get(), valid.id);
    auto *invalidTile = find<PipelineTile>(root.get(), invalid.id);
    ASSERT_TRUE(validTile && invalidTile);
    EXPECT_TRUE(validTile->isValid());
    EXPECT_FALSE(find(validTile, u"invalid_icon"_s));
    EXPECT_FALSE(invalidTile->isValid());
    EXPECT_TRUE(find(invalidTile, u"invalid_icon"_s));
    // Only the first pipeline was given a description. For an empty one the tile has no
    // description label at all, not even a hidden one.
    EXPECT_TRUE(find(validTile, u"pipeline_description"_s));
    EXPECT_FALSE(find(invalidTile, u"pipeline_description"_s));
    // Newest first.
    const auto &pipelines = test::listOf(*root)->pipelines();
    ASSERT_EQ(pipelines.size(), 2u);
    EXPECT_EQ(pipelines[0]->id, invalid.id);
}

TEST(PipelineList, TappingATileOpensItsActionsSheet)
{
    test::Shell shell;
    PipelineDetail detail = pipelineNamed(u"Tapped"_s);
    seed(shell, detail);
    auto root = shell.showRoot();
    test::tap(find(root.get(), detail.id));
    // The list page and one sheet above it. In the narrow layout the actions come as a bottom
    // sheet.
    ASSERT_EQ(root->navigator()->depth(), 2);
    EXPECT_EQ(root->navigator()->kindAt(1), RouteKind::bottomSheet);
    EXPECT_EQ(root->navigator()->topContent()->objectName(), u"pipeline_actions"_s);
}

// Loading the sample must add a fresh copy with its own id on each call and not overwrite the
// earlier one. The checks on stages, exports and columns apply to both copies, so the second load
// must be as complete as the first.
TEST(PipelineList, LoadSamplePipelineTwiceMakesTwoCopies)
{
    test::Shell shell;
    auto root = shell.showRoot();
    press(root.get(), u"load_sample_pipeline"_s);
    EXPECT_EQ(test::listOf(*root)->pipelines().size(), 1u);
    // The list has pipelines now: the next copy comes the same way.
    PipelineList *list = test::listOf(*root);
    runTask(list->loadSamplePipeline());
    settle();
    const auto &pipelines = list->pipelines();
    ASSERT_EQ(pipelines.size(), 2u);
    EXPECT_NE(pipelines[0]->id, pipelines[1]->id);
    for (const auto &sample : pipelines) {
        EXPECT_EQ(sample->name, u"[ETL] Spotify Tracks Demo 1"_s);
        EXPECT_EQ(sample->stages.size(), 3u);
        ASSERT_EQ(sample->exports.size(), 1u);
        EXPECT_EQ(sample->exports[0].sheetName, u"=COLUMN(\"JKEtc4\")"_s);
        EXPECT_EQ(sample->input.columns.size(), 6u);
    }
    // Loading a sample leaves the user on the list: no editor opens and the loader is closed
    // again.
    EXPECT_EQ(root->navigator()->depth(), 1);
    EXPECT_FALSE(find(root.get(), u"loader_dialog"_s));
}

// The key is the object name of a button on the empty list, and event is the name it must log.
struct StartCase {
    const char *key;
    const char *event;
    const char *opens; // "Beginner Tutorial", "ETL Demo" (the sample list), "" when nothing opens
};

void PrintTo(const StartCase &c, std::ostream *os)
{
    *os << c.key;
}

class LandingButtons : public testing::TestWithParam<StartCase> {};

// Presses one button of the empty list and checks both its log entry and what opens.
TEST_P(LandingButtons, LogTheirEventBeforeTheirAction)
{
    test::Shell shell;
    auto root = shell.showRoot();
    press(root.get(), QString::fromUtf8(GetParam().key));
    // The action may log more events of its own, so only a minimum is asked for. It has to be an
    // ASSERT because the next lines read the first two entries.
    ASSERT_GE(shell.eventNames().size(), 2);
    EXPECT_EQ(shell.eventNames()[0], u"OpenEditor"_s);
    EXPECT_EQ(shell.eventNames()[1], QString::fromUtf8(GetParam().event));
    const QString opens = QString::fromUtf8(GetParam().opens);
    if (opens.isEmpty()) {
        EXPECT_EQ(root->navigator()->depth(), 1);
    } else if (opens == u"ETL Demo") {
        EXPECT_TRUE(qobject_cast<DemoList *>(root->navigator()->topContent()));
    } else {
        // Stops a new case with an unknown value of opens here, before it is taken for the
        // tutorial.
        ASSERT_EQ(opens, u"Beginner Tutorial");
        auto *tutorial = qobject_cast<BeginnerTutorial *>(root->navigator()->topContent());
        ASSERT_TRUE(tutorial);
        // The narrow list opens the narrow text.
        EXPECT_EQ(tutorial->text(), beginnerTutorialText(false, {}));
    }
}

INSTANTIATE_TEST_SUITE_P(PipelineList, LandingButtons,
    testing::Values(StartCase { "view_tutorial", "LandingTutorial", "Beginner Tutorial" },
        StartCase { "load_sample_pipeline", "LandingFastDemo", "" },
        StartCase { "view_all_samples", "LandingAllDemo", "ETL Demo" }));

// The landing button adds one event of its own to the three logged for the plus button, and it
// comes before CreatePipeline. The steps after the press are the same in both cases.
TEST(PipelineList, LandingCreateLogsItsEventsInOrder)
{
    test::Shell shell;
    auto root = shell.showRoot();
    press(root.get(), u"add_pipeline_l"_s);
    test::typeInto(openSheet(*root), u"pipeline_name_input"_s, u"From the landing"_s);
    press(openSheet(*root), u"save_button"_s);
    press(topEditor(*root), u"back_button"_s);
    EXPECT_EQ(shell.eventNames(),
        (QStringList {
            u"OpenEditor"_s, u"LandingCreate"_s, u"CreatePipeline"_s, u"PipelineCreated"_s }));
    EXPECT_EQ(test::listOf(*root)->pipelines().size(), 1u);
}

// The test keeps its own pointer to the store, so it can end the failure while the page is open.
// Retry must then recover the same page without a new shell.
TEST(PipelineList, AFailedListingOffersARetry)
{
    auto prefs = std::make_shared<MemoryPreferenceStore>();
    auto store = std::make_shared<test::FailingStore>(prefs);
    store->failList = true;
    test::Shell shell(prefs, store);
    auto root = shell.showRoot();
    PipelineList *list = test::listOf(*root);
    EXPECT_TRUE(list->hasFailed());
    EXPECT_FALSE(list->isLoading());
    auto *error = find<QWidget>(root.get(), u"list_error"_s);
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->isVisible());
    // The button still exists while the error is shown, so its visibility is checked and not its
    // absence.
    EXPECT_FALSE(find(root.get(), u"settings_button"_s)->isVisible());
    store->failList = false;
    press(root.get(), u"retry_button"_s);
    EXPECT_FALSE(list->hasFailed());
    EXPECT_FALSE(error->isVisible());
    EXPECT_TRUE(find(root.get(), u"add_pipeline_l"_s)->isVisible());
}

// Lets the store fail on create in two places, the sample and the name sheet. In both the loader
// must close and an error must open, or the user would be locked out behind the loader.
TEST(PipelineList, TheLoaderNeverStaysOpenWhenTheStoreThrows)
{
    auto prefs = std::make_shared<MemoryPreferenceStore>();
    auto store = std::make_shared<test::FailingStore>(prefs);
    store->failCreate = true;
    test::Shell shell(prefs, store);
    auto root = shell.showRoot();

    press(root.get(), u"load_sample_pipeline"_s);
    EXPECT_FALSE(find(root.get(), u"loader_dialog"_s));
    ASSERT_TRUE(find(root.get(), u"error_dialog"_s));
    press(root.get(), u"Done"_s);
    // The sample has no form to go back to, so after the error only the list is left. The name
    // sheet below behaves differently.
    EXPECT_EQ(root->navigator()->depth(), 1);

    press(root.get(), u"add_pipeline"_s);
    test::typeInto(openSheet(*root), u"pipeline_name_input"_s, u"Not written"_s);
    press(openSheet(*root), u"save_button"_s);
    EXPECT_FALSE(find(root.get(), u"loader_dialog"_s));
    ASSERT_TRUE(find(root.get(), u"error_dialog"_s));
    press(root.get(), u"Done"_s);
    // The sheet stays for another try; Cancel then leaves nothing behind.
    ASSERT_TRUE(openSheet(*root));
    press(openSheet(*root), u"cancel_button"_s);
    EXPECT_EQ(root->navigator()->depth(), 1);
    EXPECT_FALSE(find(root.get(), u"loader_dialog"_s));
    EXPECT_TRUE(test::listOf(*root)->pipelines().empty());
    EXPECT_FALSE(shell.eventNames().contains(u"PipelineCreated"_s));
}

// While a refresh is under way the old entries have to stay in place under the cover, so the page
// does not flash empty.
TEST(PipelineList, APendingListingKeepsTheLastListUnderTheLoadingLayer)
{
    FakeService service;
    service.addPipeline(randomId(), pipelineNamed(u"On the server"_s).toJson());
    test::Shell shell({}, {}, service.baseAddress());
    runTask(shell.servicePack->setToken(u"token"_s));
    auto root = shell.showRoot();
    PipelineList *list = test::listOf(*root);
    ASSERT_TRUE(test::waitUntil([&] { return !list->isLoading(); }));
    ASSERT_EQ(list->pipelines().size(), 1u);
    // The cover exists from the start and is only shown and hidden, so one pointer serves the
    // whole test.
    auto *cover = find<QWidget>(root.get(), u"overlay_loader_cover"_s);
    ASSERT_TRUE(cover);
    EXPECT_FALSE(cover->isVisible());

    FakeService::Reply slow;
    // The slow reply repeats what the service holds, so the list after the refresh equals the one
    // before and only the delay makes a difference.
    slow.body = QByteArray::fromStdString(service.pipelines().dump());
    slow.delay = std::chrono::milliseconds(300);
    // Queued after the first listing has ended, so the delay hits the refresh below and not the
    // opening of the page.
    service.queueReply(u"GET"_s, u"/v1/pipelines"_s, slow);
    list->refresh();
    settle();
    EXPECT_TRUE(list->isLoading());
    EXPECT_TRUE(cover->isVisible());
    EXPECT_EQ(list->pipelines().size(), 1u);
    EXPECT_TRUE(find(root.get(), list->pipelines()[0]->id));
    ASSERT_TRUE(test::waitUntil([&] { return !list->isLoading(); }));
    EXPECT_FALSE(cover->isVisible());
}

// A store whose listings answer only when the test says so, in whatever order it likes.
class GatedStore : public test::FailingStore {
public:
    using FailingStore::FailingStore;

    // One pending listing. It is shared between the vector and the suspended coroutine, so it
    // stays alive for as long as either needs it.
    struct Call {
        RouteResult gate;
        std::optional<PipelineListing> listing; // none: the listing fails
    };
    // In the order of the calls and never shortened, so an index taken by a test keeps meaning the
    // same call.
    std::vector<std::shared_ptr<Call>> calls;

    QCoro::Task<PipelineListing> listPipelines(PageContext &) override
    {
        auto call = std::make_shared<Call>();
        calls.push_back(call);
        // The coroutine waits here until the test completes the gate. The listing is read only
        // afterwards, so its value at that moment decides between an answer and an error.
        co_await call->gate;
        if (!call->listing)
            throw PipelineStoreError("the list could not be read");
        co_return *call->listing;
    }

    void answer(size_t index, std::vector<PipelineDetail> pipelines)
    {
        // The listing is set before the gate is completed, since completing it may resume the
        // waiting coroutine at once. In the other order that coroutine would find no listing and
        // throw.
        calls.at(index)->listing = PipelineListing { std::move(pipelines), {} };
        calls.at(index)->gate.complete({});
    }
    // Opens the gate without a listing, which makes the waiting call throw.
    void fail(size_t index) { calls.at(index)->gate.complete({}); }
};

struct StaleCase {
    const char *label;
    bool olderFails;
};

void PrintTo(const StaleCase &c, std::ostream *os)
{
    *os << c.label;
}

class StaleListings : public testing::TestWithParam<StaleCase> {};

// Starts a second refresh while the first is pending, answers the newer one and then lets the
// older one end. If opening the page made one call, older is 0 and the refresh is call 1: call 1
// is answered first, then call 0 is answered or fails.
TEST_P(StaleListings, AnOlderRefreshThatAnswersLaterChangesNothing)
{
    auto prefs = std::make_shared<MemoryPreferenceStore>();
    auto store = std::make_shared<GatedStore>(prefs);
    test::Shell shell(prefs, store);
    auto root = shell.showRoot();
    PipelineList *list = test::listOf(*root);
    ASSERT_FALSE(store->calls.empty());
    // The latest call made while opening the page, which is still waiting at its gate.
    const size_t older = store->calls.size() - 1;
    // Connected after the page has opened, so it counts only the listings accepted from here on.
    int listed = 0;
    QObject::connect(list, &PipelineList::listed, list, [&listed] { ++listed; });
    list->refresh();
    ASSERT_EQ(store->calls.size(), older + 2);
    const PipelineDetail newest = pipelineNamed(u"Newest"_s);
    store->answer(older + 1, { newest });
    settle();
    // The newest answer ends the loading state even though an older call is still open.
    ASSERT_FALSE(list->isLoading());
    ASSERT_EQ(list->pipelines().size(), 1u);
    ASSERT_EQ(listed, 1);

    if (GetParam().olderFails)
        store->fail(older);
    else
        store->answer(older, { pipelineNamed(u"Stale"_s), pipelineNamed(u"Staler"_s) });
    settle();
    // The late result has to be dropped completely: no signal, no return to loading, no error page
    // and no change to the entries. This applies to an older failure just as to an older success.
    EXPECT_EQ(listed, 1);
    EXPECT_FALSE(list->isLoading());
    EXPECT_FALSE(list->hasFailed());
    ASSERT_EQ(list->pipelines().size(), 1u);
    EXPECT_EQ(list->pipelines()[0]->name, u"Newest"_s);
    EXPECT_TRUE(find(root.get(), newest.id));
    EXPECT_FALSE(find(root.get(), u"list_error"_s)->isVisible());
}

INSTANTIATE_TEST_SUITE_P(PipelineList, StaleListings,
    testing::Values(
        StaleCase { "older_lists_other_pipelines", false }, StaleCase { "older_fails", true }),
    [](const auto &info) { return std::string(info.param.label); });

// Types text one character after the other, as a user would.
void typeSlowly(QWidget *sheet, const QString &text)
{
    // Passes each prefix in turn: "@abc12" arrives in six steps, beginning with "@". A check that
    // runs on every change therefore sees the unfinished codes too.
    for (qsizetype length = 1; length <= text.size(); ++length)
        test::typeInto(sheet, u"pipeline_name_input"_s, text.left(length));
}

// A share code typed as the name starts the import by itself; Save is never pressed. The sheet
// closes and the copy appears in the list next to the original, as both belong to the same
// signed-in user.
TEST(EditName, AShareCodeWhileSignedInCopiesTheSharedPipeline)
{
    FakeService service;
    const QString shared = randomId();
    service.addPipeline(shared, pipelineNamed(u"Shared one"_s).toJson());
    test::Shell shell({}, {}, service.baseAddress());
    runTask(shell.servicePack->setToken(u"token"_s));
    RecordingPageContext context;
    const QString code = runTask(shell.servicePack->pipelineService().share(context, shared));
    // The code from the service must have the form that the name field recognises. Otherwise the
    // import below would never start and the test would only run into its wait.
    ASSERT_TRUE(shareCodeOf(u"@"_s + code)) << code.toStdString();

    auto root = shell.showRoot();
    PipelineList *list = test::listOf(*root);
    ASSERT_TRUE(test::waitUntil([&] { return !list->isLoading(); }));
    ASSERT_EQ(list->pipelines().size(), 1u);
    press(root.get(), u"add_pipeline"_s);
    typeSlowly(openSheet(*root), u"@"_s + code);
    // All three conditions are needed: the sheet is closed, the refresh has ended and the second
    // pipeline has arrived. Any one alone could be met too early.
    ASSERT_TRUE(test::waitUntil([&] {
        return root->navigator()->depth() == 1 && !list->isLoading()
            && list->pipelines().size() == 2;
    }));
    // The slow typing must not send requests for the unfinished codes or send the full one twice.
    EXPECT_EQ(service.requests(u"POST"_s, u"/v1/pipelines/share/"_s + code).size(), 1u);
    EXPECT_FALSE(topEditor(*root)); // no editor after an import
    EXPECT_FALSE(shell.eventNames().contains(u"PipelineCreated"_s));
}

// The text has the form of a share code, but without a sign-in there is no import. The sheet must
// stay open through the typing, and Save then stores the text as the name, "@" included.
TEST(EditName, AShareCodeWhileSignedOutIsAnOrdinaryName)
{
    test::Shell shell;
    auto root = shell.showRoot();
    press(root.get(), u"add_pipeline"_s);
    typeSlowly(openSheet(*root), u"@abc12"_s);
    ASSERT_TRUE(openSheet(*root));
    press(openSheet(*root), u"save_button"_s);
    ASSERT_TRUE(topEditor(*root));
    EXPECT_EQ(topEditor(*root)->detail()->name, u"@abc12"_s);
}

// Two near misses while signed in: "@ABC12" has the right length but capital letters, and "@abc1"
// is one character short. Neither may close the sheet or send a request.
TEST(EditName, UpperCaseOrShortCodesStartNoImportWhileSignedIn)
{
    FakeService service;
    test::Shell shell({}, {}, service.baseAddress());
    runTask(shell.servicePack->setToken(u"token"_s));
    auto root = shell.showRoot();
    PipelineList *list = test::listOf(*root);
    ASSERT_TRUE(test::waitUntil([&] { return !list->isLoading(); }));
    press(root.get(), u"add_pipeline"_s);
    typeSlowly(openSheet(*root), u"@ABC12"_s);
    test::typeInto(openSheet(*root), u"pipeline_name_input"_s, u"@abc1"_s);
    settle();
    EXPECT_TRUE(openSheet(*root));
    // Goes through all recorded requests and compares only the start of the path, so an import
    // with any code at all would be noticed.
    for (const auto &request : service.requests())
        EXPECT_FALSE(request.path.startsWith(u"/v1/pipelines/share/"_s))
            << request.path.toStdString();
}

} // namespace
} // namespace plenwick
