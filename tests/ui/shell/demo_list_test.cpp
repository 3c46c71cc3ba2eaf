// The sample list: its cards, its file buttons and the page each card opens, over a loopback
// service and a reachability check the test sets.
#include "pipeline/services/api_client.h"
#include "pipeline/services/pipeline_service.h"
#include "pipeline/services/service_pack.h"
#include "support/fake_service.h"
#include "support/run_task.h"
#include "ui/kit/list_tile.h"
#include "ui/kit/navigator.h"
#include "ui/shell/assets.h"
#include "ui/shell/demo_list.h"
#include "ui/shell/demo_pipelines.h"
#include "ui/shell/pipeline_share.h"
#include "ui/shell/share_fixture.h"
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
using test::DemoWorld;
using test::find;
using test::press;
using test::settle;

// A file that cannot be opened reads as empty bytes, so a missing file fails the comparisons with
// non-empty content instead of stopping the test.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Tiles and cards are compared by position with etlDemos(), so the order on screen is part of what
// is checked.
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
        // Samples 0 to 2 offer both tracks files, sample 3 neither. Comparing with a bool also
        // fails when a button turns up on the last card.
        const bool files = i < 3;
        EXPECT_EQ(bool(find<QAbstractButton>(cards[i], u"save_file_tracks.csv"_s)), files) << i;
        EXPECT_EQ(bool(find<QAbstractButton>(cards[i], u"save_file_tracks.xlsx"_s)), files) << i;
    }
    EXPECT_TRUE(find<QLabel>(list, u"demo_intro"_s)->text().contains(u"\u2013 they'll"_s));
}

// The file is both the asset's name and the tail of the button's key, as in save_file_tracks.csv.
struct SaveCase {
    const char *name;
    const char *file;
};

class SaveFile : public testing::TestWithParam<SaveCase> {};

// Goes through the button on the first card, whereas the tests below call saveFile directly to
// hold on to its task.
TEST_P(SaveFile, WritesTheAssetIntoThePickedFolder)
{
    DemoWorld world(false);
    QTemporaryDir folder;
    const QString file = QString::fromLatin1(GetParam().file);
    // The answer is queued before the press, so that the folder dialog finds it when it asks.
    world.shell.picker->folders.push_back(folder.path());
    press(world.list()->findChildren<QWidget *>(u"demo_card"_s)[0], u"save_file_"_s + file);
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(folder.filePath(file)); }));
    EXPECT_EQ(readFile(folder.filePath(file)), readAsset(file));
    // The folder may hold nothing besides the asset, so a leftover temporary file would fail here.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList { file });
}

INSTANTIATE_TEST_SUITE_P(DemoList, SaveFile,
    testing::Values(SaveCase { "csv", "tracks.csv" }, SaveCase { "xlsx", "tracks.xlsx" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DemoList, ACancelledFolderDialogWritesNothing)
{
    DemoWorld world(false);
    // An empty optional stands for a dialog that was closed without a choice.
    world.shell.picker->folders.push_back(std::nullopt);
    auto task = test::watch(world.list()->saveFile(u"tracks.csv"_s));
    ASSERT_TRUE(test::waitUntil([&] { return task->done; }));
    // One call shows that the dialog was really reached, and the list still being on top shows
    // that neither an error nor a question followed.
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
    // The order matters: the refusal runs first and must leave "mine" in place, so the second
    // round again meets an existing file and has to ask before replacing it.
    for (const bool replace : { false, true }) {
        world.shell.picker->folders.push_back(folder.path());
        auto task = test::watch(world.list()->saveFile(u"tracks.csv"_s));
        QWidget *ask = nullptr;
        // The condition stores the dialog it finds, so ask is set as soon as the wait succeeds.
        // The assertion is fatal because the next line presses a button inside it.
        ASSERT_TRUE(test::waitUntil(
            [&] { return (ask = find(world.navigator(), u"replace_file_dialog"_s)) != nullptr; }));
        press(ask, replace ? u"Replace"_s : u"Cancel"_s);
        ASSERT_TRUE(test::waitUntil([&] { return task->done; }));
        EXPECT_EQ(readFile(path), replace ? readAsset(u"tracks.csv"_s) : QByteArray("mine"));
    }
}

// The failure must reach the user as a dialog that names the file, and the save must not create
// the missing folder.
TEST(DemoList, AFolderThatRefusesTheFileShowsWhy)
{
    DemoWorld world(false);
    QTemporaryDir folder;
    // A folder that is gone by the time of the write refuses it even to the superuser.
    const QString gone = folder.filePath(u"gone"_s);
    world.shell.picker->folders.push_back(gone);
    // The task is not watched here; the test waits for the error dialog instead.
    world.list()->saveFile(u"tracks.csv"_s);
    QWidget *error = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] { return (error = find(world.navigator(), u"save_file_error"_s)) != nullptr; }));
    const QString text = find<QLabel>(error, u"alert_text"_s)->text();
    EXPECT_TRUE(text.contains(u"tracks.csv"_s)) << text.toStdString();
    EXPECT_FALSE(QFile::exists(gone));
}

class OpenSample : public testing::TestWithParam<int> {};

// Opens each sample by its index and checks the shared page, then goes back and checks that the
// program's own services are in place again.
TEST_P(OpenSample, OfflineShowsTheBuiltInDocumentWithoutARequest)
{
    DemoWorld world(false);
    const DemoPipeline &demo = etlDemos()[size_t(GetParam())];
    // Forgets the requests made while the world was set up, so the count below covers just the
    // opening of the sample.
    world.service.clearRequests();
    test::tap(world.tile(GetParam()));
    ASSERT_TRUE(test::waitUntil([&] { return world.sharePage() != nullptr; }));
    PipelineShare *page = world.sharePage();
    EXPECT_EQ(world.navigator()->nameAt(world.navigator()->depth() - 1), u"/share"_s);
    ASSERT_TRUE(test::waitUntil([&] { return page->pipeline().has_value(); }));
    EXPECT_EQ(find<QLabel>(page, u"share_name"_s)->text(), page->pipeline()->detail.name);
    // The document's own name carries the "[ETL] " prefix, and for sample 3 it differs from the
    // name on the card, so it is spelled out here.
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
    // With the page left, the API client must point at the program's own service pack again and
    // not at the page's copy. The settle before it lets pending events run first.
    EXPECT_EQ(world.shell.apiClient->servicePack(), world.shell.servicePack.get());
}

INSTANTIATE_TEST_SUITE_P(DemoList, OpenSample, testing::Values(0, 1, 2, 3));

} // namespace
} // namespace plenwick
