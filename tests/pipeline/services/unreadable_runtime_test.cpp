#include "pipeline/services/api_client.h"
#include "pipeline/services/global_pipeline_service.h"
#include "pipeline/services/local_pipeline_service.h"
#include "pipeline/services/memory_preference_store.h"
#include "platform/json_writer.h"
#include "support/fake_service.h"
#include "support/recording_page_context.h"
#include "support/run_task.h"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>

using namespace Qt::StringLiterals;

namespace plenwick {
namespace {

// Stored run settings that do not read give the defaults after one dialog saying so, on
// both stores, and the stored value stays as it was: a damaged value must not stop every
// run of its pipeline, nor be replaced before the user has chosen new settings.

enum class Stored { nothing, text, list };

struct RuntimeCase {
    const char *name;
    Stored stored;
    QString text;
    bool reported; // the dialog says the saved settings could not be read
};

void PrintTo(const RuntimeCase &c, std::ostream *os)
{
    *os << c.name;
}

const QString defaultsText = QString::fromStdString(writeJson(RuntimeConfig::defaults().toJson()));

const RuntimeCase runtimeCases[] {
    { "missing", Stored::nothing, {}, false },
    { "plainText", Stored::text, u"skip two rows please"_s, true },
    { "brokenJson", Stored::text, uR"({"loadConfig":{"skipRows":2,)"_s, true },
    { "wrongTypes", Stored::text,
        uR"({"loadConfig":{"skipRows":"two","skipColumns":0,"includeHeader":"yes"},)"
        uR"("mapColumnConfig":[],"variables":{},"limit":null})"_s,
        true },
    { "notAnObject", Stored::text, u"[1,2,3]"_s, true },
};

void expectDefaults(const RuntimeConfig &config)
{
    EXPECT_EQ(writeJson(config.toJson()), writeJson(RuntimeConfig::defaults().toJson()));
}

void expectReport(const RecordingPageContext &page, bool reported)
{
    if (!reported) {
        EXPECT_TRUE(page.errors.isEmpty()) << page.errors.join(u'|').toStdString();
        return;
    }
    ASSERT_EQ(page.errors.size(), 1);
    EXPECT_TRUE(page.errors[0].startsWith(u"The saved run settings of this pipeline could not be "
                                          "read"_s))
        << page.errors[0].toStdString();
    EXPECT_TRUE(page.errors[0].endsWith(u"The run starts from the default settings."_s));
}

class LocalRuntime : public testing::TestWithParam<RuntimeCase> {};

TEST_P(LocalRuntime, UnreadableSettingsGiveTheDefaultsAndStayStored)
{
    const RuntimeCase &c = GetParam();
    auto prefs = std::make_shared<MemoryPreferenceStore>();
    const QString key = LocalPipelineService::runtimePrefix + u"run001"_s;
    if (c.stored == Stored::text)
        prefs->setString(key, c.text);
    LocalPipelineService store(prefs);
    RecordingPageContext page;
    expectDefaults(runTask(store.getRuntime(page, u"run001"_s)));
    expectReport(page, c.reported);
    // A pipeline without settings has the defaults stored; a damaged value is left alone.
    EXPECT_EQ(prefs->getString(key), c.stored == Stored::nothing ? defaultsText : c.text);
}

INSTANTIATE_TEST_SUITE_P(StoredSettings, LocalRuntime, testing::ValuesIn(runtimeCases),
    [](const auto &info) { return std::string(info.param.name); });

TEST(LocalRuntime, AListUnderTheKeyIsUnreadableAndStays)
{
    auto prefs = std::make_shared<MemoryPreferenceStore>();
    const QString key = LocalPipelineService::runtimePrefix + u"run001"_s;
    prefs->setStringList(key, { u"a"_s });
    LocalPipelineService store(prefs);
    RecordingPageContext page;
    expectDefaults(runTask(store.getRuntime(page, u"run001"_s)));
    expectReport(page, true);
    EXPECT_EQ(prefs->getStringList(key), QStringList { u"a"_s });
}

TEST(LocalRuntime, TheRunsOwnSettingsReplaceTheDamagedOnes)
{
    auto prefs = std::make_shared<MemoryPreferenceStore>();
    const QString key = LocalPipelineService::runtimePrefix + u"run001"_s;
    prefs->setString(key, u"{broken"_s);
    LocalPipelineService store(prefs);
    RecordingPageContext page;
    RuntimeConfig chosen = runTask(store.getRuntime(page, u"run001"_s));
    chosen.loadConfig.skipRows = 2;
    runTask(store.upsetRuntime(page, u"run001"_s, chosen));
    page.errors.clear();
    EXPECT_EQ(runTask(store.getRuntime(page, u"run001"_s)).loadConfig.skipRows, 2);
    EXPECT_TRUE(page.errors.isEmpty());
}

class ServerRuntime : public testing::TestWithParam<RuntimeCase> {};

TEST_P(ServerRuntime, UnreadableSettingsGiveTheDefaultsAndAreNotReplaced)
{
    const RuntimeCase &c = GetParam();
    FakeService service;
    ApiClient client(service.baseAddress());
    client.setToken(u"tok-1"_s);
    GlobalPipelineService store(client);
    if (c.stored == Stored::text)
        service.setReply(u"GET"_s, u"/v1/runtimes/p1"_s, { 200, c.text.toUtf8() });
    RecordingPageContext page;
    expectDefaults(runTask(store.getRuntime(page, u"p1"_s)));
    expectReport(page, c.reported);
    // Only a pipeline without settings (404) gets the defaults posted.
    EXPECT_EQ(service.requests(u"POST"_s, u"/v1/runtimes/p1"_s).size(),
        c.stored == Stored::nothing ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(StoredSettings, ServerRuntime, testing::ValuesIn(runtimeCases),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace plenwick
