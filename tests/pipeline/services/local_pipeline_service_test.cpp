/*
 * Runs the local pipeline service against preferences kept in a real INI file and checks both its
 * answers and the keys it leaves behind. Each document is stored as JSON text under its own id,
 * the key "ids" holds the ids in creation order, and run settings sit under "runtime-" plus the
 * id. The fixture's coroutine calls are driven to their result by runTask. Most tests write
 * through the service, restart, and then read back through a new service or straight from the
 * preferences, so a value held only in memory would not pass.
 */
#include "pipeline/services/local_pipeline_service.h"
#include "pipeline/services/settings_preference_store.h"
#include "platform/json_writer.h"
#include "support/qstring_print.h"
#include "support/recording_page_context.h"
#include "support/run_task.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace plenwick {
namespace {

// A document with one input column, as a page would build it.
const char *const localPipelineServiceDocumentText
    = R"({"name":"Tracks","description":"top tracks","input":{"columns":[{"id":"c1AbC_","type":)"
      R"("text","name":"Title","formula":false,"extra":false}],"variables":[]},"stages":[],)"
      R"("exports":[]})";

// The fixed text has no id, so both id and name are set after parsing; documents built here differ
// in nothing else.
PipelineDetail localDocument(const QString &id, const QString &name)
{
    PipelineDetail detail = PipelineDetail::fromJsonText(localPipelineServiceDocumentText);
    detail.id = id;
    detail.name = name;
    return detail;
}

// Keeps the listing's order, so comparing the result also checks the sorting. Unreadable entries
// are not included.
QStringList namesOf(const PipelineListing &listing)
{
    QStringList names;
    for (const PipelineDetail &detail : listing.pipelines)
        names.append(detail.name);
    return names;
}

// The local store on a real INI file; `restart` drops store and preferences and opens both
// again from the file, as a new start of the program would.
class LocalStoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        restart();
    }

    void restart()
    {
        // The service goes first because it was given the shared pointer to the preferences; while
        // it lives, resetting prefs alone need not end the old object.
        store.reset();
        prefs.reset();
        prefs = std::make_shared<SettingsPreferenceStore>(dir.filePath(u"prefs.ini"_s));
        store = std::make_unique<LocalPipelineService>(prefs);
    }

    PipelineListing list() { return runTask(store->listPipelines(page)); }
    // Also checks that create answers with the id it was given, so tests can go on using that id
    // as the key.
    void create(const QString &id, const QString &name)
    {
        EXPECT_EQ(runTask(store->create(page, localDocument(id, name))), id);
    }

    // Declared first and therefore destroyed last: the folder must outlive the objects that use
    // the file in it.
    QTemporaryDir dir;
    RecordingPageContext page;
    std::shared_ptr<SettingsPreferenceStore> prefs;
    std::unique_ptr<LocalPipelineService> store;
};

TEST_F(LocalStoreTest, AFreshStoreListsNothingAndStoresAnEmptyIdList)
{
    // Building the service does not initialise it; the first listing does, and writes the empty id
    // list on the way.
    EXPECT_FALSE(store->inited());
    const PipelineListing listing = list();
    EXPECT_TRUE(listing.pipelines.empty());
    EXPECT_TRUE(listing.unreadable.empty());
    EXPECT_TRUE(store->inited());
    restart();
    // A missing key would read as no value, which is not equal to an empty list, so this proves
    // that the key was written to the file.
    EXPECT_EQ(prefs->getStringList(u"ids"_s), QStringList());
}

TEST_F(LocalStoreTest, NewestFirstAcrossARestart)
{
    create(u"aaaaaa"_s, u"A"_s);
    create(u"bbbbbb"_s, u"B"_s);
    create(u"cccccc"_s, u"C"_s);
    restart();
    const PipelineListing listing = list();
    // The listing runs backwards through the stored ids: aaaaaa, bbbbbb, cccccc comes out as C, B,
    // A.
    EXPECT_EQ(namesOf(listing), (QStringList { u"C"_s, u"B"_s, u"A"_s }));
    // localDocument never sets uid, so a match shows that it is filled in from the id.
    for (const PipelineDetail &detail : listing.pipelines)
        EXPECT_EQ(detail.uid, detail.id);
    EXPECT_EQ(
        prefs->getStringList(u"ids"_s), (QStringList { u"aaaaaa"_s, u"bbbbbb"_s, u"cccccc"_s }));
}

TEST_F(LocalStoreTest, OnePipelineOnlySurvivesARestart)
{
    create(u"solo01"_s, u"Solo"_s);
    restart();
    // A list of one is an edge case of the file format: it has to come back as a list and not as a
    // single text.
    EXPECT_EQ(prefs->getStringList(u"ids"_s), QStringList { u"solo01"_s });
    EXPECT_EQ(namesOf(list()), QStringList { u"Solo"_s });
}

TEST_F(LocalStoreTest, TheDocumentIsStoredAsCompactJson)
{
    create(u"doc001"_s, u"Tracks"_s);
    // The expected text is built with id "x" but must still equal what is stored for doc001. That
    // holds only if the id is left out of the text; the key alone carries it.
    EXPECT_EQ(prefs->getString(u"doc001"_s),
        QString::fromStdString(writeJson(localDocument(u"x"_s, u"Tracks"_s).toJson())));
    EXPECT_FALSE(prefs->getString(u"doc001"_s)->contains(u"\"id\":\"doc001\""_s));
}

TEST_F(LocalStoreTest, UpdateRewritesTheDocumentOnly)
{
    create(u"aaaaaa"_s, u"A"_s);
    runTask(store->update(page, localDocument(u"aaaaaa"_s, u"A renamed"_s)));
    restart();
    EXPECT_EQ(namesOf(list()), QStringList { u"A renamed"_s });
    // Still one entry: an update must not append the id again, or the pipeline would be listed
    // twice.
    EXPECT_EQ(prefs->getStringList(u"ids"_s), QStringList { u"aaaaaa"_s });
}

TEST_F(LocalStoreTest, DeleteRemovesDocumentRunSettingsAndId)
{
    create(u"aaaaaa"_s, u"A"_s);
    create(u"bbbbbb"_s, u"B"_s);
    // Called for the side effect: reading run settings stores the defaults, which gives the delete
    // a "runtime-" key to remove. The second pipeline shows that its neighbour's key stays.
    runTask(store->getRuntime(page, u"aaaaaa"_s));
    runTask(store->getRuntime(page, u"bbbbbb"_s));
    runTask(store->deletePipeline(page, u"aaaaaa"_s));
    restart();
    EXPECT_FALSE(prefs->containsKey(u"aaaaaa"_s));
    EXPECT_FALSE(prefs->containsKey(u"runtime-aaaaaa"_s));
    EXPECT_TRUE(prefs->containsKey(u"runtime-bbbbbb"_s));
    EXPECT_EQ(prefs->getStringList(u"ids"_s), QStringList { u"bbbbbb"_s });
    EXPECT_EQ(namesOf(list()), QStringList { u"B"_s });
}

TEST_F(LocalStoreTest, IdsThatDifferOnlyInCaseAreTwoPipelines)
{
    create(u"abcDEF"_s, u"Mixed"_s);
    create(u"ABCdef"_s, u"Flipped"_s);
    // Slash and backslash must survive as plain characters of the key, not as separators.
    create(u"a/b\\c"_s, u"Slashes"_s);
    restart();
    EXPECT_EQ(namesOf(list()), (QStringList { u"Slashes"_s, u"Flipped"_s, u"Mixed"_s }));
    runTask(store->deletePipeline(page, u"ABCdef"_s));
    restart();
    EXPECT_EQ(namesOf(list()), (QStringList { u"Slashes"_s, u"Mixed"_s }));
}

TEST_F(LocalStoreTest, AnIdListedTwiceListsTwiceAndDeletesOnce)
{
    create(u"aaaaaa"_s, u"A"_s);
    // Written past the service to get a list it would not build here: one id twice, and one id
    // without a document.
    prefs->setStringList(u"ids"_s, { u"aaaaaa"_s, u"aaaaaa"_s, u"gone00"_s });
    // The repeated id yields its document twice, while gone00 adds no name.
    EXPECT_EQ(namesOf(list()), (QStringList { u"A"_s, u"A"_s }));
    runTask(store->deletePipeline(page, u"aaaaaa"_s));
    // One delete takes out one occurrence, so three entries become two; the id without a document
    // is left alone.
    EXPECT_EQ(prefs->getStringList(u"ids"_s), (QStringList { u"aaaaaa"_s, u"gone00"_s }));
}

TEST_F(LocalStoreTest, ACorruptDocumentDoesNotHideTheOthers)
{
    create(u"good01"_s, u"First"_s);
    create(u"bad001"_s, u"Broken"_s);
    create(u"bad002"_s, u"Wrong kind"_s);
    create(u"good02"_s, u"Second"_s);
    // Two kinds of damage: this text breaks off inside the JSON, the next is well-formed but has a
    // number where the name should be text.
    const QString broken = u"{\"name\":\"Broken\",\"descr"_s;
    const QString wrongKind = u"{\"name\":1,\"description\":\"\"}"_s;
    prefs->setString(u"bad001"_s, broken);
    prefs->setString(u"bad002"_s, wrongKind);
    restart();

    const PipelineListing listing = list();
    EXPECT_EQ(namesOf(listing), (QStringList { u"Second"_s, u"First"_s }));
    // Must stop the test on a mismatch, because the next lines index into the vector.
    ASSERT_EQ(listing.unreadable.size(), 2u);
    // Unreadable entries also come newest first, so bad002 precedes bad001.
    EXPECT_EQ(listing.unreadable[0].id, u"bad002"_s);
    EXPECT_EQ(listing.unreadable[1].id, u"bad001"_s);
    EXPECT_FALSE(listing.unreadable[0].error.isEmpty());
    // The broken texts stay as they were, for a later version or a hand repair.
    EXPECT_EQ(prefs->getString(u"bad001"_s), broken);
    EXPECT_EQ(prefs->getString(u"bad002"_s), wrongKind);
    // Listing drops nothing: the two broken ids remain beside the two good ones.
    EXPECT_EQ(prefs->getStringList(u"ids"_s)->size(), 4);
}

TEST_F(LocalStoreTest, RunSettingsDefaultsAreStoredOnce)
{
    // No pipeline run001 was created; run settings are answered by id alone.
    const RuntimeConfig first = runTask(store->getRuntime(page, u"run001"_s));
    EXPECT_EQ(first.loadConfig.rowCount, 100);
    EXPECT_TRUE(first.loadConfig.includeHeader);
    EXPECT_EQ(first.loadConfig.skipRows, 0);
    EXPECT_FALSE(first.loadConfig.sheetName);
    EXPECT_TRUE(first.mapColumnConfig.isEmpty());
    EXPECT_TRUE(first.variables.isEmpty());
    EXPECT_FALSE(first.limit);
    const std::optional<QString> stored = prefs->getString(u"runtime-run001"_s);
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, QString::fromStdString(writeJson(RuntimeConfig::defaults().toJson())));

    // The second call reads the stored text: a change made there shows.
    prefs->setString(u"runtime-run001"_s,
        u"{\"loadConfig\":{\"skipRows\":3,\"skipColumns\":0,\"includeHeader\":false},"
        "\"mapColumnConfig\":{},\"variables\":{\"v\":\"x\"},\"limit\":10}"_s);
    restart();
    const RuntimeConfig second = runTask(store->getRuntime(page, u"run001"_s));
    EXPECT_EQ(second.loadConfig.skipRows, 3);
    // The edited text has no rowCount, so the default of 100 fills in, while skipRows and limit
    // come from the text.
    EXPECT_EQ(second.loadConfig.rowCount, 100);
    EXPECT_EQ(second.limit, 10);
}

TEST_F(LocalStoreTest, UpsetRuntimeStoresTheSettings)
{
    RuntimeConfig config = RuntimeConfig::defaults();
    config.loadConfig.skipColumns = 2;
    config.limit = 5;
    config.extraHeaders = { u"not stored"_s };
    runTask(store->upsetRuntime(page, u"run002"_s, config));
    restart();
    const RuntimeConfig read = runTask(store->getRuntime(page, u"run002"_s));
    EXPECT_EQ(read.loadConfig.skipColumns, 2);
    EXPECT_EQ(read.limit, 5);
    // extraHeaders was set before storing but comes back empty: it is not part of the stored text.
    EXPECT_TRUE(read.extraHeaders.isEmpty());
}

TEST_F(LocalStoreTest, SharingAnswersTheLocalDefaults)
{
    EXPECT_EQ(runTask(store->share(page, u"aaaaaa"_s)), u""_s);
    const Share share = runTask(store->getShareConfig(page, u"aaaaaa"_s));
    // Nothing was created under this id, so the answer cannot come from stored data.
    EXPECT_EQ(share, LocalPipelineService::defaultShare());
    EXPECT_FALSE(share.enable);
    EXPECT_EQ(share.inputType, ShareInputType::file);
    EXPECT_EQ(share.rowCount, 10);
    EXPECT_TRUE(share.canClone);
    SharedPipeline shared = runTask(store->getSharedPipeline(page, u"uid"_s));
    EXPECT_EQ(shared.detail.name, u""_s);
    EXPECT_EQ(shared.detail.id, u""_s);
    EXPECT_TRUE(shared.detail.stages.empty());
    EXPECT_EQ(shared.share.rowCount, 10);
    // Reading share data gives defaults, but changing it or cloning from it throws. The empty
    // error list below shows that the failure reaches the caller only as an exception.
    EXPECT_THROW(runTask(store->upsertShareConfig(page, u"aaaaaa"_s, share)), PipelineStoreError);
    EXPECT_THROW(runTask(store->createFromShare(page, u"c0001"_s)), PipelineStoreError);
    EXPECT_TRUE(page.errors.isEmpty());
}

TEST_F(LocalStoreTest, IdsThatWouldOverwriteTheStoresOwnKeysAreRefused)
{
    create(u"aaaaaa"_s, u"A"_s);
    // Documents share one key space with the service's own entries. A pipeline with the id "ids"
    // would replace the id list, and "runtime-aaaaaa" would replace the run settings of aaaaaa.
    for (const QString &id : { u"ids"_s, u"themeMode"_s, u"runtime-aaaaaa"_s }) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_THROW(runTask(store->create(page, localDocument(id, u"X"_s))), PipelineStoreError);
        EXPECT_THROW(runTask(store->update(page, localDocument(id, u"X"_s))), PipelineStoreError);
        // Delete has to refuse as well, since it removes the key named by the id.
        EXPECT_THROW(runTask(store->deletePipeline(page, id)), PipelineStoreError);
    }
    // The refused calls must leave no trace, neither an added id nor a changed document.
    EXPECT_EQ(prefs->getStringList(u"ids"_s), QStringList { u"aaaaaa"_s });
    EXPECT_EQ(namesOf(list()), QStringList { u"A"_s });
}

} // namespace
} // namespace plenwick
