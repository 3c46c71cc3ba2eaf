#include "ui/run/run_flow_support.h"
#include "ui/ui_test_support.h"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;

// A pipeline whose stored run settings are damaged still runs: the page says the settings
// could not be read, and the file loader opens with the defaults.

struct DamagedCase {
    const char *name;
    std::optional<QString> stored; // none: the pipeline has no run settings yet
};

void PrintTo(const DamagedCase &c, std::ostream *os)
{
    *os << c.name;
}

class DamagedRunSettings : public testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedRunSettings, TheRunStartsFromTheDefaults)
{
    const DamagedCase &c = GetParam();
    test::Shell shell;
    const PipelineDetail detail = test::runnablePipeline(u"Tracks"_s);
    test::seedPipeline(shell, detail);
    const QString key = u"runtime-"_s + detail.id;
    if (c.stored)
        shell.prefs->setString(key, *c.stored);
    auto root = shell.showRoot();
    test::runWithFile(shell, *root, detail.id, u"tracks.csv"_s, "track\nA\n");
    if (c.stored) {
        EXPECT_TRUE(test::errorText(*root).startsWith(
            u"The saved run settings of this pipeline could not be read"_s))
            << test::errorText(*root).toStdString();
        test::dismissError(*root);
    }
    ASSERT_TRUE(test::waitUntil([&] { return test::topName(*root) == u"file_loader"_s; }))
        << test::topName(*root).toStdString();
    EXPECT_TRUE(test::errorText(*root).isEmpty());
    EXPECT_FALSE(test::hasLoader(*root));
    // Not replaced until the run stores the settings the user chooses.
    if (c.stored)
        EXPECT_EQ(shell.prefs->getString(key), *c.stored);
    else
        EXPECT_TRUE(test::storedRuntime(shell, detail.id).has_value());
}

INSTANTIATE_TEST_SUITE_P(RunSettings, DamagedRunSettings,
    testing::Values(DamagedCase { "missing", std::nullopt },
        DamagedCase { "plainText", u"skip two rows"_s },
        DamagedCase { "brokenJson", uR"({"loadConfig":{"skipRows":)"_s },
        DamagedCase { "wrongTypes",
            uR"({"loadConfig":{"skipRows":"2","skipColumns":0,"includeHeader":1},)"
            uR"("mapColumnConfig":{},"variables":{},"limit":null})"_s }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace plenwick
