// Screenshots of the sample list, the shared-pipeline page and the share-link form, light and
// dark, wide and narrow, saved under the build's "screenshots" folder.
#include "pipeline/services/global_pipeline_service.h"
#include "pipeline/services/service_pack.h"
#include "support/fake_service.h"
#include "ui/kit/navigator.h"
#include "ui/shell/demo_list.h"
#include "ui/shell/demo_pipelines.h"
#include "ui/shell/pipeline_share.h"
#include "ui/shell/reachability.h"
#include "ui/shell/share_link_config.h"
#include "ui/shell/shell_fixture.h"
#include "ui/ui_test_support.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::settle;

// With the answer fixed at offline, the pictures do not depend on the network of the machine that
// takes them.
class ShareScreenOffline : public Reachability {
public:
    bool online() const override { return false; }
};

enum class ShareScreen { demoList, shareSpinner, shareCard, shareLink };

struct ShareShotCase {
    const char *name;
    ShareScreen screen;
    bool light;
    bool wide;

    // Serves as both test name and picture name, for example "share_card_dark_wide", so each
    // combination needs a name of its own or one picture would overwrite another.
    std::string fullName() const
    {
        return std::string(name) + (light ? "_light" : "_dark") + (wide ? "_wide" : "_narrow");
    }
};

// Four screens, each light and dark, each wide and narrow, make 16 cases.
std::vector<ShareShotCase> allShots()
{
    std::vector<ShareShotCase> shots;
    for (const auto &[name, screen] : std::vector<std::pair<const char *, ShareScreen>> {
             { "demo_list", ShareScreen::demoList }, { "share_loading", ShareScreen::shareSpinner },
             { "share_card", ShareScreen::shareCard },
             { "share_link_config", ShareScreen::shareLink } })
        for (bool light : { true, false })
            for (bool wide : { true, false })
                shots.push_back({ name, screen, light, wide });
    return shots;
}

class ShareShots : public testing::TestWithParam<ShareShotCase> {};

// Opens the case's screen over a loaded home list, lets it draw for a fixed time and saves the
// picture. Nothing compares the picture with an earlier one; that is left to whoever looks at it.
TEST_P(ShareShots, LookRight)
{
    const ShareShotCase &c = GetParam();
    setReachability(std::make_shared<ShareScreenOffline>());
    FakeService service;
    test::Shell shell { {}, {}, service.baseAddress() };
    // The theme must be in the preferences before showRoot, which builds the root from them.
    shell.prefs->setString(u"themeMode"_s, c.light ? u"light"_s : u"dark"_s);
    auto root = shell.showRoot(c.wide ? QSize(1200, 760) : QSize(420, 800));
    // listOf gives null when the home is no pipeline list, so it is tested before isLoading() is
    // called.
    test::waitUntil([&] { return test::listOf(*root) && !test::listOf(*root)->isLoading(); });
    QWidget *home = root->navigator()->topContent();
    switch (c.screen) {
    case ShareScreen::demoList:
        openDemoList(home, c.wide, *shell.servicePack, {});
        break;
    case ShareScreen::shareSpinner:
    case ShareScreen::shareCard: {
        // With the sample's document in the config the page has its content without a fetch, which
        // is what the card picture shows.
        PipelineShareConfig config { .pack = shell.servicePack.get(),
            .uid = etlDemos()[0].shareUid,
            .cachedDocument = etlDemos()[0].document(),
            .routeName = u"/share"_s };
        if (c.screen == ShareScreen::shareSpinner) {
            // Without a document the page fetches, and the service holds its answer back.
            config.cachedDocument.reset();
            // The fetching service is set on a clone, so the shell's own pack keeps its local
            // store. The config's ownPack then carries the clone to the page.
            std::shared_ptr<ServicePack> copy = shell.servicePack->clone();
            copy->setPipelineService(std::make_shared<GlobalPipelineService>(copy->apiClient()));
            config.ownPack = copy;
            // The reply is held for five seconds while the picture is taken after about 100 ms, so
            // the spinner is still showing. It has to be set before the page opens and sends its
            // request.
            service.setReply(u"GET"_s, u"/v1/pipelines/share/"_s + config.uid,
                { .status = 404, .body = "{}", .delay = std::chrono::seconds(5) });
        }
        openPipelineShare(home, c.wide, std::move(config));
        break;
    }
    case ShareScreen::shareLink: {
        auto share = std::make_shared<Share>();
        share->enable = true;
        share->inputType = ShareInputType::emptyFix;
        share->rowCount = 25;
        PipelineDetail detail;
        detail.uid = u"aBcD12"_s;
        detail.input.variables
            = { std::make_shared<TableColumn>(u"City"_s, ColumnType::text, u"v1"_s),
                  std::make_shared<TableColumn>(u"Count"_s, ColumnType::number, u"v2"_s) };
        // Only "v2" has an entry, so one picture shows both kinds of card: "City" left to the
        // visitor and "Count" fixed at 12.
        share->variables["v2"] = "12";
        auto *form = new ShareLinkConfig(share, detail, c.wide);
        root->navigator()->push(form, { .name = u"share_form"_s });
        break;
    }
    }
    settle();
    // The condition never holds, so this is a plain wait that keeps processing events, shorter for
    // the spinner.
    test::waitUntil([] { return false; }, c.screen == ShareScreen::shareSpinner ? 100 : 300);
    const QString path = test::saveScreenshot(root.get(), QString::fromStdString(c.fullName()));
    // Takes the offline answer out again, as it would otherwise stay for later tests in the same
    // process.
    setReachability({});
    // QFileInfo gives size 0 for a missing file, so this fails when nothing was saved as well as
    // when the picture is next to empty.
    EXPECT_GT(QFileInfo(path).size(), 1000);
}

INSTANTIATE_TEST_SUITE_P(Screenshots, ShareShots, testing::ValuesIn(allShots()),
    [](const auto &info) { return info.param.fullName(); });

} // namespace
} // namespace plenwick
