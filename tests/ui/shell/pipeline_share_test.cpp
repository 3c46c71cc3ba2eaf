// The shared-pipeline page over a loopback service that serves shares under their uids, and
// a reachability check the test sets: its loads and their displays, the layout rule, the
// account row, "Clone", "Run this pipeline" and the way back from a run.
#include "pipeline/model/shared_pipeline.h"
#include "pipeline/services/analytics_service.h"
#include "pipeline/services/api_client.h"
#include "pipeline/services/global_pipeline_service.h"
#include "pipeline/services/local_pipeline_service.h"
#include "pipeline/services/pipeline_service.h"
#include "pipeline/services/service_pack.h"
#include "pipeline/stages/add_column_config.h"
#include "pipeline/stages/update_column_config.h"
#include "support/fake_identity_service.h"
#include "support/fake_service.h"
#include "support/recording_page_context.h"
#include "support/run_task.h"
#include "ui/kit/list_tile.h"
#include "ui/kit/navigator.h"
#include "ui/run/run_flow_support.h"
#include "ui/run/run_widget.h"
#include "ui/shell/auth_gate.h"
#include "ui/shell/demo_list.h"
#include "ui/shell/demo_pipelines.h"
#include "ui/shell/pipeline_list.h"
#include "ui/shell/pipeline_share.h"
#include "ui/shell/share_fixture.h"
#include "ui/ui_test_support.h"

#include <QAbstractButton>
#include <QLabel>
#include <gtest/gtest.h>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::DemoWorld;
using test::find;
using test::press;
using test::ScopedReachability;
using test::serveSample;
using test::settle;

// Counts the GETs the fake service has recorded for one sample's share. The count runs on through
// the test, so 1 after opening and 2 after a reload means exactly one further load. The index into
// etlDemos() is not checked, so it must name an existing sample.
int shareFetches(const FakeService &service, int sample)
{
    return int(
        service.requests(u"GET"_s, u"/v1/pipelines/share/"_s + etlDemos()[size_t(sample)].shareUid)
            .size());
}

TEST(PipelineShare, AFailedFetchFallsBackOnTheDocument)
{
    DemoWorld world(true);
    const DemoPipeline &demo = etlDemos()[0];
    // The failing reply has to be in place before the tile is tapped, because the tap opens the
    // page and starts its load.
    world.service.setReply(u"GET"_s, u"/v1/pipelines/share/"_s + demo.shareUid, { 500, "{}" });
    test::tap(world.tile(0));
    // The REST client shows the server's error over the page first.
    QWidget *error = nullptr;
    // The predicate stores what it finds, so once the wait succeeds `error` already points at the
    // dialog and needs no second lookup.
    ASSERT_TRUE(test::waitUntil(
        [&] { return (error = find(world.navigator(), u"error_dialog"_s)) != nullptr; }));
    // The dialog is closed before the pipeline is awaited, so the test does not depend on whether
    // the page falls back at once or after the error is dismissed.
    press(error, u"Done"_s);
    ASSERT_TRUE(test::waitUntil(
        [&] { return world.sharePage() && world.sharePage()->pipeline().has_value(); }));
    EXPECT_EQ(world.sharePage()->pipeline()->detail.name, u"[ETL] Spotify Tracks Demo 1"_s);
    // A lower bound, so the check holds however often the client tries a request that ends in a
    // 500. It proves that the name above came after a real attempt at the service and not from
    // skipping the fetch.
    EXPECT_GE(
        world.service.requests(u"GET"_s, u"/v1/pipelines/share/"_s + demo.shareUid).size(), 1u);
}

TEST(PipelineShare, AnUnknownUidWithoutADocumentIsTheFailureTextAlone)
{
    ScopedReachability reach(true);
    FakeService service;
    test::Shell shell { {}, {}, service.baseAddress() };
    // The client's pause function is replaced by a coroutine that returns at once, so a wait taken
    // through it costs the test no time.
    shell.apiClient->client().setWait(
        [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; });
    auto navigator = test::makeNavigator({ 800, 600 });
    // The page is given two bundles: the program's own, and this copy, whose pipeline service is
    // the server's and runs on the copy's API client. No cached document is passed, which leaves
    // the page nothing to show when the fetch fails.
    std::shared_ptr<ServicePack> copy = shell.servicePack->clone();
    copy->setPipelineService(std::make_shared<GlobalPipelineService>(copy->apiClient()));
    auto *page = new PipelineShare(
        { .pack = shell.servicePack.get(), .ownPack = copy, .uid = u"nobody"_s });
    navigator->push(page);
    settle();
    // The label is looked up once and then watched for visibility, so it must be part of the page
    // before the load has failed. Waiting for it to exist would prove nothing about the failure.
    auto *failure = find<QLabel>(page, u"share_failure"_s);
    ASSERT_TRUE(test::waitUntil([&] { return failure->isVisible(); }));
    // Exactly one GET: the answer for an unknown uid is taken as final and not asked for again.
    EXPECT_EQ(service.requests(u"GET"_s, u"/v1/pipelines/share/nobody"_s).size(), 1u);
    EXPECT_FALSE(failure->text().isEmpty());
    // The app bar is still in the widget tree here, just hidden, which is why visibility is
    // checked and not a null lookup.
    EXPECT_FALSE(find(page, u"app_bar"_s)->isVisible());
    EXPECT_FALSE(page->pipeline());
}

// One window size and the layout it should give. `size` is the whole navigator, while `name`
// speaks of the body: 800x650 is called "wide800x600", the difference of 50 being left to the app
// bar.
struct PipelineShareLayoutCase {
    const char *name;
    QSize size;
    bool wide;
};

class ShareLayout : public testing::TestWithParam<PipelineShareLayoutCase> {};

// Runs with the service unreachable and the sample's document at hand, so the geometry depends on
// the window size alone. Whether the layout is wide depends on height as well as width: 800x650 is
// wide, but 800x750, equally broad, is not.
TEST_P(ShareLayout, TheCardIsFramedOnlyOnALowWideBody)
{
    ScopedReachability reach(false);
    test::Shell shell;
    auto navigator = test::makeNavigator(GetParam().size);
    auto *page = new PipelineShare({ .pack = shell.servicePack.get(),
        .uid = etlDemos()[0].shareUid,
        .cachedDocument = etlDemos()[0].document() });
    navigator->push(page);
    settle();
    ASSERT_TRUE(test::waitUntil([&] { return find(page, u"shared_run"_s) != nullptr; }));
    // The body is the page below its app bar.
    const QSize body = find(page, u"share_page"_s)->size();
    // The measured body size goes into the failure message, since it decides the layout and is not
    // the same as the size given in the case.
    EXPECT_EQ(page->isWideLayout(), GetParam().wide) << body.width() << "x" << body.height();
    const QRect card = find(page, u"shared_run"_s)->geometry();
    // In the wide layout the card is held between limits, 360 to 450 across and 545 to 600 high,
    // so the test accepts any size in that range and does not pin the pixels.
    if (GetParam().wide) {
        EXPECT_GE(card.width(), 360);
        EXPECT_LE(card.width(), 450);
        EXPECT_GE(card.height(), 545);
        EXPECT_LE(card.height(), 600);
    } else {
        // Otherwise the card follows the body with a margin of 10 on either side: a body 700 wide
        // gives a card at x 10 that is 680 wide.
        EXPECT_EQ(card.left(), 10);
        EXPECT_EQ(card.top(), 50);
        EXPECT_EQ(card.width(), body.width() - 20);
    }
}

INSTANTIATE_TEST_SUITE_P(PipelineShare, ShareLayout,
    testing::Values(PipelineShareLayoutCase { "wide800x600", { 800, 650 }, true },
        PipelineShareLayoutCase { "tall800x700", { 800, 750 }, false },
        PipelineShareLayoutCase { "narrow700x400", { 700, 450 }, false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PipelineShare, BalancesAboveNineThousandNineHundredNinetyNineInThousands)
{
    EXPECT_EQ(balanceText(0), u"0"_s);
    EXPECT_EQ(balanceText(9999), u"9999"_s);
    EXPECT_EQ(balanceText(10000), u"10.0K"_s);
    EXPECT_EQ(balanceText(12345), u"12.3K"_s);
}

TEST(PipelineShare, NoCloneWhenTheShareForbidsIt)
{
    ScopedReachability reach(false);
    test::Shell shell;
    auto navigator = test::makeNavigator({ 420, 800 });
    // The page takes its document as text, so a changed sample has to be parsed, altered and
    // written out again. The same round trip serves the other tests that need a sample with
    // different contents.
    SharedPipeline sample = SharedPipeline::fromJsonText(etlDemos()[0].document().toStdString());
    sample.share.canClone = false;
    // The uid passed here is not the sample's. With the service unreachable the page works from
    // the cached document, so the two need not agree.
    auto *page = new PipelineShare({ .pack = shell.servicePack.get(),
        .uid = u"x"_s,
        .cachedDocument = QString::fromStdString(sample.toJson().dump()) });
    navigator->push(page);
    settle();
    ASSERT_TRUE(test::waitUntil([&] { return find(page, u"shared_run"_s) != nullptr; }));
    // The card is already known to be built at this point, so a missing "Clone" is a decision of
    // the page and not a button still to come. Running must stay possible, since `canClone`
    // governs copying and nothing else.
    EXPECT_FALSE(find(page, u"share_clone"_s));
    ASSERT_TRUE(find(page, u"run_share_pipeline"_s));
    EXPECT_EQ(find(page, u"run_share_pipeline"_s)->height(), 58);
}

TEST(PipelineShare, CloneSignedOutStoresALocalCopyUnderANewId)
{
    DemoWorld world(false);
    test::tap(world.tile(0));
    ASSERT_TRUE(test::waitUntil(
        [&] { return world.sharePage() && find(world.sharePage(), u"share_clone"_s); }));
    press(world.sharePage(), u"share_clone"_s);
    // The page's completion call marks the end of the clone. Reading the store before it could
    // find the list still empty.
    ASSERT_TRUE(test::waitUntil([&] { return world.done == 1; }));
    RecordingPageContext context;
    // The copy is read back through the program's own bundle, the store its pipeline list works
    // from, and not through anything that belongs to the page.
    PipelineListing listing
        = runTask(world.shell.servicePack->pipelineService().listPipelines(context));
    ASSERT_EQ(listing.pipelines.size(), 1u);
    EXPECT_EQ(listing.pipelines[0].name, u"[ETL] Spotify Tracks Demo 1"_s);
    // The sample's own id must not be reused, or the copy would stand for the same pipeline as the
    // sample. The new id has the same length of six characters.
    EXPECT_NE(listing.pipelines[0].id, u"z-AYKz"_s);
    EXPECT_EQ(listing.pipelines[0].id.size(), 6);
}

// The first sample's page from its document alone, on `navigator`, once it offers "Clone";
// `done` counts its completion calls. Null when "Clone" does not appear.
PipelineShare *openOfflineSample(test::Shell &shell, Navigator &navigator, int &done)
{
    // `done` is captured by reference, so the caller's counter has to stay alive for as long as
    // the page may still report a completed clone.
    auto *page = new PipelineShare({ .pack = shell.servicePack.get(),
        .uid = etlDemos()[0].shareUid,
        .cachedDocument = etlDemos()[0].document(),
        .onDone = [&done] { ++done; } });
    navigator.push(page);
    settle();
    const bool offered = test::waitUntil([&] { return find(page, u"share_clone"_s) != nullptr; });
    return offered ? page : nullptr;
}

// In shared mode the program's store is the server's even while signed out; the copy still
// goes to this machine, and nothing is sent.
TEST(PipelineShare, CloneSignedOutInSharedModeStaysOnThisMachine)
{
    ScopedReachability reach(false);
    FakeService service;
    test::Shell shell { {}, {}, service.baseAddress() };
    // Puts the server's store into the program's bundle without signing in. A clone that simply
    // used the bundle's pipeline service would now send a POST.
    shell.servicePack->setPipelineService(
        std::make_shared<GlobalPipelineService>(*shell.apiClient));
    auto navigator = test::makeNavigator({ 420, 800 });
    int done = 0;
    PipelineShare *page = openOfflineSample(shell, *navigator, done);
    ASSERT_TRUE(page);
    press(page, u"share_clone"_s);
    ASSERT_TRUE(test::waitUntil([&] { return done == 1; }));
    // The count covers the test from its start, so it shows that neither opening the page nor
    // cloning sent a request of any kind.
    EXPECT_EQ(service.requestCount(), 0);
    RecordingPageContext context;
    // The bundle's pipeline service is the server's in this test, so the copy is looked for with a
    // separate local service over the same preferences.
    LocalPipelineService local(shell.prefs);
    const PipelineListing listing = runTask(local.listPipelines(context));
    ASSERT_EQ(listing.pipelines.size(), 1u);
    EXPECT_EQ(listing.pipelines[0].name, u"[ETL] Spotify Tracks Demo 1"_s);
    auto *bar = find<QLabel>(navigator.get(), u"snack_bar_text"_s);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->text(), u"Pipeline cloned."_s);
}

struct FailedCloneCase {
    const char *name;
    bool sharedMode; // the bundle's own store is the server's, as in shared mode
};

// Runs the same failure with the local and with the server's store in the bundle, because a
// signed-out clone is written to this machine in both and has to report a failed write alike.
class FailedLocalClone : public testing::TestWithParam<FailedCloneCase> {};

TEST_P(FailedLocalClone, ShowsWhyAndNoSuccess)
{
    ScopedReachability reach(false);
    FakeService service;
    // The test keeps its own pointer to the store it hands to the shell, so that it can make
    // writes fail in the middle of the test.
    auto prefs = std::make_shared<test::FailingPreferenceStore>();
    test::Shell shell { prefs, {}, service.baseAddress() };
    if (GetParam().sharedMode)
        shell.servicePack->setPipelineService(
            std::make_shared<GlobalPipelineService>(*shell.apiClient));
    // The list's store has been used once: the local store finds its list of pipelines.
    RecordingPageContext seeding;
    runTask(LocalPipelineService(prefs).listPipelines(seeding));
    auto navigator = test::makeNavigator({ 420, 800 });
    int done = 0;
    PipelineShare *page = openOfflineSample(shell, *navigator, done);
    ASSERT_TRUE(page);
    // Switched on only after the seeding and the opening of the page, so the write that fails is
    // the one made by the clone and not an earlier one.
    prefs->failWrites = true;
    press(page, u"share_clone"_s);
    QWidget *error = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] { return (error = find(navigator.get(), u"error_dialog"_s)) != nullptr; }));
    // The text is the store's own reason, which must reach the user unchanged and not be replaced
    // by a general message.
    EXPECT_EQ(
        find<QLabel>(error, u"error_message"_s)->text(), u"the preferences could not be written"_s);
    // The loader has to be gone by the time the error shows, or it would stay over the page after
    // "Done".
    EXPECT_FALSE(find(navigator.get(), u"loader_dialog"_s));
    // The list refreshes all the same; only the success message stays away.
    EXPECT_EQ(done, 1);
    auto *bar = find<QLabel>(navigator.get(), u"snack_bar_text"_s);
    // Passes when there is no snack bar and also when one shows some other text; what is ruled out
    // is the success message.
    EXPECT_FALSE(bar && bar->text() == u"Pipeline cloned."_s);
    press(error, u"Done"_s);
    settle();
    EXPECT_FALSE(find(navigator.get(), u"error_dialog"_s));
    EXPECT_EQ(service.requestCount(), 0);
    RecordingPageContext context;
    // A fresh service over the same preferences reads what was really stored, so a copy left
    // behind by the failed write would show up here.
    EXPECT_TRUE(runTask(LocalPipelineService(prefs).listPipelines(context)).pipelines.empty());
}

INSTANTIATE_TEST_SUITE_P(PipelineShare, FailedLocalClone,
    testing::Values(FailedCloneCase { "listMode", false }, FailedCloneCase { "sharedMode", true }),
    [](const auto &info) { return std::string(info.param.name); });

// One column set-up and the expected answer. `update` chooses between a stage that changes an
// existing column and one that adds a column, since the two keep their column in different config
// types.
struct AiCase {
    const char *name;
    bool autofill;
    bool imagen;
    bool update;
    bool usesText;
};

class AiText : public testing::TestWithParam<AiCase> {};

TEST_P(AiText, OnlyAutofillColumnsCount)
{
    const AiCase &row = GetParam();
    auto column = std::make_shared<TableColumn>(u"Summary"_s, ColumnType::text, u"c1"_s);
    // A default AutofillConfig is enough, because what counts is that the column has one and not
    // what it holds. The same goes for the image config below.
    if (row.autofill)
        column->autofill = AutofillConfig {};
    if (row.imagen)
        column->imagen = ImagenConfig {};
    PipelineStage stage;
    // An update stage reaches its column through a ColumnUpdater that shares it, while an add
    // stage is built from the column itself. usesAiText has to look into both, so each kind of
    // stage gets its own rows.
    if (row.update) {
        ColumnUpdater updater;
        updater.column = column;
        stage.type = StageType::updateColumn;
        stage.config = std::make_shared<UpdateColumnConfig>(updater);
    } else {
        stage.type = StageType::addColumn;
        stage.config = std::make_shared<AddColumnConfig>(*column);
    }
    PipelineDetail detail;
    detail.stages.push_back(stage);
    EXPECT_EQ(usesAiText(detail), row.usesText);
}

// The flags stand in the order autofill, imagen, update, usesText. The expected answer equals the
// autofill flag in each row: "updateImageOnly" has an image config in an update stage and still
// expects false.
INSTANTIATE_TEST_SUITE_P(PipelineShare, AiText,
    testing::Values(AiCase { "addAutofill", true, false, false, true },
        AiCase { "updateAutofill", true, false, true, true },
        AiCase { "addImageOnly", false, true, false, false },
        AiCase { "updateImageOnly", false, true, true, false },
        AiCase { "plain", false, false, false, false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PipelineShare, AnAutofillPipelineSignedOutOnlyAsksToLogIn)
{
    ScopedReachability reach(false);
    test::Shell shell;
    auto navigator = test::makeNavigator({ 420, 800 });
    // The added autofill stage is what makes this sample need an account;
    // AnImageOnlyPipelineRunsSignedOut starts from the same sample and is let through.
    SharedPipeline sample = SharedPipeline::fromJsonText(etlDemos()[1].document().toStdString());
    auto column = std::make_shared<TableColumn>(u"Summary"_s, ColumnType::text, u"ai1"_s);
    column->autofill = AutofillConfig {};
    PipelineStage stage;
    stage.name = u"Summarise"_s;
    stage.type = StageType::addColumn;
    stage.config = std::make_shared<AddColumnConfig>(*column);
    sample.detail.stages.push_back(stage);
    auto *page = new PipelineShare({ .pack = shell.servicePack.get(),
        .uid = u"x"_s,
        .cachedDocument = QString::fromStdString(sample.toJson().dump()) });
    navigator->push(page);
    settle();
    ASSERT_TRUE(test::waitUntil([&] { return find(page, u"run_share_pipeline"_s) != nullptr; }));
    press(page, u"run_share_pipeline"_s);
    QWidget *ask = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] { return (ask = find(navigator.get(), u"please_log_in"_s)) != nullptr; }));
    // The question comes before the file dialog, so nobody picks a file for a run that cannot
    // start.
    EXPECT_EQ(shell.picker->fileCalls, 0);
    const QStringList events = shell.eventNames();
    // Both events are recorded: the press counts as an attempt to run, and the second event tells
    // that it stopped for want of a sign-in.
    EXPECT_TRUE(events.contains(u"RunSharedPipeline"_s));
    EXPECT_TRUE(events.contains(u"RunSharedPipelineNoLogin"_s));
    press(ask, u"Close"_s);
}

TEST(PipelineShare, ACancelledFileDialogChangesNothing)
{
    DemoWorld world(false);
    test::tap(world.tile(0));
    ASSERT_TRUE(test::waitUntil(
        [&] { return world.sharePage() && find(world.sharePage(), u"run_share_pipeline"_s); }));
    // Taken while the share page is on top, so that the later comparison notices a route that was
    // pushed and left behind as well as one popped too many.
    const int depth = world.navigator()->depth();
    // The answer must be scripted before the press, because the press is what opens the file
    // dialog.
    world.shell.picker->scriptCancel();
    press(world.sharePage(), u"run_share_pipeline"_s);
    // The wait proves the dialog was really asked for, and settle() then lets the cancellation run
    // its course. Without both, the checks that nothing changed could pass before anything had
    // happened.
    ASSERT_TRUE(test::waitUntil([&] { return world.shell.picker->fileCalls == 1; }));
    settle();
    EXPECT_EQ(world.navigator()->depth(), depth);
    EXPECT_TRUE(world.sharePage());
    EXPECT_FALSE(test::hasLoader(*world.root));
    EXPECT_FALSE(find(world.navigator(), u"file_loader"_s));
}

// A signed-in program whose service serves the first sample's share under its uid.
struct SignedInShare {
    // The account, the token and the share are set up before the page is pushed, since pushing
    // starts the load that needs them. `tokens` is the balance the service reports for the
    // account.
    explicit SignedInShare(int64_t tokens)
    {
        shell.apiClient->client().setWait(
            [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; });
        service.addAccount(u"tok-share"_s, { u"ann@example.com"_s, tokens, false });
        // Run to its end here, so the bundle is signed in before the page is created from it.
        runTask(shell.servicePack->setToken(u"tok-share"_s));
        serveSample(service, 0);
        page = new PipelineShare({ .pack = shell.servicePack.get(),
            .uid = etlDemos()[0].shareUid,
            .onDone = [this] { ++done; } });
        navigator->push(page);
        settle();
        // ASSERT macros cannot be used in a constructor, so a wait that runs out is not reported
        // here. ShowsTheAddressAndTheBalance looks for the card itself before it reads from it.
        test::waitUntil([&] { return find(page, u"shared_run"_s) != nullptr; });
    }

    // The order of the members matters. The shell takes its address from the service, so the
    // service has to come first, and as members are destroyed in reverse, the navigator goes while
    // the shell and the service still exist.
    ScopedReachability reach { true };
    FakeService service;
    test::Shell shell { {}, {}, service.baseAddress() };
    std::unique_ptr<Navigator> navigator = test::makeNavigator({ 420, 800 });
    PipelineShare *page = nullptr;
    int done = 0;
};

struct BalanceCase {
    const char *name;
    int64_t tokens;
    const char *shown;
};

class SignedInCard : public testing::TestWithParam<BalanceCase> {};

// Takes the limits tested on balanceText through the whole path, from the account the service
// holds to the label on the card.
TEST_P(SignedInCard, ShowsTheAddressAndTheBalance)
{
    SignedInShare world(GetParam().tokens);
    ASSERT_TRUE(find(world.page, u"shared_run"_s));
    EXPECT_EQ(find<QLabel>(world.page, u"share_account"_s)->text(), u"ann@example.com"_s);
    auto *balance = find<QLabel>(world.page, u"share_balance"_s);
    EXPECT_EQ(balance->text(), QString::fromLatin1(GetParam().shown));
    // Screen readers get the number with the word "Tokens: " before it, as the bare figure says
    // nothing without the icon beside it.
    EXPECT_EQ(balance->accessibleName(), u"Tokens: "_s + QString::fromLatin1(GetParam().shown));
    EXPECT_TRUE(find(world.page, u"share_balance_icon"_s));
    // The icon's name is kept in a property of the widget, which lets the test tell the signed-in
    // icon from "no_account" without comparing pixels.
    EXPECT_EQ(find(world.page, u"share_account_icon"_s)->property("icon"), u"account"_s);
    EXPECT_FALSE(find(world.page, u"share_log_in"_s));
    EXPECT_EQ(world.page->pipeline()->detail.name, u"[ETL] Spotify Tracks Demo 1"_s);
}

INSTANTIATE_TEST_SUITE_P(PipelineShare, SignedInCard,
    testing::Values(BalanceCase { "b9999", 9999, "9999" }, BalanceCase { "b10000", 10000, "10.0K" },
        BalanceCase { "b12345", 12345, "12.3K" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PipelineShare, CloneSignedInPostsTheCopy)
{
    SignedInShare world(10);
    // Drops what the sign-in and the page load sent, so the requests looked at below belong to the
    // clone.
    world.service.clearRequests();
    press(world.page, u"share_clone"_s);
    ASSERT_TRUE(test::waitUntil([&] { return world.done == 1; }));
    const auto posts = world.service.requests(u"POST"_s, u"/v1/pipelines"_s);
    ASSERT_EQ(posts.size(), 1u);
    // The name travels inside "data", while the id stands beside it at the top level of the body.
    // The id must differ from the sample's, as it does for a local copy.
    EXPECT_EQ(posts[0].json()["data"]["name"], "[ETL] Spotify Tracks Demo 1");
    EXPECT_NE(posts[0].json()["id"], "z-AYKz");
    EXPECT_TRUE(find(world.navigator.get(), u"snack_bar"_s));
}

TEST(PipelineShare, ARefusedCloneIsNoSuccess)
{
    SignedInShare world(10);
    // Set once the page has loaded, so the refusal meets the clone's POST alone and leaves the
    // load untouched.
    world.service.setReply(u"POST"_s, u"/v1/pipelines"_s, { 403, R"({"error":"limit"})" });
    press(world.page, u"share_clone"_s);
    QWidget *error = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] { return (error = find(world.navigator.get(), u"error_dialog"_s)) != nullptr; }));
    press(error, u"Done"_s);
    // The list refreshes all the same; only the success message stays away.
    ASSERT_TRUE(test::waitUntil([&] { return world.done == 1; }));
    // Gives a snack bar the chance to appear before its absence is checked; otherwise a late
    // success message would go unnoticed.
    settle();
    auto *bar = find<QLabel>(world.navigator.get(), u"snack_bar_text"_s);
    EXPECT_FALSE(bar && bar->text() == u"Pipeline cloned."_s);
}

// "Log in" on the card, with the account the identity service knows; false when the gate
// did not open.
bool logInOnTheCard(DemoWorld &world, PipelineShare *page)
{
    // The identity service must know the account before the gate sends the name and password, or
    // the sign-in would be turned down.
    world.identity.addIdentity(u"ann@example.com"_s, u"Secret12"_s, true);
    auto *button = find<QAbstractButton>(page, u"share_log_in"_s);
    // A missing button also gives false. The function returns a value, so it cannot use ASSERT
    // macros, and callers assert on the result instead.
    if (!button)
        return false;
    button->click();
    settle();
    auto *gate = qobject_cast<AuthGate *>(world.navigator()->topContent());
    if (!gate)
        return false;
    test::typeInto(gate, u"username_input"_s, u"ann@example.com"_s);
    test::typeInto(gate, u"password_input"_s, u"Secret12"_s);
    press(gate, u"login_button"_s);
    // True means the form was sent, not that the sign-in succeeded. Callers have to wait for the
    // account row, which appears once the page has loaded again.
    return true;
}

TEST(PipelineShare, LogInReloadsTheCardAndLeavesTheListSignedIn)
{
    DemoWorld world(true);
    serveSample(world.service, 0);
    ASSERT_TRUE(world.openSample(0));
    PipelineShare *page = world.sharePage();
    // The starting point for the later count of 2. Until the sign-in the card has no address label
    // at all, but it does show a balance of "0".
    EXPECT_EQ(shareFetches(world.service, 0), 1);
    EXPECT_FALSE(find(page, u"share_account"_s));
    EXPECT_EQ(find(page, u"share_account_icon"_s)->property("icon"), u"no_account"_s);
    EXPECT_EQ(find<QLabel>(page, u"share_balance"_s)->text(), u"0"_s);
    ASSERT_TRUE(logInOnTheCard(world, page));
    // The gate closes, the page loads again, this time with the account.
    ASSERT_TRUE(test::waitUntil(
        [&] { return world.sharePage() == page && find(page, u"share_account"_s) != nullptr; }));
    // The address differs from the one typed into the gate, because the card shows the account
    // reported by the service and not the name entered. The balance of 100 comes from the same
    // account.
    EXPECT_EQ(find<QLabel>(page, u"share_account"_s)->text(), u"user@example.com"_s);
    EXPECT_EQ(find<QLabel>(page, u"share_balance"_s)->text(), u"100"_s);
    EXPECT_EQ(shareFetches(world.service, 0), 2);
    EXPECT_EQ(world.service.requests(u"GET"_s, u"/v1/accounts/me"_s).size(), 1u);
    // The program is signed in with the page's copy: its list is the server's, and Share
    // is open to it.
    EXPECT_TRUE(world.shell.servicePack->loggedIn());
    EXPECT_FALSE(world.shell.servicePack->pipelineService().isLocal());
    // The page keeps its own bundle even after the sign-in, so the state has to arrive in two
    // separate objects, and both are checked.
    EXPECT_NE(&page->bundle(), world.shell.servicePack.get());
    EXPECT_TRUE(page->bundle().loggedIn());
    // Two steps back: from the page to the list of samples, then from there to the program's
    // pipeline list at depth 1.
    press(page, u"back_button"_s);
    press(world.list(), u"back_button"_s);
    PipelineList *list = test::listOf(*world.root);
    // The list's GET is part of the condition, since a list that has not begun to reload is not
    // loading either and would satisfy the rest.
    ASSERT_TRUE(test::waitUntil([&] {
        return world.navigator()->depth() == 1 && !list->isLoading()
            && !world.service.requests(u"GET"_s, u"/v1/pipelines"_s).empty();
    }));
    EXPECT_TRUE(world.shell.servicePack->loggedIn());
    // With the page closed, the API client must still refer to the program's bundle and not to the
    // copy the page worked with.
    EXPECT_EQ(world.shell.apiClient->servicePack(), world.shell.servicePack.get());
}

// Signed in on the sample's page, a clone goes to the server and shows in the program's list.
TEST(PipelineShare, ACloneAfterSigningInOnTheSampleIsListed)
{
    DemoWorld world(true);
    serveSample(world.service, 0);
    ASSERT_TRUE(world.openSample(0));
    PipelineShare *page = world.sharePage();
    ASSERT_TRUE(logInOnTheCard(world, page));
    // The clone has to wait for the account row. While signed out the copy goes to the local
    // store, and the POST expected below would not be sent.
    ASSERT_TRUE(test::waitUntil([&] { return find(page, u"share_account"_s) != nullptr; }));
    press(page, u"share_clone"_s);
    ASSERT_TRUE(test::waitUntil([&] { return world.done == 1; }));
    const auto posts = world.service.requests(u"POST"_s, u"/v1/pipelines"_s);
    ASSERT_EQ(posts.size(), 1u);
    // The id is made anew for each clone, so the test reads it from the request and later looks
    // for the same one in the list.
    const QString cloneId = QString::fromStdString(posts[0].json()["id"].get<std::string>());
    press(page, u"back_button"_s);
    press(world.list(), u"back_button"_s);
    PipelineList *list = test::listOf(*world.root);
    ASSERT_TRUE(test::waitUntil([&] {
        return world.navigator()->depth() == 1 && !list->isLoading()
            && list->pipelines().size() == 1;
    }));
    EXPECT_EQ(list->pipelines()[0]->id, cloneId);
    EXPECT_EQ(list->pipelines()[0]->name, u"[ETL] Spotify Tracks Demo 1"_s);
}

// The run's "Done" pops back to the page's route and the page fetches the share again.
TEST(PipelineShare, DoneReturnsToTheShareRouteAndReloads)
{
    DemoWorld world(true);
    // The share is altered before it is served: with empty input of four rows the run needs no
    // file, so the run dialog opens without the picker.
    serveSample(world.service, 0, [](Share &share) {
        share.inputType = ShareInputType::emptyFix;
        share.rowCount = 4;
    });
    ASSERT_TRUE(world.openSample(0));
    PipelineShare *page = world.sharePage();
    const int depth = world.navigator()->depth();
    press(page, u"run_share_pipeline"_s);
    RunWidget *dialog = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        return (dialog = qobject_cast<RunWidget *>(world.navigator()->topContent())) != nullptr;
    }));
    EXPECT_EQ(dialog->property("rowCount").toLongLong(), 4);
    press(dialog, u"run_start"_s);
    // "Next" and "Done" belong to the end of the run, so they are pressed only after it has
    // reached its finished phase.
    ASSERT_TRUE(test::waitUntil([&] { return dialog->runState() == RunState::Phase::finished; }));
    press(dialog, u"run_next"_s);
    press(dialog, u"run_done"_s);
    // The second GET is the sign that the page has begun to reload, which it does on the way back
    // from the run.
    ASSERT_TRUE(test::waitUntil([&] { return shareFetches(world.service, 0) == 2; }));
    EXPECT_EQ(world.navigator()->depth(), depth);
    // The same page object must be on top again, at the same depth and under its route name. A new
    // page pushed in its place would also fetch the share but would fail here.
    EXPECT_EQ(world.sharePage(), page);
    EXPECT_EQ(world.navigator()->nameAt(depth - 1), u"/share"_s);
    // The service counts a request as it arrives, before the page has shown the answer, so the
    // card needs a wait of its own.
    ASSERT_TRUE(test::waitUntil([&] { return find(page, u"shared_run"_s) != nullptr; }));
    // A shared run stores no run settings.
    EXPECT_TRUE(world.service.requests(u"POST"_s, u"/v1/runtimes/z-AYKz"_s).empty());
}

// The counterpart of AnAutofillPipelineSignedOutOnlyAsksToLogIn: the same sample with an added
// column stage, but with an image config in place of autofill, which must not ask for an account.
TEST(PipelineShare, AnImageOnlyPipelineRunsSignedOut)
{
    ScopedReachability reach(false);
    test::Shell shell;
    auto navigator = test::makeNavigator({ 420, 800 });
    SharedPipeline sample = SharedPipeline::fromJsonText(etlDemos()[1].document().toStdString());
    TableColumn column(u"Cover"_s, ColumnType::text, u"img1"_s);
    column.imagen = ImagenConfig {};
    PipelineStage stage;
    stage.name = u"Cover"_s;
    stage.type = StageType::addColumn;
    stage.config = std::make_shared<AddColumnConfig>(column);
    sample.detail.stages.push_back(stage);
    auto *page = new PipelineShare({ .pack = shell.servicePack.get(),
        .uid = u"x"_s,
        .cachedDocument = QString::fromStdString(sample.toJson().dump()) });
    navigator->push(page);
    settle();
    ASSERT_TRUE(test::waitUntil([&] { return find(page, u"run_share_pipeline"_s) != nullptr; }));
    // The scripted cancel ends the run at the file dialog, which is as far as this test needs it
    // to go.
    shell.picker->scriptCancel();
    press(page, u"run_share_pipeline"_s);
    // The run goes on to its input: the file dialog, with no sign-in asked for.
    ASSERT_TRUE(test::waitUntil([&] { return shell.picker->fileCalls == 1; }));
    settle();
    EXPECT_EQ(shell.picker->lastExtensions, (QStringList { u"csv"_s, u"xlsx"_s }));
    EXPECT_FALSE(find(navigator.get(), u"please_log_in"_s));
    const QStringList events = shell.eventNames();
    EXPECT_TRUE(events.contains(u"RunSharedPipeline"_s));
    EXPECT_FALSE(events.contains(u"RunSharedPipelineNoLogin"_s));
}

// Keeps each address as text instead of handing it to the desktop, so a test can check what would
// have been opened without starting a browser.
class PipelineShareRecordingOpener : public UrlOpener {
public:
    QStringList opened;
    void openUrl(const QUrl &url) override { opened.append(url.toString()); }
};

struct PoweredCase {
    const char *name;
    bool fromSettings; // "Live Demos" on the settings page, else the empty list's "View All"
};

class PoweredBy : public testing::TestWithParam<PoweredCase> {};

// The program's product site reaches the page of a sample, by either way to the samples.
TEST_P(PoweredBy, OpensTheProductSitesAppPage)
{
    ScopedReachability offline(false);
    test::Shell shell;
    auto opener = std::make_shared<PipelineShareRecordingOpener>();
    // The opener is shared with the program, so the test can read from its own pointer what the
    // page asked to open.
    ProductLinks links { .pages = { .productSite = u"https://site.example"_s }, .opener = opener };
    Plenwick root(std::nullopt, shell.prefs, *shell.servicePack, false, links);
    root.resize(420, 800);
    root.show();
    settle();
    // The buttons pressed next belong to the loaded list or its app bar, so the first load has to
    // be over.
    ASSERT_TRUE(test::waitUntil([&] { return !test::listOf(root)->isLoading(); }));
    if (GetParam().fromSettings) {
        test::pressKey(&root, u"settings_button"_s);
        test::pressKey(&root, u"live_demos"_s);
    } else {
        test::pressKey(&root, u"view_all_samples"_s);
    }
    auto *list = qobject_cast<DemoList *>(root.navigator()->topContent());
    ASSERT_TRUE(list);
    // value(0) gives a null pointer when there are no tiles, where indexing the empty list would
    // be out of range.
    test::tap(list->findChildren<ListTile *>(u"demo_tile"_s).value(0));
    PipelineShare *page = nullptr;
    // `page` is set again on each try and is null while another screen is on top, so the label is
    // looked up only on a real share page.
    ASSERT_TRUE(test::waitUntil([&] {
        page = qobject_cast<PipelineShare *>(root.navigator()->topContent());
        return page && find(page, u"powered_by"_s);
    }));
    auto *powered = find<QLabel>(page, u"powered_by"_s);
    EXPECT_TRUE(powered->text().startsWith(u"Powered by "_s));
    EXPECT_TRUE(powered->text().contains(u">Plenwick</a>"_s));
    Q_EMIT powered->linkActivated(u"app"_s);
    EXPECT_EQ(opener->opened, QStringList { u"https://site.example/app"_s });
}

INSTANTIATE_TEST_SUITE_P(PipelineShare, PoweredBy,
    testing::Values(PoweredCase { "viewAll", false }, PoweredCase { "liveDemos", true }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace plenwick
