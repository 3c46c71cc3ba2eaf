// The sample list and the shared-pipeline page it opens, over a loopback service and a
// reachability check the test sets.
#include "pipeline/model/shared_pipeline.h"
#include "pipeline/services/analytics_service.h"
#include "pipeline/services/api_client.h"
#include "pipeline/services/global_pipeline_service.h"
#include "pipeline/services/pipeline_service.h"
#include "pipeline/services/service_pack.h"
#include "pipeline/stages/add_column_config.h"
#include "pipeline/stages/update_column_config.h"
#include "support/fake_service.h"
#include "support/recording_page_context.h"
#include "support/run_task.h"
#include "ui/kit/list_tile.h"
#include "ui/kit/navigator.h"
#include "ui/shell/assets.h"
#include "ui/shell/demo_list.h"
#include "ui/shell/demo_pipelines.h"
#include "ui/shell/pipeline_share.h"
#include "ui/shell/reachability.h"
#include "ui/shell/shell_fixture.h"
#include "ui/ui_test_support.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::find;
using test::settle;

class FixedReachability : public Reachability {
public:
    explicit FixedReachability(bool online) : m_online(online) {}
    bool online() const override { return m_online; }

private:
    bool m_online;
};

// Sets the check for one test and restores the platform's after it.
struct ScopedReachability {
    explicit ScopedReachability(bool online)
    {
        setReachability(std::make_shared<FixedReachability>(online));
    }
    ~ScopedReachability() { setReachability({}); }
};

void press(QWidget *root, const QString &key)
{
    auto *button = find<QAbstractButton>(root, key);
    ASSERT_TRUE(button) << key.toStdString();
    ASSERT_TRUE(button->isEnabled()) << key.toStdString();
    button->click();
    settle();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// A signed-out program at `size` over the loopback service, with the sample list open.
struct DemoWorld {
    explicit DemoWorld(bool online, QSize size = { 420, 800 }) : reach(online)
    {
        shell.apiClient->client().setWait(
            [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; });
        root = shell.showRoot(size);
        test::waitUntil([&] { return test::listOf(*root) && !test::listOf(*root)->isLoading(); });
        openDemoList(root->navigator()->topContent(), size.width() > 600, *shell.servicePack,
            [this] { ++done; });
        settle();
    }

    DemoList *list() const { return qobject_cast<DemoList *>(navigator()->topContent()); }
    Navigator *navigator() const { return root->navigator(); }
    PipelineShare *sharePage() const
    {
        return qobject_cast<PipelineShare *>(navigator()->topContent());
    }
    ListTile *tile(int index) const
    {
        const auto tiles = list()->findChildren<ListTile *>(u"demo_tile"_s);
        return index < tiles.size() ? tiles[index] : nullptr;
    }

    ScopedReachability reach;
    FakeService service;
    test::Shell shell { {}, {}, service.baseAddress() };
    std::unique_ptr<Plenwick> root;
    int done = 0;
};

TEST(DemoList, CardsInOrderWithFileButtonsOnTheTracksSamples)
{
    DemoWorld world(false);
    DemoList *list = world.list();
    ASSERT_TRUE(list);
    const auto tiles = list->findChildren<ListTile *>(u"demo_tile"_s);
    ASSERT_EQ(tiles.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tiles[i]->title(), etlDemos()[size_t(i)].name);
        EXPECT_EQ(tiles[i]->subtitle(), etlDemos()[size_t(i)].description);
    }
    const auto cards = list->findChildren<QWidget *>(u"demo_card"_s);
    ASSERT_EQ(cards.size(), 4);
    for (int i = 0; i < 4; ++i) {
        const bool files = i < 3;
        EXPECT_EQ(bool(find<QAbstractButton>(cards[i], u"save_file_tracks.csv"_s)), files) << i;
        EXPECT_EQ(bool(find<QAbstractButton>(cards[i], u"save_file_tracks.xlsx"_s)), files) << i;
    }
    EXPECT_TRUE(find<QLabel>(list, u"demo_intro"_s)->text().contains(u"\u2013 they'll"_s));
}

struct SaveCase {
    const char *name;
    const char *file;
};

class SaveFile : public testing::TestWithParam<SaveCase> {};

TEST_P(SaveFile, WritesTheAssetIntoThePickedFolder)
{
    DemoWorld world(false);
    QTemporaryDir folder;
    const QString file = QString::fromLatin1(GetParam().file);
    world.shell.picker->folders.push_back(folder.path());
    press(world.list()->findChildren<QWidget *>(u"demo_card"_s)[0], u"save_file_"_s + file);
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(folder.filePath(file)); }));
    EXPECT_EQ(readFile(folder.filePath(file)), readAsset(file));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList { file });
}

INSTANTIATE_TEST_SUITE_P(DemoList, SaveFile,
    testing::Values(SaveCase { "csv", "tracks.csv" }, SaveCase { "xlsx", "tracks.xlsx" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DemoList, ACancelledFolderDialogWritesNothing)
{
    DemoWorld world(false);
    world.shell.picker->folders.push_back(std::nullopt);
    auto task = test::watch(world.list()->saveFile(u"tracks.csv"_s));
    ASSERT_TRUE(test::waitUntil([&] { return task->done; }));
    EXPECT_EQ(world.shell.picker->folderCalls, 1);
    EXPECT_EQ(world.navigator()->topContent(), world.list());
}

TEST(DemoList, AnExistingFileIsReplacedOnlyWhenTheUserAgrees)
{
    DemoWorld world(false);
    QTemporaryDir folder;
    const QString path = folder.filePath(u"tracks.csv"_s);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("mine");
    }
    for (const bool replace : { false, true }) {
        world.shell.picker->folders.push_back(folder.path());
        auto task = test::watch(world.list()->saveFile(u"tracks.csv"_s));
        QWidget *ask = nullptr;
        ASSERT_TRUE(test::waitUntil(
            [&] { return (ask = find(world.navigator(), u"replace_file_dialog"_s)) != nullptr; }));
        press(ask, replace ? u"Replace"_s : u"Cancel"_s);
        ASSERT_TRUE(test::waitUntil([&] { return task->done; }));
        EXPECT_EQ(readFile(path), replace ? readAsset(u"tracks.csv"_s) : QByteArray("mine"));
    }
}

TEST(DemoList, AFolderThatRefusesTheFileShowsWhy)
{
    DemoWorld world(false);
    QTemporaryDir folder;
    // A folder that is gone by the time of the write refuses it even to the superuser.
    const QString gone = folder.filePath(u"gone"_s);
    world.shell.picker->folders.push_back(gone);
    world.list()->saveFile(u"tracks.csv"_s);
    QWidget *error = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] { return (error = find(world.navigator(), u"save_file_error"_s)) != nullptr; }));
    const QString text = find<QLabel>(error, u"alert_text"_s)->text();
    EXPECT_TRUE(text.contains(u"tracks.csv"_s)) << text.toStdString();
    EXPECT_FALSE(QFile::exists(gone));
}

class OpenSample : public testing::TestWithParam<int> {};

TEST_P(OpenSample, OfflineShowsTheBuiltInDocumentWithoutARequest)
{
    DemoWorld world(false);
    const DemoPipeline &demo = etlDemos()[size_t(GetParam())];
    world.service.clearRequests();
    test::tap(world.tile(GetParam()));
    ASSERT_TRUE(test::waitUntil([&] { return world.sharePage() != nullptr; }));
    PipelineShare *page = world.sharePage();
    EXPECT_EQ(world.navigator()->nameAt(world.navigator()->depth() - 1), u"/share"_s);
    ASSERT_TRUE(test::waitUntil([&] { return page->pipeline().has_value(); }));
    EXPECT_EQ(find<QLabel>(page, u"share_name"_s)->text(), page->pipeline()->detail.name);
    EXPECT_EQ(page->pipeline()->detail.name,
        u"[ETL] "_s + (GetParam() == 3 ? u"Generic Sort-Group-Top10"_s : demo.name));
    EXPECT_FALSE(find<QLabel>(page, u"share_description"_s)->text().isEmpty());
    EXPECT_TRUE(find(page, u"back_button"_s));
    EXPECT_TRUE(find(page, u"share_clone"_s));
    EXPECT_EQ(
        world.service.requests(u"GET"_s, u"/v1/pipelines/share/"_s + demo.shareUid).size(), 0u);
    // The page works over its own copy; the program stays signed out over its local store.
    EXPECT_NE(&page->bundle(), world.shell.servicePack.get());
    EXPECT_FALSE(page->bundle().pipelineService().isLocal());
    EXPECT_TRUE(world.shell.servicePack->pipelineService().isLocal());
    press(page, u"back_button"_s);
    ASSERT_TRUE(test::waitUntil([&] { return world.list() != nullptr; }));
    settle();
    EXPECT_EQ(world.shell.apiClient->servicePack(), world.shell.servicePack.get());
}

INSTANTIATE_TEST_SUITE_P(DemoList, OpenSample, testing::Values(0, 1, 2, 3));

TEST(PipelineShare, AFailedFetchFallsBackOnTheDocument)
{
    DemoWorld world(true);
    const DemoPipeline &demo = etlDemos()[0];
    world.service.setReply(u"GET"_s, u"/v1/pipelines/share/"_s + demo.shareUid, { 500, "{}" });
    test::tap(world.tile(0));
    // The REST client shows the server's error over the page first.
    QWidget *error = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] { return (error = find(world.navigator(), u"error_dialog"_s)) != nullptr; }));
    press(error, u"Done"_s);
    ASSERT_TRUE(test::waitUntil(
        [&] { return world.sharePage() && world.sharePage()->pipeline().has_value(); }));
    EXPECT_EQ(world.sharePage()->pipeline()->detail.name, u"[ETL] Spotify Tracks Demo 1"_s);
    EXPECT_GE(
        world.service.requests(u"GET"_s, u"/v1/pipelines/share/"_s + demo.shareUid).size(), 1u);
}

TEST(PipelineShare, AnUnknownUidWithoutADocumentIsTheFailureTextAlone)
{
    ScopedReachability reach(true);
    FakeService service;
    test::Shell shell { {}, {}, service.baseAddress() };
    shell.apiClient->client().setWait(
        [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; });
    auto navigator = test::makeNavigator({ 800, 600 });
    service.setReply(u"GET"_s, u"/v1/pipelines/share/nobody"_s, { 404, "{}" });
    std::shared_ptr<ServicePack> copy = shell.servicePack->clone();
    copy->setPipelineService(std::make_shared<GlobalPipelineService>(copy->apiClient()));
    auto *page = new PipelineShare(
        { .pack = shell.servicePack.get(), .ownPack = copy, .uid = u"nobody"_s });
    navigator->push(page);
    settle();
    auto *failure = find<QLabel>(page, u"share_failure"_s);
    ASSERT_TRUE(test::waitUntil([&] { return failure->isVisible(); }));
    EXPECT_FALSE(failure->text().isEmpty());
    EXPECT_FALSE(find(page, u"app_bar"_s)->isVisible());
    EXPECT_FALSE(page->pipeline());
}

struct LayoutCase {
    const char *name;
    QSize size;
    bool wide;
};

class ShareLayout : public testing::TestWithParam<LayoutCase> {};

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
    EXPECT_EQ(page->isWideLayout(), GetParam().wide) << body.width() << "x" << body.height();
    const QRect card = find(page, u"shared_run"_s)->geometry();
    if (GetParam().wide) {
        EXPECT_GE(card.width(), 360);
        EXPECT_LE(card.width(), 450);
        EXPECT_GE(card.height(), 545);
        EXPECT_LE(card.height(), 600);
    } else {
        EXPECT_EQ(card.left(), 10);
        EXPECT_EQ(card.top(), 50);
        EXPECT_EQ(card.width(), body.width() - 20);
    }
}

INSTANTIATE_TEST_SUITE_P(PipelineShare, ShareLayout,
    testing::Values(LayoutCase { "wide800x600", { 800, 650 }, true },
        LayoutCase { "tall800x700", { 800, 750 }, false },
        LayoutCase { "narrow700x400", { 700, 450 }, false }),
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
    SharedPipeline sample = SharedPipeline::fromJsonText(etlDemos()[0].document().toStdString());
    sample.share.canClone = false;
    auto *page = new PipelineShare({ .pack = shell.servicePack.get(),
        .uid = u"x"_s,
        .cachedDocument = QString::fromStdString(sample.toJson().dump()) });
    navigator->push(page);
    settle();
    ASSERT_TRUE(test::waitUntil([&] { return find(page, u"shared_run"_s) != nullptr; }));
    EXPECT_FALSE(find(page, u"share_clone"_s));
    EXPECT_TRUE(find(page, u"run_share_pipeline"_s));
}

TEST(PipelineShare, CloneSignedOutStoresALocalCopyUnderANewId)
{
    DemoWorld world(false);
    test::tap(world.tile(0));
    ASSERT_TRUE(test::waitUntil(
        [&] { return world.sharePage() && find(world.sharePage(), u"share_clone"_s); }));
    press(world.sharePage(), u"share_clone"_s);
    ASSERT_TRUE(test::waitUntil([&] { return world.done == 1; }));
    RecordingPageContext context;
    PipelineListing listing
        = runTask(world.shell.servicePack->pipelineService().listPipelines(context));
    ASSERT_EQ(listing.pipelines.size(), 1u);
    EXPECT_EQ(listing.pipelines[0].name, u"[ETL] Spotify Tracks Demo 1"_s);
    EXPECT_NE(listing.pipelines[0].id, u"z-AYKz"_s);
    EXPECT_EQ(listing.pipelines[0].id.size(), 6);
}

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
    if (row.autofill)
        column->autofill = AutofillConfig {};
    if (row.imagen)
        column->imagen = ImagenConfig {};
    PipelineStage stage;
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
    EXPECT_EQ(shell.picker->fileCalls, 0);
    const QStringList events = shell.eventNames();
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
    const int depth = world.navigator()->depth();
    world.shell.picker->scriptCancel();
    press(world.sharePage(), u"run_share_pipeline"_s);
    ASSERT_TRUE(test::waitUntil([&] { return world.shell.picker->fileCalls == 1; }));
    settle();
    EXPECT_EQ(world.navigator()->depth(), depth);
    EXPECT_TRUE(world.sharePage());
}

// A signed-in program whose service serves the first sample's share under its uid.
struct SignedInShare {
    explicit SignedInShare(int64_t tokens)
    {
        shell.apiClient->client().setWait(
            [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; });
        service.addAccount(u"tok-share"_s, { u"ann@example.com"_s, tokens, false });
        runTask(shell.servicePack->setToken(u"tok-share"_s));
        SharedPipeline sample
            = SharedPipeline::fromJsonText(etlDemos()[0].document().toStdString());
        const Json reply { { "data", sample.detail.toJson() }, { "share", sample.share.toJson() } };
        service.setReply(u"GET"_s, u"/v1/pipelines/share/"_s + etlDemos()[0].shareUid,
            { 200, QByteArray::fromStdString(reply.dump()) });
        page = new PipelineShare({ .pack = shell.servicePack.get(),
            .uid = etlDemos()[0].shareUid,
            .onDone = [this] { ++done; } });
        navigator->push(page);
        settle();
        test::waitUntil([&] { return find(page, u"shared_run"_s) != nullptr; });
    }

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

TEST_P(SignedInCard, ShowsTheAddressAndTheBalance)
{
    SignedInShare world(GetParam().tokens);
    ASSERT_TRUE(find(world.page, u"shared_run"_s));
    EXPECT_EQ(find<QLabel>(world.page, u"share_account"_s)->text(), u"ann@example.com"_s);
    EXPECT_EQ(find<QLabel>(world.page, u"share_balance"_s)->text(),
        u"Tokens: "_s + QString::fromLatin1(GetParam().shown));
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
    world.service.clearRequests();
    press(world.page, u"share_clone"_s);
    ASSERT_TRUE(test::waitUntil([&] { return world.done == 1; }));
    const auto posts = world.service.requests(u"POST"_s, u"/v1/pipelines"_s);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].json()["data"]["name"], "[ETL] Spotify Tracks Demo 1");
    EXPECT_NE(posts[0].json()["id"], "z-AYKz");
    EXPECT_TRUE(find(world.navigator.get(), u"snack_bar"_s));
}

TEST(PipelineShare, ARefusedCloneIsNoSuccess)
{
    SignedInShare world(10);
    world.service.setReply(u"POST"_s, u"/v1/pipelines"_s, { 403, R"({"error":"limit"})" });
    press(world.page, u"share_clone"_s);
    QWidget *error = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] { return (error = find(world.navigator.get(), u"error_dialog"_s)) != nullptr; }));
    press(error, u"Done"_s);
    // The list refreshes all the same; only the success message stays away.
    ASSERT_TRUE(test::waitUntil([&] { return world.done == 1; }));
    settle();
    auto *bar = find<QLabel>(world.navigator.get(), u"snack_bar_text"_s);
    EXPECT_FALSE(bar && bar->text() == u"Pipeline cloned."_s);
}

} // namespace
} // namespace plenwick
