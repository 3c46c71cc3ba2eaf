// Sharing end to end through the widgets: a new user runs and clones the first sample from
// the empty list without account or network; an owner sets up a share link and a visitor
// starting the program on that link runs the pipeline straight to the run dialog.
#include "pipeline/services/api_client.h"
#include "pipeline/services/http_analytics_service.h"
#include "pipeline/services/memory_preference_store.h"
#include "pipeline/services/service_pack.h"
#include "support/fake_service.h"
#include "support/run_task.h"
#include "ui/kit/navigator.h"
#include "ui/kit/outlined_dropdown.h"
#include "ui/kit/outlined_text_field.h"
#include "ui/run/run_flow_support.h"
#include "ui/run/run_widget.h"
#include "ui/shell/assets.h"
#include "ui/shell/demo_list.h"
#include "ui/shell/pipeline_share.h"
#include "ui/shell/share_fixture.h"
#include "ui/shell/start_up.h"
#include "ui/ui_test_support.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::find;
using test::pressKey;
using test::settle;
using test::topName;

// An unreadable file gives an empty array, just as an empty file does, so the caller has to check
// separately that it got any bytes.
QByteArray shareFlowReadFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Runs the open run dialog to its end and presses "Done".
void runToDone(Plenwick &root)
{
    // The cast gives null when something other than the run dialog is on top. A failed ASSERT
    // returns from this helper only, and the test that called it goes on with its next line.
    auto *dialog = qobject_cast<RunWidget *>(root.navigator()->topContent());
    ASSERT_TRUE(dialog);
    pressKey(dialog, u"run_start"_s);
    // The run advances while waitUntil processes events, so the buttons after it are pressed only
    // once the dialog reports the finished phase. On a timeout the program's own error text goes
    // into the failure message.
    ASSERT_TRUE(test::waitUntil([&] { return dialog->runState() == RunState::Phase::finished; }))
        << test::errorText(root).toStdString();
    pressKey(dialog, u"run_next"_s);
    pressKey(dialog, u"run_done"_s);
}

TEST(ShareFlow, ASampleFromTheEmptyListRunsOfflineAndIsCloned)
{
    // The argument is the answer to "online?", so false means offline. Declared first, the guard
    // is destroyed last, and the platform's check comes back only after the root and the shell are
    // gone.
    test::ScopedReachability offline(false);
    FakeService service;
    test::Shell shell { {}, {}, service.baseAddress() };
    auto root = shell.showRoot({ 420, 800 });
    PipelineList *list = test::listOf(*root);
    ASSERT_TRUE(test::waitUntil([&] { return !list->isLoading(); }));
    // The fresh memory store must start empty, because the end of the test takes a list of exactly
    // one pipeline as proof of the clone.
    ASSERT_TRUE(list->pipelines().empty());

    pressKey(root.get(), u"view_all_samples"_s);
    ASSERT_TRUE(test::waitUntil([&] { return topName(*root) == u"demo_list"_s; }));
    auto *demos = qobject_cast<DemoList *>(root->navigator()->topContent());
    // value(0) gives null for an empty result, so a missing card fails the assertion below instead
    // of reading past the end of the list.
    QWidget *firstCard = demos->findChildren<QWidget *>(u"demo_card"_s).value(0);
    ASSERT_TRUE(firstCard);

    // The sample's input saved to a folder, then picked from there as the run's file.
    QTemporaryDir folder;
    // The folder has to be scripted before the press, since a picker with nothing scripted cancels
    // and no file would be written.
    shell.picker->folders.push_back(folder.path());
    pressKey(firstCard, u"save_file_tracks.csv"_s);
    const QString saved = folder.filePath(u"tracks.csv"_s);
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(saved); }));
    const QByteArray tracks = shareFlowReadFile(saved);
    EXPECT_EQ(tracks, readAsset(u"tracks.csv"_s));
    // Two empty arrays would also compare equal above, so this makes sure there is real input for
    // the run.
    ASSERT_FALSE(tracks.isEmpty());

    test::tap(find(firstCard, u"demo_tile"_s));
    ASSERT_TRUE(test::waitUntil([&] { return topName(*root) == u"pipeline_share"_s; }));
    // The pointer is kept for the rest of the test: after the run the same widget, not a new page,
    // has to be on top again.
    auto *page = qobject_cast<PipelineShare *>(root->navigator()->topContent());
    ASSERT_TRUE(test::waitUntil([&] { return find(page, u"shared_run"_s) != nullptr; }));
    EXPECT_EQ(find<QLabel>(page, u"share_name"_s)->text(), u"[ETL] Spotify Tracks Demo 1"_s);

    // The bytes just saved become the picker's next answer, so the run reads what the sample page
    // wrote out.
    shell.picker->scriptFile(u"tracks.csv"_s, tracks);
    pressKey(page, u"run_share_pipeline"_s);
    ASSERT_TRUE(test::waitUntil([&] { return topName(*root) == u"file_loader"_s; }))
        << test::errorText(*root).toStdString();
    pressKey(root.get(), u"save_button"_s);
    // The file loader and the column matcher both have a "save_button". Waiting for the matcher
    // keeps the second press from landing on the loader again.
    ASSERT_TRUE(test::waitUntil([&] { return topName(*root) == u"column_matcher"_s; }));
    pressKey(root.get(), u"save_button"_s);
    ASSERT_TRUE(test::waitUntil([&] { return topName(*root) == u"run_dialog"_s; }))
        << test::errorText(*root).toStdString();
    runToDone(*root);

    // Back on the sample's page, which has loaded again.
    ASSERT_TRUE(test::waitUntil(
        [&] { return root->navigator()->topContent() == page && find(page, u"share_clone"_s); }));
    // depth() counts from one and nameAt() from zero, so depth() - 1 is the top entry. Its route
    // name "/share" is separate from the widget name "pipeline_share" that topName gave earlier.
    EXPECT_EQ(root->navigator()->nameAt(root->navigator()->depth() - 1), u"/share"_s);
    pressKey(page, u"share_clone"_s);
    // The message appears some time after the press, so the label may still be missing and is
    // tested for null before its text is read.
    ASSERT_TRUE(test::waitUntil([&] {
        auto *bar = find<QLabel>(root.get(), u"snack_bar_text"_s);
        return bar && bar->text() == u"Pipeline cloned."_s;
    }));
    // Two steps back, first from the sample's page to the sample list and then to the home list,
    // which is depth 1.
    pressKey(page, u"back_button"_s);
    pressKey(root.get(), u"back_button"_s);
    // isLoading() alone may be false before a reload has begun, so the wait also asks for the one
    // cloned pipeline.
    ASSERT_TRUE(test::waitUntil([&] {
        return root->navigator()->depth() == 1 && !list->isLoading()
            && list->pipelines().size() == 1;
    }));
    EXPECT_EQ(list->pipelines()[0]->name, u"[ETL] Spotify Tracks Demo 1"_s);
    // The list's tiles carry the pipeline id as their object name, which is how the clone's tile
    // is found.
    EXPECT_TRUE(find(root.get(), list->pipelines()[0]->id));
    // Nothing of this asked the service.
    EXPECT_EQ(service.requestCount(), 0);
}

TEST(ShareFlow, AnOwnersShareLinkRunsStraightToTheRunDialog)
{
    // Declared outside the owner's block, the service outlives that program and carries the saved
    // share over to the visitor's.
    FakeService service;
    service.addAccount(u"tok-owner"_s, { u"owner@example.com"_s, 500, false });
    PipelineDetail detail = test::runnablePipeline(u"Fixed table"_s, { u"v1"_s });
    const QString uid = service.addPipeline(detail.id, detail.toJson());

    {
        // The block ends the owner's program before the visitor's starts, so the two have only the
        // service in common.
        test::Shell owner { {}, {}, service.baseAddress() };
        // The token is set before the root is built, so the root starts with the owner signed in.
        runTask(owner.servicePack->setToken(u"tok-owner"_s));
        auto root = owner.showRoot({ 420, 800 });
        test::openPipelineActions(*root, detail.id);
        pressKey(root.get(), u"share_button"_s);
        pressKey(root.get(), u"share_link"_s);
        ASSERT_TRUE(
            test::waitUntil([&] { return test::openDialog(*root, u"share_link_config"_s); }));
        QWidget *form = test::openDialog(*root, u"share_link_config"_s);
        pressKey(form, u"enable_share"_s);
        QComboBox *type = find<OutlinedDropdown>(form, u"share_input_type"_s)->comboBox();
        type->setCurrentIndex(1);
        // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the test
        // emits it itself. Index 1 is the fixed empty table, stored below as "emptyFix".
        Q_EMIT type->activated(1);
        ASSERT_TRUE(test::waitUntil([&] { return find(form, u"empty_rows_input"_s); }));
        test::typeInto(form, u"empty_rows_input"_s, u"25"_s);
        // Switching the variable off for visitors brings up the editor for the value the owner
        // fixes instead.
        pressKey(form, u"share_variable_switch"_s);
        ASSERT_TRUE(test::waitUntil([&] { return find(form, u"share_variable_value"_s); }));
        test::typeInto(form, u"share_variable_value"_s, u"weekly"_s);
        pressKey(root.get(), u"save_button"_s);
        // The save is over when no loader is left and the dialog has closed, leaving the home list
        // alone at depth 1.
        ASSERT_TRUE(test::waitUntil(
            [&] { return !test::hasLoader(*root) && root->navigator()->depth() == 1; }));
    }
    const auto stored = service.shareConfig(detail.id);
    ASSERT_TRUE(stored);
    // The typed "25" is stored as a number, "weekly" sits under the variable's id "v1", and
    // canClone is true although the form's clone setting was not touched.
    EXPECT_EQ(*stored,
        nlohmann::ordered_json::parse(R"({"enable":true,"inputType":"emptyFix","rowCount":25,
            "variables":{"v1":"weekly"},"canClone":true})"));

    // A visitor's program, started in the link's folder; the scope puts the platform's check
    // back after the test.
    test::ScopedReachability online(true);
    StartUpOptions options;
    options.startPath = u"/share/"_s + uid;
    options.settings.restBaseAddress = service.baseAddress();
    options.prefs = std::make_shared<MemoryPreferenceStore>();
    options.analytics = std::make_shared<HttpAnalyticsService>();
    // An empty function takes the place of the clean-up, so starting the program here removes no
    // folders from the machine running the test.
    options.removeStaleOutputFolders = [] {};
    options.reachability = std::make_shared<test::FixedReachability>(true);
    Application app;
    runTask(startUp(app, options));
    app.root->resize(420, 800);
    settle();
    // The share page is the home itself, not a page pushed over the pipeline list, so there is no
    // list beneath it.
    auto *page = qobject_cast<PipelineShare *>(app.root->home());
    ASSERT_TRUE(page);
    ASSERT_TRUE(test::waitUntil([&] { return find(page, u"run_share_pipeline"_s) != nullptr; }));
    EXPECT_EQ(find<QLabel>(page, u"share_name"_s)->text(), u"Fixed table"_s);
    EXPECT_FALSE(app.servicePack->loggedIn());
    pressKey(page, u"run_share_pipeline"_s);
    ASSERT_TRUE(test::waitUntil([&] { return topName(*app.root) == u"run_dialog"_s; }))
        << test::errorText(*app.root).toStdString();
    EXPECT_EQ(app.root->navigator()->topContent()->property("rowCount").toLongLong(), 25);
    // Depth 2 is the share page plus the run dialog: the fixed rows and the fixed variable leave
    // no file loader or column matcher in between.
    EXPECT_EQ(app.root->navigator()->depth(), 2);
    runToDone(*app.root);
    ASSERT_TRUE(test::waitUntil([&] { return app.root->navigator()->depth() == 1; }));
    // A visitor's run must not write runtime settings back to the owner's pipeline.
    EXPECT_TRUE(service.requests(u"POST"_s, u"/v1/runtimes/"_s + detail.id).empty());
}

} // namespace
} // namespace plenwick
