/*
 * Takes a bundle of services through start-up, sign-in, sign-out, copying and restart. Setting a
 * token swaps the local pipeline store for one that talks to the service, and an empty token swaps
 * it back; the client's token changes with it. Copies share their services, and a token set on a
 * copy also reaches the living bundles it was copied from. The client points back to one bundle,
 * the newest copy while that exists, so that a sign-in page can find it.
 */
#include "pipeline/services/api_client.h"
#include "pipeline/services/function_registry_refill.h"
#include "pipeline/services/global_account_service.h"
#include "pipeline/services/global_pipeline_service.h"
#include "pipeline/services/http_analytics_service.h"
#include "pipeline/services/local_pipeline_service.h"
#include "pipeline/services/service_pack.h"
#include "pipeline/services/settings_preference_store.h"
#include "support/fake_service.h"
#include "support/qstring_print.h"
#include "support/recording_page_context.h"
#include "support/run_task.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace plenwick {
namespace {

// An unusual text, so that finding it in a file can only mean that the token was written there.
const QString secretToken = u"session-SECRET-7f3a"_s;

// The bundle as start-up builds it: a local store over an INI file, the REST client against
// the loopback stand-in, and the account and analytics services.
class ServicePackTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The hook must be in place before start(), because building a bundle already calls it
        // once.
        setFunctionRegistryRefill([this] { ++refills; });
        start();
    }

    // The hook is global and captures this fixture, so it is taken out before the fixture goes.
    void TearDown() override { setFunctionRegistryRefill({}); }

    // A new start of the program over the same preference file.
    void start()
    {
        // The old bundle goes while the fixture still holds the client and preferences it was
        // built on.
        pack.reset();
        prefs = std::make_shared<SettingsPreferenceStore>(dir.filePath(u"prefs.ini"_s));
        client = std::make_shared<ApiClient>(service.baseAddress());
        pack = std::make_unique<ServicePack>(std::make_shared<LocalPipelineService>(prefs), nullptr,
            std::make_shared<GlobalAccountService>(*client), prefs, client, nullptr, nullptr,
            std::make_shared<HttpAnalyticsService>());
    }

    QString lastAuthorization() const
    {
        const auto requests = service.requests();
        return requests.empty() ? u"<none>"_s : requests.back().header(u"Authorization"_s);
    }

    // Members are destroyed in reverse, so the bundle goes before the client and the preferences,
    // and the directory with the preference file goes after them.
    QTemporaryDir dir;
    FakeService service;
    int refills = 0;
    std::shared_ptr<SettingsPreferenceStore> prefs;
    std::shared_ptr<ApiClient> client;
    std::unique_ptr<ServicePack> pack;
    RecordingPageContext page;
};

TEST_F(ServicePackTest, StartsSignedOutOnTheLocalStore)
{
    EXPECT_FALSE(pack->loggedIn());
    EXPECT_TRUE(pack->pipelineService().isLocal());
    EXPECT_EQ(client->servicePack(), pack.get());
    EXPECT_EQ(refills, 1);
}

TEST_F(ServicePackTest, SetTokenSwapsStoreFlagAndHeader)
{
    PipelineService *local = &pack->pipelineService();
    runTask(pack->setToken(secretToken));
    EXPECT_TRUE(pack->loggedIn());
    EXPECT_FALSE(pack->pipelineService().isLocal());
    // The new store must use the bundle's own client, since that is where the token is kept.
    EXPECT_EQ(
        &dynamic_cast<GlobalPipelineService &>(pack->pipelineService()).client(), client.get());
    // A listing is sent only so that the service records a header to look at.
    runTask(pack->pipelineService().listPipelines(page));
    EXPECT_EQ(lastAuthorization(), u"Bearer "_s + secretToken);
    EXPECT_EQ(refills, 2);

    runTask(pack->setToken(u""_s));
    EXPECT_FALSE(pack->loggedIn());
    ASSERT_TRUE(pack->pipelineService().isLocal());
    EXPECT_NE(&pack->pipelineService(), local);
    // The new local store is opened on its first use, not before.
    EXPECT_FALSE(dynamic_cast<LocalPipelineService &>(pack->pipelineService()).inited());
    // One refill came from the start, one from signing in and one from signing out.
    EXPECT_EQ(refills, 3);
    // An empty token keeps the header with its scheme and a blank; the header is not removed.
    EXPECT_EQ(client->headers().value("Authorization"), "Bearer ");
    try {
        runTask(pack->accountService().deleteAccount(page));
    } catch (const AccountError &) {
        // Signed out, there is no account to delete; the header is what counts here.
    }
    // HTTP drops the blank that ends a field value, so "Bearer " arrives as "Bearer".
    EXPECT_EQ(lastAuthorization(), u"Bearer"_s);
}

TEST_F(ServicePackTest, LocalPipelinesReappearAfterSigningOut)
{
    PipelineDetail detail;
    detail.id = u"loc001"_s;
    detail.name = u"Mine"_s;
    runTask(pack->pipelineService().create(page, detail));
    runTask(pack->setToken(secretToken));
    // The local pipeline must not show among those of the account, which has none here.
    EXPECT_TRUE(runTask(pack->pipelineService().listPipelines(page)).pipelines.empty());
    runTask(pack->setToken(u""_s));
    const PipelineListing listing = runTask(pack->pipelineService().listPipelines(page));
    ASSERT_EQ(listing.pipelines.size(), 1u);
    EXPECT_EQ(listing.pipelines[0].name, u"Mine"_s);
}

TEST_F(ServicePackTest, CloneIsSignedOutOverTheSameServices)
{
    runTask(pack->setToken(secretToken));
    const std::unique_ptr<ServicePack> clone = pack->clone();
    // The copy begins signed out even though the store it shares is the one for a signed-in user.
    EXPECT_FALSE(clone->loggedIn());
    EXPECT_TRUE(pack->loggedIn());
    EXPECT_EQ(&clone->pipelineService(), &pack->pipelineService());
    EXPECT_EQ(&clone->apiClient(), &pack->apiClient());
    EXPECT_EQ(&clone->accountService(), &pack->accountService());
    EXPECT_EQ(&clone->prefs(), &pack->prefs());
    EXPECT_EQ(&clone->analyticsService(), &pack->analyticsService());
    EXPECT_EQ(client->servicePack(), clone.get());

    // A page that replaces the clone's store leaves the original's alone.
    clone->setPipelineService(std::make_shared<GlobalPipelineService>(*client));
    EXPECT_NE(&clone->pipelineService(), &pack->pipelineService());
}

TEST_F(ServicePackTest, ASignInThroughACopySignsInTheBundleItCameFrom)
{
    const std::unique_ptr<ServicePack> clone = pack->clone();
    const std::unique_ptr<ServicePack> second = clone->clone();
    // Building the bundles refilled the registry too. Counting from zero here leaves the three
    // swaps of the sign-in: second, clone and pack.
    refills = 0;
    runTask(second->setToken(secretToken));
    for (ServicePack *bundle : { pack.get(), clone.get(), second.get() }) {
        EXPECT_TRUE(bundle->loggedIn());
        EXPECT_FALSE(bundle->pipelineService().isLocal());
    }
    EXPECT_EQ(
        &dynamic_cast<GlobalPipelineService &>(pack->pipelineService()).client(), client.get());
    EXPECT_EQ(refills, 3);
    // The back link stays with the copy that is open.
    EXPECT_EQ(client->servicePack(), second.get());

    // Signing out through the middle copy has to reach the first bundle as well.
    runTask(clone->setToken(u""_s));
    EXPECT_FALSE(pack->loggedIn());
    EXPECT_TRUE(pack->pipelineService().isLocal());
    EXPECT_FALSE(client->hasToken());
}

TEST_F(ServicePackTest, ACopyOutlivingItsOriginSignsInAlone)
{
    const std::unique_ptr<ServicePack> clone = pack->clone();
    // The copy was made from a bundle that is now gone, so its sign-in must not try to pass the
    // token on to it.
    pack.reset();
    runTask(clone->setToken(secretToken));
    EXPECT_TRUE(clone->loggedIn());
    EXPECT_TRUE(client->hasToken());
}

TEST_F(ServicePackTest, TheSignInPageOnA401ReceivesTheClone)
{
    const std::unique_ptr<ServicePack> clone = pack->clone();
    // This answer stays queued through the first listing, which is local, and meets the first
    // request after the sign-in.
    service.queueReply(u"GET"_s, u"/v1/pipelines"_s, { 401, "sign in" });
    ServicePack *seen = nullptr;
    // The link is read while the sign-in page is open, the moment at which that page would use it.
    page.onSignIn = [&] { seen = client->servicePack(); };
    runTask(clone->pipelineService().listPipelines(page));
    EXPECT_EQ(page.signInCount, 0); // the local store sends nothing

    runTask(clone->setToken(secretToken));
    runTask(clone->pipelineService().listPipelines(page));
    EXPECT_EQ(page.signInCount, 1);
    EXPECT_EQ(seen, clone.get());
}

TEST_F(ServicePackTest, TheBackLinkIsClearedWhenItsBundleGoes)
{
    std::unique_ptr<ServicePack> clone = pack->clone();
    clone.reset();
    // The link becomes null and does not fall back to the first bundle, although that one is still
    // alive.
    EXPECT_EQ(client->servicePack(), nullptr);
}

TEST_F(ServicePackTest, ASignInSwapDuringARequestKeepsThatRequestSound)
{
    runTask(pack->setToken(secretToken));
    // The first answer asks for a sign-in, which swaps the store under the running request.
    service.queueReply(u"GET"_s, u"/v1/runtimes/p1"_s, { 401, "sign in" });
    // This runs inside the unfinished getRuntime call and replaces the store that the call was
    // made on, so the call must not depend on the bundle keeping that store.
    page.onSignIn = [&] { runTask(pack->setToken(u"session-2"_s)); };
    const RuntimeConfig config = runTask(pack->pipelineService().getRuntime(page, u"p1"_s));
    EXPECT_EQ(config.loadConfig.rowCount, 100);
    // The call goes on after the swap and sends a single POST, and the last request carries the
    // new token, not the one it began with.
    EXPECT_EQ(service.requests(u"POST"_s, u"/v1/runtimes/p1"_s).size(), 1u);
    EXPECT_EQ(lastAuthorization(), u"Bearer session-2"_s);
}

TEST_F(ServicePackTest, NothingAboutTheTokenSurvivesARestart)
{
    PipelineDetail detail;
    detail.id = u"loc001"_s;
    // A local pipeline is saved first so that the preferences hold something for the search below.
    runTask(pack->pipelineService().create(page, detail));
    runTask(pack->setToken(secretToken));
    runTask(pack->pipelineService().listPipelines(page));
    start();
    EXPECT_FALSE(pack->loggedIn());
    EXPECT_TRUE(pack->pipelineService().isLocal());
    EXPECT_FALSE(client->hasToken());
    // The whole directory is searched, so a token written to some other file beside the
    // preferences would be found too.
    QDirIterator files(dir.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains(secretToken.toUtf8()))
            << file.fileName().toStdString();
    }
}

TEST_F(ServicePackTest, ABundleNeedsItsServices)
{
    // The fixture's start() also passes null as the second, sixth and seventh arguments and
    // succeeds, so it is the null first argument, the pipeline store, that is refused here.
    EXPECT_THROW(ServicePack(nullptr, nullptr, std::make_shared<GlobalAccountService>(*client),
                     prefs, client, nullptr, nullptr, std::make_shared<HttpAnalyticsService>()),
        std::invalid_argument);
    EXPECT_THROW(pack->setPipelineService(nullptr), std::invalid_argument);
}

} // namespace
} // namespace plenwick
