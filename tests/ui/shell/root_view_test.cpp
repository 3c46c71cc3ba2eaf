/*
 * Tests the way from a start path and a stored theme text to the page the user first sees. The
 * path decides between the shared page and the pipeline list; the theme text decides the colour
 * scheme and is handed on to the list. The theme tests build a root view on a test shell, while
 * the start-up tests run startUp on an empty Application and then look at the parts it filled in.
 * Analytics event names serve as the record of which pages were opened and in what order.
 */
#include "pipeline/output/output_folder_fixture.h"
#include "pipeline/output/output_folder_holder.h"
#include "pipeline/services/preference_store.h"
#include "support/run_task.h"
#include "ui/kit/navigator.h"
#include "ui/shell/pipeline_share.h"
#include "ui/shell/shared_mode.h"
#include "ui/shell/shell_fixture.h"
#include "ui/shell/start_up.h"
#include "ui/ui_test_support.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <ostream>
#include <stdexcept>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;

// The uid is compared only when isShared is true, so rows that are not shared carry an empty text
// there as a filler.
struct SharedCase {
    const char *path;
    bool isShared;
    const char *uid;
};

void PrintTo(const SharedCase &c, std::ostream *os)
{
    *os << '"' << c.path << '"';
}

class SharedModePaths : public testing::TestWithParam<SharedCase> {};

TEST_P(SharedModePaths, OpensTheSharedPageOnlyForShareAndALongEnoughUid)
{
    const SharedMode mode = detectSharedMode(QString::fromUtf8(GetParam().path));
    EXPECT_EQ(mode.isShared, GetParam().isShared);
    if (GetParam().isShared)
        EXPECT_EQ(mode.uid, QString::fromUtf8(GetParam().uid));
    else
        EXPECT_FALSE(mode.uid);
}

// The rows fix the edges of the rule. The share part must come first and in lower case, the
// leading slash may be absent, and what follows the uid is dropped, so /share/abc/def gives abc. A
// uid of two characters, ab, is refused while three, abc, are enough. Backslashes do not separate
// parts.
INSTANTIATE_TEST_SUITE_P(StartUp, SharedModePaths,
    testing::Values(SharedCase { "/share/abc", true, "abc" },
        SharedCase { "share/abc", true, "abc" }, SharedCase { "/share/abc/def", true, "abc" },
        SharedCase { "/share/z-AYKz:1", true, "z-AYKz:1" }, SharedCase { "/share/ab", false, "" },
        SharedCase { "/share", false, "" }, SharedCase { "/share/", false, "" },
        SharedCase { "/Share/abc", false, "" }, SharedCase { "/home/user/share/abc", false, "" },
        SharedCase { "/", false, "" }, SharedCase { "", false, "" },
        SharedCase { "C:\\share\\abc", false, "" }));

struct ThemeCase {
    // None leaves the key unwritten, which is a different case from a stored empty text: the list
    // then receives dark rather than the empty text.
    std::optional<const char *> stored;
    std::optional<Brightness> brightness; // of the list page's theme; none: the system's
    const char *listText; // what the list page receives
};

void PrintTo(const ThemeCase &c, std::ostream *os)
{
    if (c.stored)
        *os << "stored \"" << *c.stored << '"';
    else
        *os << "nothing stored";
}

class ThemeTexts : public testing::TestWithParam<ThemeCase> {};

TEST_P(ThemeTexts, DecideTheSchemeAndReachTheListUnchanged)
{
    test::Shell shell;
    if (GetParam().stored)
        shell.prefs->setString(u"themeMode"_s, QString::fromUtf8(*GetParam().stored));
    auto root = shell.showRoot();
    // The row for system names no brightness, so the expected value is asked of the machine here
    // and the test holds on a light desktop as on a dark one.
    const Brightness expected = GetParam().brightness.value_or(systemBrightness());
    EXPECT_EQ(root->brightness(), expected);
    EXPECT_EQ(currentColorScheme().brightness, expected);
    EXPECT_EQ(currentColorScheme().primaryContainer, themePrimaryContainer);
    ASSERT_TRUE(test::listOf(*root));
    EXPECT_EQ(test::listOf(*root)->themeMode(), QString::fromUtf8(GetParam().listText));
    EXPECT_EQ(root->windowTitle(), u"Plenwick"_s);
}

// A text that is not exactly light or system gives the dark scheme, but the list still gets it as
// written: Light with a capital is dark on screen and Light in the list.
INSTANTIATE_TEST_SUITE_P(RootView, ThemeTexts,
    testing::Values(ThemeCase { std::nullopt, Brightness::dark, "dark" },
        ThemeCase { "dark", Brightness::dark, "dark" },
        ThemeCase { "light", Brightness::light, "light" },
        ThemeCase { "system", std::nullopt, "system" },
        ThemeCase { "Light", Brightness::dark, "Light" }, ThemeCase { "", Brightness::dark, "" },
        ThemeCase { "blue", Brightness::dark, "blue" }));

TEST(RootView, SetThemeModeStoresRebuildsAndReloadsTheList)
{
    test::Shell shell;
    auto root = shell.showRoot();
    // A QPointer turns null when its widget is destroyed, so the check further down can tell a
    // replaced list page from one that was only updated.
    QPointer<PipelineList> before = test::listOf(*root);
    ASSERT_TRUE(before);
    runTask(root->setThemeMode(u"light"_s));
    test::settle();
    EXPECT_EQ(shell.prefs->getString(u"themeMode"_s), u"light"_s);
    EXPECT_EQ(root->brightness(), Brightness::light);
    EXPECT_EQ(currentColorScheme().brightness, Brightness::light);
    EXPECT_FALSE(before); // a new list page, which lists the pipelines again
    ASSERT_TRUE(test::listOf(*root));
    EXPECT_EQ(test::listOf(*root)->themeMode(), u"light"_s);
    // One event comes from the first list page and one from the page that replaced it.
    EXPECT_EQ(shell.eventNames(), (QStringList { u"OpenEditor"_s, u"OpenEditor"_s }));
}

TEST(RootView, ThemeChangeKeepsPagesOpenAboveTheList)
{
    test::Shell shell;
    auto root = shell.showRoot();
    test::tap(test::find(root.get(), u"settings_button"_s));
    // Depth 2 is the list with the settings page on it. The rebuild swaps the list underneath, and
    // the depth must come out the same.
    ASSERT_EQ(root->navigator()->depth(), 2);
    runTask(root->setThemeMode(u"system"_s));
    test::settle();
    EXPECT_EQ(root->navigator()->depth(), 2);
}

// Start-up with everything that touches the machine replaced.
StartUpOptions testOptions(
    std::shared_ptr<HttpAnalyticsService> analytics, QString path,
    std::function<void()> removeFolder = [] {})
{
    StartUpOptions options;
    options.startPath = std::move(path);
    options.prefs = std::make_shared<MemoryPreferenceStore>();
    options.analytics = std::move(analytics);
    // The default argument is a function that does nothing. Passing {} instead gives an empty
    // function, which leaves startUp to its own removal of stale folders.
    options.removeStaleOutputFolders = std::move(removeFolder);
    return options;
}

QStringList namesOf(const HttpAnalyticsService &analytics)
{
    QStringList names;
    for (const auto &event : analytics.events())
        names.append(event.name);
    return names;
}

TEST(StartUp, NormalStartShowsTheListSignedOutWithTheLocalStore)
{
    auto analytics = std::make_shared<HttpAnalyticsService>();
    // Declared before app, so the reference held by the lambda stays valid for as long as the
    // application lives.
    bool removed = false;
    Application app;
    runTask(startUp(app, testOptions(analytics, u"/home/user"_s, [&] { removed = true; })));
    test::settle();
    EXPECT_TRUE(removed);
    ASSERT_TRUE(app.root);
    EXPECT_TRUE(app.root->isVisible());
    EXPECT_TRUE(test::listOf(*app.root));
    EXPECT_FALSE(app.servicePack->loggedIn());
    EXPECT_TRUE(app.servicePack->pipelineService().isLocal());
    EXPECT_EQ(app.apiClient->servicePack(), app.servicePack.get());
    EXPECT_EQ(app.apiClient->baseAddress(), u"https://api.example.com"_s);
    EXPECT_TRUE(app.servicePack->authClient());
    EXPECT_TRUE(app.servicePack->filePicker());
    EXPECT_EQ(namesOf(*analytics), (QStringList { u"AppInit"_s, u"OpenEditor"_s }));
}

// The real removal: the files of a program that still runs stay, the folder of one that
// ended goes.
TEST(StartUp, RemovesTheOutputFolderOfAnEndedProgramOnly)
{
    test::ScopedOutputBases bases;
    test::OutputFolderHolder running(u"running.csv"_s, "running");
    test::OutputFolderHolder ended(u"ended.csv"_s, "ended");
    // Both files must exist before start-up. Without this check, the missing folder at the end
    // would prove nothing.
    ASSERT_FALSE(running.filePath().isEmpty());
    ASSERT_FALSE(ended.filePath().isEmpty());
    // It has to end before startUp runs, because the removal is part of start-up. The other holder
    // lives until the end of the test.
    ended.quit();
    Application app;
    runTask(
        startUp(app, testOptions(std::make_shared<HttpAnalyticsService>(), u"/home/user"_s, {})));
    test::settle();
    QFile file(running.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "running");
    EXPECT_FALSE(QFileInfo::exists(ended.folder()));
}

TEST(StartUp, SharedStartUsesTheServerStoreAndLogsTheUid)
{
    auto analytics = std::make_shared<HttpAnalyticsService>();
    Application app;
    StartUpOptions options = testOptions(analytics, u"/share/abc"_s);
    // A closed loopback port: the page's fetch fails at once, without leaving the machine.
    options.settings.restBaseAddress = u"http://127.0.0.1:9"_s;
    runTask(startUp(app, std::move(options)));
    test::settle();
    ASSERT_TRUE(app.root);
    EXPECT_TRUE(app.root->isShared());
    EXPECT_EQ(app.root->brightness(), Brightness::dark);
    auto *page = qobject_cast<PipelineShare *>(app.root->home());
    ASSERT_TRUE(page);
    EXPECT_EQ(&page->bundle(), app.servicePack.get());
    EXPECT_FALSE(app.servicePack->pipelineService().isLocal());
    EXPECT_FALSE(app.servicePack->loggedIn());
    ASSERT_EQ(namesOf(*analytics), (QStringList { u"AppInit"_s, u"OpenShared"_s }));
    // Index 1 exists because the assertion above stops the test unless there are exactly two
    // events.
    EXPECT_EQ(analytics->events()[1].parameters.value(u"uid"_s).toString(), u"abc"_s);
}

TEST(StartUp, AFolderThatCannotBeRemovedDoesNotStopIt)
{
    auto analytics = std::make_shared<HttpAnalyticsService>();
    Application app;
    // The removal throws, and startUp must keep the exception to itself and go on to show the
    // list.
    runTask(startUp(
        app, testOptions(analytics, u"/"_s, [] { throw std::runtime_error("no such folder"); })));
    test::settle();
    ASSERT_TRUE(app.root);
    EXPECT_TRUE(test::listOf(*app.root));
}

} // namespace
} // namespace plenwick
