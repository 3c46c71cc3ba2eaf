/*
 * Drives the settings page by pressing its buttons and checks the effect on the root view, the
 * stored preferences, the sign-in state and a fake service. Most tests start from SettingsWorld,
 * which shows a root view in a narrow window, waits for the list to load and then opens the
 * settings above it. The tests for failing writes build their own shell, since they need a
 * preference store that can be made to fail. Work started by a press may finish later, so tests
 * settle or wait for a condition before they look at its result.
 */
#include "pipeline/model/random_id.h"
#include "pipeline/services/deployment_settings.h"
#include "pipeline/services/local_pipeline_service.h"
#include "pipeline/services/preference_store.h"
#include "pipeline/services/service_pack.h"
#include "support/fake_service.h"
#include "support/recording_page_context.h"
#include "support/run_task.h"
#include "ui/kit/push_widget.h"
#include "ui/kit/segmented_button.h"
#include "ui/kit/theme.h"
#include "ui/shell/demo_list.h"
#include "ui/shell/identity_fixture.h"
#include "ui/shell/settings.h"
#include "ui/ui_test_support.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>
#include <ostream>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::find;
using test::press;
using test::settle;

// The fake service knows the account by this token and the service pack signs in with it, so the
// tests can look up the same account on the server side.
const QString token = u"tok-settings"_s;

// Keeps the addresses in the order they were asked for, and no browser is started.
class SettingsRecordingOpener : public UrlOpener {
public:
    QStringList opened;
    void openUrl(const QUrl &url) override { opened.append(url.toString()); }
};

// The root view over the services of `shell`, with the product's pages of the built-in
// deployment settings and an opener that only records.
struct SettingsWorld {
    // The order of the members matters. The shell takes its address from the service, so the
    // service is built first; the root view uses the shell's service pack, so it comes last and is
    // destroyed first.
    FakeService service;
    test::Shell shell { {}, {}, service.baseAddress() };
    std::shared_ptr<SettingsRecordingOpener> opener = std::make_shared<SettingsRecordingOpener>();
    std::unique_ptr<Plenwick> root;

    explicit SettingsWorld(bool signedIn, const QString &themeMode = u"dark"_s)
    {
        // A pause that the client takes through this function ends at once, so tests that meet a
        // failing request do not sit through real delays.
        shell.apiClient->client().setWait(
            [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; });
        // Stored before the root view is built, so that its first list page already has this mode.
        shell.prefs->setString(u"themeMode"_s, themeMode);
        if (signedIn) {
            // The account is added before the token is set, so the service can already answer for
            // it when the sign-in runs.
            service.addAccount(token, { u"ann@example.com"_s, 10, false });
            runTask(shell.servicePack->setToken(token));
        }
        const DeploymentSettings settings;
        ProductLinks links { .pages = { .tutorialsPage = settings.tutorialsPage,
                                 .releaseNotesPage = settings.releaseNotesPage,
                                 .communityChat = settings.communityChat },
            .opener = opener };
        root = std::make_unique<Plenwick>(
            std::nullopt, shell.prefs, *shell.servicePack, false, links);
        // A width of 420 gives the narrow layout, where the settings open as a full page. The test
        // of the wide layout resizes the window itself.
        root->resize(420, 800);
        root->show();
        settle();
        // The first load is over before a test begins, so a later wait for the list sees the
        // effect of the test's own steps. The list is looked up again on each try instead of being
        // kept.
        test::waitUntil([&] { return list() && !list()->isLoading(); });
    }

    PipelineList *list() const { return test::listOf(*root); }

    // Gives null when something other than the settings page is on top after the press, which is
    // why callers check the result before relying on it.
    Settings *open()
    {
        press(root.get(), u"settings_button"_s);
        return qobject_cast<Settings *>(root->navigator()->topContent());
    }

    // The keys of the entries shown, top to bottom.
    QStringList visibleTitles(Settings *page) const
    {
        QStringList titles;
        for (auto *button : page->findChildren<QPushButton *>()) {
            // The variant property picks out the entries from the other buttons on the page, such
            // as the segments of the theme control.
            if (button->property("variant") == u"settings_entry"_s)
                titles.append(button->text());
        }
        return titles;
    }
};

void seedLocal(test::Shell &shell, const QString &name)
{
    // A second local service over the same preferences is enough: what it writes there is what the
    // shell's own local store lists when the user is signed out.
    LocalPipelineService local(shell.prefs);
    PipelineDetail detail;
    detail.id = randomId();
    detail.name = name;
    RecordingPageContext context;
    runTask(local.create(context, detail));
}

void seedServer(FakeService &service, const QString &name)
{
    PipelineDetail detail;
    detail.id = randomId();
    detail.name = name;
    // The same id serves as the service's key and stands inside the document, so the list and a
    // later fetch agree on it.
    service.addPipeline(detail.id, detail.toJson());
}

TEST(Settings, SignedOutListsTheFiveEntriesAndTheVersion)
{
    // Set before the page is opened, because the version line is expected to show the
    // application's version.
    QCoreApplication::setApplicationVersion(u"0.1.0"_s);
    SettingsWorld world(false);
    Settings *page = world.open();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->entries(),
        (QStringList { u"Live Demos"_s, u"Appearance"_s, u"Tutorials"_s, u"Release notes"_s,
            u"Discord"_s, u"Version: 0.1.0"_s }));
    // Appearance and the version are in entries() but not here, as neither is shown as an entry
    // button: one is the theme control, the other a label.
    EXPECT_EQ(world.visibleTitles(page),
        (QStringList { u"Live Demos"_s, u"Tutorials"_s, u"Release notes"_s, u"Discord"_s }));
    EXPECT_TRUE(find(page, u"appearance"_s));
    EXPECT_EQ(find<QLabel>(page, u"version"_s)->text(), u"Version: 0.1.0"_s);
    EXPECT_FALSE(find(page, u"delete_account"_s));
    EXPECT_FALSE(find(page, u"log_out"_s));
    EXPECT_EQ(world.shell.eventNames().count(u"OpenSettings"_s), 1);
}

TEST(Settings, SignedInAddsTheRedAccountEntries)
{
    QCoreApplication::setApplicationVersion(u"0.1.0"_s);
    SettingsWorld world(true);
    Settings *page = world.open();
    ASSERT_TRUE(page);
    EXPECT_EQ(world.visibleTitles(page),
        (QStringList { u"Live Demos"_s, u"Tutorials"_s, u"Release notes"_s, u"Discord"_s,
            u"Delete account"_s, u"Log out"_s }));
    // The error colour is taken from the scheme in force and looked for in the style sheet in its
    // #rrggbb form. Tutorials serves as the counter-example that not every entry is red.
    const QColor red = QColor::fromRgba(currentColorScheme().error);
    for (const QString &key : { u"delete_account"_s, u"log_out"_s })
        EXPECT_TRUE(find<QPushButton>(page, key)->styleSheet().contains(red.name()))
            << key.toStdString();
    EXPECT_FALSE(find<QPushButton>(page, u"tutorials"_s)->styleSheet().contains(red.name()));
}

TEST(Settings, OpenSettingsIsLoggedOnceWhatEverHappensOnThePage)
{
    SettingsWorld world(false);
    Settings *page = world.open();
    // Each press changes the theme and so rebuilds the list beneath. The page itself stays, and
    // must not log its opening a second time.
    press(page, u"light"_s);
    press(page, u"dark"_s);
    EXPECT_EQ(world.shell.eventNames().count(u"OpenSettings"_s), 1);
}

struct SettingsThemeCase {
    const char *stored;
    const char *selected;
};

class SettingsThemes : public testing::TestWithParam<SettingsThemeCase> {};

TEST_P(SettingsThemes, SelectTheModeInForce)
{
    SettingsWorld world(false, QString::fromUtf8(GetParam().stored));
    Settings *page = world.open();
    auto *segments = find<SegmentedButton>(page, u"theme_mode"_s);
    ASSERT_TRUE(segments);
    const QString selected = QString::fromUtf8(GetParam().selected);
    EXPECT_TRUE(find<QPushButton>(segments, selected)->isChecked());
    EXPECT_EQ(page->themeMode(), selected);
    // Only the system segment has a text. The other two show just an icon, so they need a tool
    // tip, and the same words as accessible name for screen readers.
    EXPECT_EQ(find<QPushButton>(segments, u"system"_s)->text(), u"Auto"_s);
    for (const QString &key : { u"light"_s, u"dark"_s }) {
        auto *segment = find<QPushButton>(segments, key);
        EXPECT_TRUE(segment->text().isEmpty());
        EXPECT_FALSE(segment->icon().isNull());
        EXPECT_FALSE(segment->toolTip().isEmpty());
        EXPECT_EQ(segment->accessibleName(), segment->toolTip());
    }
}

// The last two rows hold texts that are no known mode, and both select dark. The stored text also
// names the test, so it has to be unique and made of letters: light and Light differ by case.
INSTANTIATE_TEST_SUITE_P(Settings, SettingsThemes,
    testing::Values(SettingsThemeCase { "system", "system" },
        SettingsThemeCase { "light", "light" }, SettingsThemeCase { "dark", "dark" },
        SettingsThemeCase { "Light", "dark" }, SettingsThemeCase { "auto", "dark" }),
    [](const auto &info) { return std::string(info.param.stored); });

TEST(Settings, ChoosingLightAppliesAndStoresIt)
{
    SettingsWorld world(false);
    Settings *page = world.open();
    press(page, u"light"_s);
    settle();
    EXPECT_EQ(world.shell.prefs->getString(u"themeMode"_s), u"light"_s);
    EXPECT_EQ(world.root->brightness(), Brightness::light);
    EXPECT_EQ(currentColorScheme().brightness, Brightness::light);
    // The page stays open above the new list.
    EXPECT_EQ(world.root->navigator()->topContent(), page);
    EXPECT_EQ(page->themeMode(), u"light"_s);
    // The second choice goes through the same page object, which shows that it still reaches the
    // root view after the list below was replaced.
    press(page, u"system"_s);
    EXPECT_EQ(world.shell.prefs->getString(u"themeMode"_s), u"system"_s);
}

struct UnstoredThemeCase {
    const char *stored;
    const char *chosen;
};

void PrintTo(const UnstoredThemeCase &c, std::ostream *os)
{
    *os << c.stored << "_to_" << c.chosen;
}

class UnstoredTheme : public testing::TestWithParam<UnstoredThemeCase> {};

TEST_P(UnstoredTheme, ShowsWhyAndKeepsTheThemeInForce)
{
    const QString stored = QString::fromUtf8(GetParam().stored);
    // The first write must succeed, as it sets up the stored mode. Writes begin to fail only once
    // the page is open.
    auto prefs = std::make_shared<test::FailingPreferenceStore>();
    prefs->setString(u"themeMode"_s, stored);
    test::Shell shell(prefs);
    auto root = shell.showRoot();
    const Brightness before = root->brightness();
    QPointer<PipelineList> list = test::listOf(*root);
    press(root.get(), u"settings_button"_s);
    auto *page = qobject_cast<Settings *>(root->navigator()->topContent());
    ASSERT_TRUE(page);
    prefs->failWrites = true;

    press(page, QString::fromUtf8(GetParam().chosen));
    ASSERT_TRUE(test::waitUntil([&] { return !test::openErrors(root.get()).isEmpty(); }));
    EXPECT_EQ(
        test::openErrors(root.get()), QStringList { u"the preferences could not be written"_s });
    // Under the dialog the control already shows the theme that is in force, and nothing else
    // changed: the same list page, the same scheme, the same stored text.
    auto *segments = find<SegmentedButton>(page, u"theme_mode"_s);
    EXPECT_TRUE(find<QPushButton>(segments, stored)->isChecked());
    EXPECT_FALSE(find<QPushButton>(segments, QString::fromUtf8(GetParam().chosen))->isChecked());
    EXPECT_EQ(page->themeMode(), stored);
    EXPECT_EQ(root->brightness(), before);
    EXPECT_EQ(shell.prefs->getString(u"themeMode"_s), stored);
    // The QPointer is still set, so the failed choice did not cost the user the list page.
    EXPECT_TRUE(list);
    press(root.get(), u"Done"_s);
    settle();
    EXPECT_TRUE(test::openErrors(root.get()).isEmpty());
    EXPECT_EQ(root->navigator()->topContent(), page);

    // Once the preferences can be written again, the same choice is taken.
    prefs->failWrites = false;
    // The control went back to the stored mode, so this press counts as a new choice and is not
    // ignored as one already selected.
    press(page, QString::fromUtf8(GetParam().chosen));
    settle();
    EXPECT_EQ(shell.prefs->getString(u"themeMode"_s), QString::fromUtf8(GetParam().chosen));
    EXPECT_EQ(page->themeMode(), QString::fromUtf8(GetParam().chosen));
    EXPECT_TRUE(test::openErrors(root.get()).isEmpty());
}

// In each row the chosen mode differs from the stored one; with equal modes there would be no
// change to refuse. The first row is named dark_to_light.
INSTANTIATE_TEST_SUITE_P(Settings, UnstoredTheme,
    testing::Values(UnstoredThemeCase { "dark", "light" }, UnstoredThemeCase { "light", "system" },
        UnstoredThemeCase { "system", "dark" }),
    [](const auto &info) {
        return std::string(info.param.stored) + "_to_" + std::string(info.param.chosen);
    });

TEST(Settings, LinksOpenTheDeploymentsPages)
{
    SettingsWorld world(false);
    Settings *page = world.open();
    press(page, u"tutorials"_s);
    press(page, u"release_notes"_s);
    press(page, u"discord"_s);
    const DeploymentSettings settings;
    // The order follows the three presses above. The expected addresses come from a default
    // DeploymentSettings, the same source SettingsWorld builds its links from.
    EXPECT_EQ(world.opener->opened,
        (QStringList {
            settings.tutorialsPage, settings.releaseNotesPage, settings.communityChat }));
    EXPECT_EQ(world.root->navigator()->topContent(), page);
}

TEST(Settings, LiveDemosClosesTheSettingsOnItsWayBack)
{
    SettingsWorld world(false);
    Settings *page = world.open();
    press(page, u"live_demos"_s);
    EXPECT_TRUE(world.shell.eventNames().contains(u"OpenSettingsDemos"_s));
    auto *demos = qobject_cast<DemoList *>(world.root->navigator()->topContent());
    ASSERT_TRUE(demos);
    press(demos, u"back_button"_s);
    // Depth 1 is the list alone. One press on the back button must therefore take away the
    // settings page as well as the demos.
    ASSERT_TRUE(test::waitUntil([&] { return world.root->navigator()->depth() == 1; }));
}

// The two ways to decline: pressing the Cancel button, or closing the dialog's route without
// pressing a button.
enum class Answer { cancel, dismiss };

class DeleteDeclined : public testing::TestWithParam<Answer> {};

TEST_P(DeleteDeclined, ChangesNothing)
{
    SettingsWorld world(true);
    Settings *page = world.open();
    press(page, u"delete_account"_s);
    auto *confirm = find(world.root->navigator(), u"confirm_delete_dialog"_s);
    ASSERT_TRUE(confirm);
    EXPECT_TRUE(find<QLabel>(confirm, u"alert_text"_s)
                    ->text()
                    .startsWith(u"Are you sure you want to delete your account?"_s));
    if (GetParam() == Answer::cancel)
        press(confirm, u"Cancel"_s);
    else
        closeRoute(confirm);
    settle();
    EXPECT_EQ(world.root->navigator()->topContent(), page);
    EXPECT_TRUE(world.shell.servicePack->loggedIn());
    EXPECT_TRUE(world.service.account(token));
    // A surviving account would not rule out a request that was sent and failed, so the log of the
    // service is checked too.
    EXPECT_TRUE(world.service.requests(u"DELETE"_s, u"/v1/accounts/me"_s).empty());
}

INSTANTIATE_TEST_SUITE_P(Settings, DeleteDeclined, testing::Values(Answer::cancel, Answer::dismiss),
    [](const auto &info) {
        return std::string(info.param == Answer::cancel ? "cancel" : "dismiss");
    });

TEST(Settings, ConfirmedDeletionSignsOutAndListsTheLocalStore)
{
    SettingsWorld world(true);
    // The two stores hold one pipeline each under different names, so the name in the list tells
    // which store it was read from.
    seedServer(world.service, u"On the server"_s);
    seedLocal(world.shell, u"On this machine"_s);
    // The list had already loaded when the world was built, before the pipeline was added, so it
    // has to be asked again.
    world.list()->refresh();
    ASSERT_TRUE(test::waitUntil([&] { return world.list()->pipelines().size() == 1; }));
    EXPECT_EQ(world.list()->pipelines()[0]->name, u"On the server"_s);
    Settings *page = world.open();
    press(page, u"delete_account"_s);
    press(find(world.root->navigator(), u"confirm_delete_dialog"_s), u"Confirm"_s);
    // Waits for the local name and not just for a filled list, because the server's pipeline may
    // still be shown while the deletion is under way.
    ASSERT_TRUE(test::waitUntil([&] {
        return world.root->navigator()->depth() == 1 && !world.list()->isLoading()
            && !world.list()->pipelines().empty()
            && world.list()->pipelines()[0]->name == u"On this machine"_s;
    }));
    EXPECT_FALSE(world.shell.servicePack->loggedIn());
    EXPECT_FALSE(world.service.account(token));
    EXPECT_EQ(world.service.requests(u"DELETE"_s, u"/v1/accounts/me"_s).size(), 1u);
}

TEST(Settings, ADeletionThatCannotConnectLeavesTheUserSignedIn)
{
    SettingsWorld world(true);
    Settings *page = world.open();
    press(page, u"delete_account"_s);
    // Stopped only now, since the sign-in and the first load needed a running service. The
    // confirmation is the first step to meet the lost connection.
    world.service.stop();
    press(find(world.root->navigator(), u"confirm_delete_dialog"_s), u"Confirm"_s);
    ASSERT_TRUE(test::waitUntil([&] { return !test::openErrors(world.root.get()).isEmpty(); }));
    // The loader must be gone by the time the error shows, or it would keep covering the page.
    EXPECT_FALSE(find(world.root->navigator(), u"loader_dialog"_s));
    press(world.root.get(), u"Done"_s);
    EXPECT_EQ(world.root->navigator()->topContent(), page);
    EXPECT_TRUE(world.shell.servicePack->loggedIn());
}

TEST(Settings, LogOutAfterAThemeChangeReloadsTheListThatIsHome)
{
    SettingsWorld world(true);
    seedServer(world.service, u"On the server"_s);
    seedLocal(world.shell, u"On this machine"_s);
    Settings *page = world.open();
    QPointer<PipelineList> before = world.list();
    // The theme change builds a new list page, which also loads the server's pipeline, so no
    // refresh is needed after seeding.
    press(page, u"light"_s);
    settle();
    ASSERT_FALSE(before);
    // Kept as a plain pointer through the log-out below: the test counts on that step reloading
    // this page and not replacing it.
    PipelineList *after = world.list();
    ASSERT_TRUE(test::waitUntil([&] {
        return !after->isLoading() && after->pipelines().size() == 1
            && after->pipelines()[0]->name == u"On the server"_s;
    }));
    press(page, u"log_out"_s);
    ASSERT_TRUE(test::waitUntil([&] {
        return world.root->navigator()->depth() == 1 && !after->isLoading()
            && after->pipelines().size() == 1
            && after->pipelines()[0]->name == u"On this machine"_s;
    }));
    EXPECT_FALSE(world.shell.servicePack->loggedIn());
}

TEST(Settings, WideIsADialogNarrowAPageWithItsTitle)
{
    SettingsWorld world(false);
    world.root->resize(1200, 800);
    settle();
    Settings *wide = world.open();
    ASSERT_TRUE(wide);
    EXPECT_TRUE(wide->isWide());
    // Index 0 is the list at the bottom, so index 1 is the route the settings were opened in.
    EXPECT_EQ(world.root->navigator()->kindAt(1), RouteKind::dialog);
    EXPECT_EQ(wide->width(), 450);
    // The layout is looked at on a newly opened page, so the wide one is closed before the window
    // shrinks.
    closeRoute(wide);
    settle();
    world.root->resize(420, 800);
    settle();
    Settings *narrow = world.open();
    EXPECT_FALSE(narrow->isWide());
    EXPECT_EQ(world.root->navigator()->kindAt(1), RouteKind::page);
    EXPECT_EQ(find<QLabel>(narrow, u"app_bar_title"_s)->text(), u"Settings"_s);
}

} // namespace
} // namespace plenwick
