/*
 * Drives the shell through its own widgets along two long paths: a sign-up set off by a refused
 * pipeline listing and undone by a log-out, and the way start-up options reach the settings page.
 * In the first test the stored pipelines and the demand to sign in must be in place before the
 * root is shown, because showing it leads to the first listing. Replies arrive asynchronously, so
 * the steps that depend on them wait for a condition instead of a fixed time. The second test
 * records addresses through its own opener and compares them in order.
 */
#include "pipeline/model/random_id.h"
#include "pipeline/services/http_analytics_service.h"
#include "pipeline/services/local_pipeline_service.h"
#include "pipeline/services/memory_preference_store.h"
#include "pipeline/services/service_pack.h"
#include "support/recording_page_context.h"
#include "support/run_task.h"
#include "ui/shell/auth_gate.h"
#include "ui/shell/identity_fixture.h"
#include "ui/shell/pin_code_dialog.h"
#include "ui/shell/settings.h"
#include "ui/shell/sign_up_page.h"
#include "ui/shell/start_up.h"
#include "ui/ui_test_support.h"

#include <gtest/gtest.h>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::press;
using test::settle;

// Through the widgets: a listing refused with 401 opens the sign-in page, the user signs up,
// types the mailed code, and the list shows the server's pipelines; "Log out" on the
// settings page brings the local list back.
TEST(SignInFlow, SignUpOnTheRefusedListingThenLogOut)
{
    // Declared before the world, so it is in place for the whole run and outlives the services and
    // widgets.
    test::MessageRecorder messages;
    test::IdentityWorld world;
    const QString email = u"flow@example.com"_s;
    const QString password = u"Flow1234"_s;
    {
        // This service shares only the preferences with the shell and is gone before the root is
        // shown, so the list can find the pipeline after the log-out only through those
        // preferences.
        LocalPipelineService local(world.shell.prefs);
        PipelineDetail mine;
        mine.id = randomId();
        mine.name = u"Kept on this machine"_s;
        RecordingPageContext context;
        runTask(local.create(context, mine));
    }
    PipelineDetail stored;
    stored.id = randomId();
    stored.name = u"Kept on the server"_s;
    world.service.addPipeline(stored.id, stored.toJson());
    // Must come before showRoot(): the first listing has to be refused for the sign-in page to
    // open.
    world.requireSignIn();

    auto root = world.shell.showRoot({ 420, 800 });
    ASSERT_TRUE(test::waitUntil([&] { return root->navigator()->hasRoute(u"sign_in"_s); }));
    auto *gate = qobject_cast<AuthGate *>(root->navigator()->topContent());
    ASSERT_TRUE(gate);
    press(gate, u"sign_up_button"_s);
    auto *page = qobject_cast<SignupPage *>(root->navigator()->topContent());
    ASSERT_TRUE(page);
    test::typeInto(page, u"email_input"_s, email);
    test::typeInto(page, u"signup_password_input"_s, password);
    test::typeInto(page, u"repeat_password_input"_s, password);
    press(page, u"signup_submit"_s);
    ASSERT_TRUE(test::waitUntil([&] { return test::topPinDialog(*root) != nullptr; }));
    const QString code = world.identity.lastCode(email);
    ASSERT_EQ(code.size(), 6);
    PinCodeDialog *dialog = test::topPinDialog(*root);
    test::typeCode(dialog, code);
    press(dialog, u"submit_button"_s);

    PipelineList *list = test::listOf(*root);
    // Depth 1 means that the code dialog and both pages are gone. The size is tested before the
    // index, and the name tells the server's list from the local one.
    ASSERT_TRUE(test::waitUntil([&] {
        return root->navigator()->depth() == 1 && !list->isLoading()
            && list->pipelines().size() == 1
            && list->pipelines()[0]->name == u"Kept on the server"_s;
    }));
    EXPECT_TRUE(world.pack().loggedIn());
    EXPECT_EQ(world.identity.verified(email), true);
    const QString token = world.identity.sessionTokens().value(0);
    const auto listings = world.service.requests(u"GET"_s, u"/v1/pipelines"_s);
    // The refused listing and its repeat make two; a reload of the home list may add another, so
    // the count has no upper bound here.
    ASSERT_GE(listings.size(), 2u);
    EXPECT_EQ(listings[0].header(u"Authorization"_s).trimmed(), u"Bearer"_s);
    // The refused listing was sent once more, with the token.
    EXPECT_EQ(listings[1].header(u"Authorization"_s), u"Bearer "_s + token);
    EXPECT_EQ(world.accountTokens(), QStringList { token });

    press(root.get(), u"settings_button"_s);
    auto *settings = qobject_cast<Settings *>(root->navigator()->topContent());
    ASSERT_TRUE(settings);
    press(settings, u"log_out"_s);
    // The same list pointer serves before and after: logging out changes what the home list shows,
    // not the widget.
    ASSERT_TRUE(test::waitUntil([&] {
        return root->navigator()->depth() == 1 && !list->isLoading()
            && list->pipelines().size() == 1
            && list->pipelines()[0]->name == u"Kept on this machine"_s;
    }));
    EXPECT_FALSE(world.pack().loggedIn());
    EXPECT_FALSE(world.pack().apiClient().hasToken());
    EXPECT_EQ(messages.leaking({ token, password, code }), QStringList());
}

// Keeps the addresses in call order, repeats included, and opens nothing.
class SignInFlowRecordingOpener : public UrlOpener {
public:
    QStringList opened;
    void openUrl(const QUrl &url) override { opened.append(url.toString()); }
};

TEST(StartUp, TheUrlOpenerAndTheProductPagesReachTheSettingsPage)
{
    StartUpOptions options;
    options.startPath = u"/home/user"_s;
    options.prefs = std::make_shared<MemoryPreferenceStore>();
    options.analytics = std::make_shared<HttpAnalyticsService>();
    // An empty function, so no folder is removed whatever start-up does with it.
    options.removeStaleOutputFolders = [] {};
    options.settings.tutorialsPage = u"https://docs.example.org/learn/"_s;
    options.settings.releaseNotesPage = u"https://docs.example.org/notes/"_s;
    options.settings.communityChat = u"https://talk.example.org/join"_s;
    auto opener = std::make_shared<SignInFlowRecordingOpener>();
    options.urlOpener = opener;
    Application app;
    runTask(startUp(app, options));
    settle();
    press(app.root.get(), u"settings_button"_s);
    auto *settings = qobject_cast<Settings *>(app.root->navigator()->topContent());
    ASSERT_TRUE(settings);
    press(settings, u"tutorials"_s);
    press(settings, u"release_notes"_s);
    press(settings, u"discord"_s);
    // List equality covers order and count, so a press that opened two addresses would fail. The
    // outer parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(opener->opened,
        (QStringList { u"https://docs.example.org/learn/"_s, u"https://docs.example.org/notes/"_s,
            u"https://talk.example.org/join"_s }));
}

} // namespace
} // namespace plenwick
