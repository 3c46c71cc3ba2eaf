/*
 * Drives the actions sheet that opens when a listed pipeline is tapped, and the dialogs and pages
 * its tiles lead to. The tests run either on a shell with a local store, seeded before the root is
 * shown, or on SignedIn, whose loopback service records the requests that the checks read back.
 * Most open the sheet with openActions, press a widget by its key and wait for the loader or the
 * list before they look at the navigator. Its depth is 1 when just the list page is left and 2
 * with one sheet, dialog or page above it. The last group calls the operator's runWith directly,
 * without the sheet.
 */
#include "pipeline/io/csv_processor.h"
#include "pipeline/io/empty_processor.h"
#include "support/fake_service.h"
#include "support/recording_page_context.h"
#include "support/run_task.h"
#include "ui/editor/pipeline_edit.h"
#include "ui/kit/list_tile.h"
#include "ui/kit/navigator.h"
#include "ui/run/run_flow_support.h"
#include "ui/shell/pipeline_operator.h"
#include "ui/shell/pipeline_tile.h"
#include "ui/ui_test_support.h"

#include <QAbstractButton>
#include <QLabel>
#include <gtest/gtest.h>
#include <ostream>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::find;
using test::settle;

// Keeps all that the runnable pipeline has and adds one export asking for the column "nobody",
// which is not provided. That alone is enough to disable the Run tile in ActionsSheet.
PipelineDetail invalidPipeline(const QString &name)
{
    PipelineDetail detail = test::runnablePipeline(name);
    ExportConfig broken(mainTableName, u"csv"_s);
    broken.configs.push_back({ u"nobody"_s });
    detail.exports.push_back(broken);
    return detail;
}

// A signed-in shell over a loopback service that holds `detail`.
struct SignedIn {
    // Declared before the shell, so it is destroyed after it: the shell never outlives the service
    // whose address it holds.
    FakeService service;
    std::unique_ptr<test::Shell> shell;

    explicit SignedIn(const PipelineDetail &detail)
    {
        PipelineDetail copy = detail;
        // The service has the pipeline before the shell exists, so even the first listing contains
        // it.
        service.addPipeline(detail.id, copy.toJson());
        shell = std::make_unique<test::Shell>(std::shared_ptr<PreferenceStore> {},
            std::shared_ptr<PipelineService> {}, service.baseAddress());
        // Signing in happens before a test calls showRoot, so the page starts out on the service
        // and not on the local store.
        runTask(shell->servicePack->setToken(u"token"_s));
    }
};

// An ASSERT ends only the function it stands in. When one fails here the calling test still goes
// on, and its later failures follow from this one.
void openActions(Plenwick &root, const QString &id)
{
    ASSERT_TRUE(test::tapListedPipeline(root, id)) << id.toStdString();
    ASSERT_EQ(test::topName(root), u"pipeline_actions"_s);
}

// The two flags are independent: valid decides the Run tile and signedIn decides the Share tile,
// so the four combinations cover both rules.
struct SheetCase {
    const char *name;
    bool valid;
    bool signedIn;
};

void PrintTo(const SheetCase &c, std::ostream *os)
{
    *os << c.name;
}

class ActionsSheet : public testing::TestWithParam<SheetCase> {};

TEST_P(ActionsSheet, FiveTilesWithTheirTextsRulesAndLooks)
{
    const PipelineDetail detail
        = GetParam().valid ? test::runnablePipeline(u"Weekly"_s) : invalidPipeline(u"Weekly"_s);
    // Just one of these two is filled, and shell borrows from it. Both are declared before root,
    // so the widgets are gone before the shell they use is destroyed.
    std::unique_ptr<SignedIn> server;
    std::unique_ptr<test::Shell> local;
    test::Shell *shell = nullptr;
    if (GetParam().signedIn) {
        server = std::make_unique<SignedIn>(detail);
        shell = server->shell.get();
    } else {
        local = std::make_unique<test::Shell>();
        test::seedPipeline(*local, detail);
        shell = local.get();
    }
    auto root = shell->showRoot();
    openActions(*root, detail.id);
    QWidget *sheet = root->navigator()->topContent();
    // The key is the tile's object name, and look is compared with the Qt property of that name.
    struct Expected {
        QString key;
        QString text;
        bool enabled;
        QString look;
    };
    const bool valid = GetParam().valid;
    const bool in = GetParam().signedIn;
    // The order matters, since row i is compared with tile i. For "invalid_signed_in", valid is
    // false and in is true: Run is expected disabled and muted, while Share has its plain text,
    // enabled and normal. Edit, Rename and Delete do not depend on either flag.
    const std::vector<Expected> expected = {
        { u"run_button"_s, u"Run"_s, valid, valid ? u"normal"_s : u"muted"_s },
        { u"edit_button"_s, u"Edit"_s, true, u"normal"_s },
        { u"rename_button"_s, u"Rename"_s, true, u"normal"_s },
        { u"share_button"_s, in ? u"Share"_s : u"Share (login required)"_s, in,
            in ? u"normal"_s : u"muted"_s },
        { u"delete_button"_s, u"Delete"_s, true, u"danger"_s },
    };
    const auto tiles = sheet->findChildren<ListTile *>();
    // The loop below uses the index of the expected row on tiles, so a wrong count has to end the
    // test here.
    ASSERT_EQ(tiles.size(), 5);
    for (size_t i = 0; i < expected.size(); ++i) {
        const Expected &e = expected[i];
        auto *tile = tiles[qsizetype(i)];
        EXPECT_EQ(tile->objectName(), e.key);
        EXPECT_EQ(tile->title(), e.text) << e.key.toStdString();
        EXPECT_EQ(tile->isEnabled(), e.enabled) << e.key.toStdString();
        EXPECT_EQ(tile->property("look").toString(), e.look) << e.key.toStdString();
        EXPECT_EQ(tile->accessibleName(), e.text);
        EXPECT_TRUE(find<QLabel>(tile, u"tile_icon"_s));
    }
}

// The lambda turns the case name into part of the test name. GoogleTest accepts only letters,
// digits and underscores there and wants no duplicates, which limits what a case may be called.
INSTANTIATE_TEST_SUITE_P(PipelineActions, ActionsSheet,
    testing::Values(SheetCase { "valid_signed_out", true, false },
        SheetCase { "invalid_signed_out", false, false },
        SheetCase { "valid_signed_in", true, true },
        SheetCase { "invalid_signed_in", false, true }),
    [](const auto &info) { return std::string(info.param.name); });

// The depth shows that the sheet closed first: list and editor make 2, while a sheet left open
// below the editor would make 3. One step back then has to reach the list.
TEST(PipelineActions, EditClosesTheSheetThenOpensTheEditor)
{
    test::Shell shell;
    const PipelineDetail detail = test::runnablePipeline(u"Edited"_s);
    test::seedPipeline(shell, detail);
    auto root = shell.showRoot();
    openActions(*root, detail.id);
    test::pressKey(root.get(), u"edit_button"_s);
    ASSERT_EQ(root->navigator()->depth(), 2);
    auto *editor = qobject_cast<PipelineEdit *>(root->navigator()->topContent());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->detail()->name, u"Edited"_s);
    EXPECT_EQ(find<QLabel>(editor, u"app_bar_title"_s)->text(), u"Edited"_s);
    test::pressKey(root.get(), u"back_button"_s);
    EXPECT_EQ(root->navigator()->depth(), 1);
}

// The depth of 2 has the same meaning as for Edit: the sheet is gone and one new route is on top.
// That route is recognised by its two input choices, run_local and run_empty.
TEST(PipelineActions, RunClosesTheSheetThenOffersTheInputs)
{
    test::Shell shell;
    const PipelineDetail detail = test::runnablePipeline(u"Runnable"_s);
    test::seedPipeline(shell, detail);
    auto root = shell.showRoot();
    openActions(*root, detail.id);
    test::pressKey(root.get(), u"run_button"_s);
    ASSERT_EQ(root->navigator()->depth(), 2);
    EXPECT_TRUE(find(root->navigator()->topContent(), u"run_local"_s));
    EXPECT_TRUE(find(root->navigator()->topContent(), u"run_empty"_s));
}

// The delayed reply holds the DELETE open, so the test can look at the sheet and the loader while
// the request is on its way. Once the answer is in, both must be gone.
TEST(PipelineActions, DeleteRemovesAtOnceWhileTheSheetStaysUntilItIsDone)
{
    const PipelineDetail detail = test::runnablePipeline(u"Doomed"_s);
    SignedIn server(detail);
    FakeService::Reply slow;
    slow.body = "{}";
    // Long enough for the two checks right after the key press to run before the answer arrives.
    slow.delay = std::chrono::milliseconds(300);
    server.service.queueReply(u"DELETE"_s, u"/v1/pipelines/"_s + detail.id, slow);
    auto root = server.shell->showRoot();
    openActions(*root, detail.id);
    test::pressKey(root.get(), u"delete_button"_s);
    EXPECT_TRUE(test::hasLoader(*root));
    EXPECT_TRUE(test::openDialog(*root, u"pipeline_actions"_s));
    ASSERT_TRUE(test::waitUntil([&] { return !test::hasLoader(*root); }));
    settle();
    // The sheet has to close by itself after the reply, and no alert may be left in its place.
    EXPECT_FALSE(test::openDialog(*root, u"pipeline_actions"_s));
    EXPECT_FALSE(test::openDialog(*root, u"alert_dialog"_s));
    EXPECT_EQ(server.service.requests(u"DELETE"_s, u"/v1/pipelines/"_s + detail.id).size(), 1u);
    // The list asks again once the store has answered.
    const auto deletedAt
        = server.service.requests(u"DELETE"_s, u"/v1/pipelines/"_s + detail.id)[0].receivedAt;
    // Listings from before the deletion are in the record too, so their number proves nothing.
    // Only a GET received later than the DELETE shows that the list was refreshed.
    ASSERT_TRUE(test::waitUntil([&] {
        const auto listings = server.service.requests(u"GET"_s, u"/v1/pipelines"_s);
        return !listings.empty() && listings.back().receivedAt > deletedAt;
    }));
}

// Two pipelines are seeded so that the check can tell the deletion of the tapped one from a list
// that was emptied or that lost the wrong entry.
TEST(PipelineActions, DeleteOnTheLocalStore)
{
    test::Shell shell;
    const PipelineDetail kept = test::runnablePipeline(u"Kept"_s);
    const PipelineDetail doomed = test::runnablePipeline(u"Doomed"_s);
    test::seedPipeline(shell, kept);
    test::seedPipeline(shell, doomed);
    auto root = shell.showRoot();
    openActions(*root, doomed.id);
    test::pressKey(root.get(), u"delete_button"_s);
    PipelineList *list = test::listOf(*root);
    // The deletion starts a new listing; the entries are compared once that has ended.
    ASSERT_TRUE(test::waitUntil([&] { return !list->isLoading(); }));
    EXPECT_EQ(root->navigator()->depth(), 1);
    ASSERT_EQ(list->pipelines().size(), 1u);
    EXPECT_EQ(list->pipelines()[0]->id, kept.id);
}

struct RenameCase {
    const char *name;
    bool save;
};

void PrintTo(const RenameCase &c, std::ostream *os)
{
    *os << c.name;
}

class Rename : public testing::TestWithParam<RenameCase> {};

// Both ways of closing the sheet send one POST. The flag decides only what is in it: with Save the
// body has the new name, with Cancel it has the old one, although both fields were edited before.
TEST_P(Rename, StoresAndRefreshesHoweverTheSheetCloses)
{
    const PipelineDetail detail = test::runnablePipeline(u"Old name"_s);
    SignedIn server(detail);
    auto root = server.shell->showRoot();
    openActions(*root, detail.id);
    test::pressKey(root.get(), u"rename_button"_s);
    // The name sheet takes the place of the actions sheet, so the depth stays 2 instead of growing
    // to 3.
    ASSERT_EQ(root->navigator()->depth(), 2);
    ASSERT_EQ(test::topName(*root), u"adaptive_sheet"_s);
    test::typeInto(root.get(), u"pipeline_name_input"_s, u"New name"_s);
    test::typeInto(root.get(), u"pipeline_desc_input"_s, u"Now described"_s);
    test::pressKey(root.get(), GetParam().save ? u"save_button"_s : u"cancel_button"_s);
    const QString path = u"/v1/pipelines/"_s + detail.id;
    ASSERT_TRUE(
        test::waitUntil([&] { return server.service.requests(u"POST"_s, path).size() == 1; }));
    PipelineList *list = test::listOf(*root);
    // One GET comes from opening the list and the second from the refresh after the rename.
    // Without the count of 2 the wait could end on the old list, before the refresh has begun, and
    // the name check would read stale data.
    ASSERT_TRUE(test::waitUntil([&] {
        return !list->isLoading() && !list->pipelines().empty()
            && server.service.requests(u"GET"_s, u"/v1/pipelines"_s).size() >= 2;
    }));
    const auto stored = server.service.requests(u"POST"_s, path)[0].json();
    const QString expectedName = GetParam().save ? u"New name"_s : u"Old name"_s;
    EXPECT_EQ(QString::fromStdString(stored["name"].get<std::string>()), expectedName);
    EXPECT_EQ(list->pipelines()[0]->name, expectedName);
    EXPECT_EQ(root->navigator()->depth(), 1);
}

INSTANTIATE_TEST_SUITE_P(PipelineActions, Rename,
    testing::Values(RenameCase { "save", true }, RenameCase { "cancel", false }),
    [](const auto &info) { return std::string(info.param.name); });

// Calls rename on the operator itself, in a window wide enough for the wide layout, where the name
// form opens as a dialog. Cancel is pressed, yet one POST is still expected, as in the narrow
// case.
TEST(PipelineActions, WideRenameShowsTheLoaderWhileStoring)
{
    const PipelineDetail detail = test::runnablePipeline(u"Wide"_s);
    SignedIn server(detail);
    FakeService::Reply slow;
    slow.body = "{}";
    slow.delay = std::chrono::milliseconds(300);
    server.service.queueReply(u"POST"_s, u"/v1/pipelines/"_s + detail.id, slow);
    auto root = server.shell->showRoot({ 1200, 900 });
    PipelineList *list = test::listOf(*root);
    ASSERT_TRUE(list->isWide());
    // The first entry is used right below, so the listing from the service has to be complete.
    ASSERT_TRUE(test::waitUntil([&] { return !list->isLoading(); }));
    auto op = list->operatorFor(list->pipelines()[0], true);
    // The rename cannot end before its dialog is answered, so the test watches the task instead of
    // waiting for it, and goes on to press the button. The done flag turns true at the end of the
    // task.
    auto done = test::watch(op->rename(list));
    settle();
    // Index 0 is the list page, so index 1 is the route that the rename opened.
    ASSERT_EQ(root->navigator()->kindAt(1), RouteKind::dialog);
    test::pressKey(root.get(), u"cancel_button"_s);
    // The POST is answered after 300 ms, so right after the key press the storing is still under
    // way and its loader must be visible.
    EXPECT_TRUE(test::hasLoader(*root));
    ASSERT_TRUE(test::waitUntil([&] { return done->done; }));
    settle();
    EXPECT_FALSE(test::hasLoader(*root));
    EXPECT_EQ(server.service.requests(u"POST"_s, u"/v1/pipelines/"_s + detail.id).size(), 1u);
}

// Follows the path from the Share tile through the share form to the dialog with the code. The
// loader must be closed by the time that dialog is open, or it would cover the code.
TEST(PipelineActions, ShareWithCodeShowsTheCode)
{
    const PipelineDetail detail = test::runnablePipeline(u"Shared"_s);
    SignedIn server(detail);
    auto root = server.shell->showRoot();
    openActions(*root, detail.id);
    test::pressKey(root.get(), u"share_button"_s);
    ASSERT_TRUE(test::openDialog(*root, u"share_form"_s));
    test::pressKey(root.get(), u"share_code"_s);
    ASSERT_TRUE(test::waitUntil([&] { return test::openDialog(*root, u"share_code_dialog"_s); }));
    EXPECT_FALSE(test::hasLoader(*root));
    auto *code
        = find<QLabel>(test::openDialog(*root, u"share_code_dialog"_s), u"share_code_text"_s);
    ASSERT_TRUE(code);
    EXPECT_FALSE(code->text().isEmpty());
    // The service resolves the shown text back to the pipeline, which proves that the label has
    // the code the service issued and nothing around it.
    EXPECT_EQ(server.service.sharedPipelineId(code->text()), detail.id);
    auto *how = find<QLabel>(test::openDialog(*root, u"share_code_dialog"_s), u"share_code_how"_s);
    ASSERT_TRUE(how);
    // The text tells the user to type the code with "@" in front as a pipeline name. The EditName
    // tests of the list page enter it in just that form.
    EXPECT_EQ(how->text(),
        u"Your code will expire in 30 minutes. To use this code please enter <b>@%1 </b>as "
        "pipeline name when creating new pipeline."_s.arg(code->text()));
    // Closing this one dialog has to lead straight back to the list, with neither the share form
    // nor the actions sheet left below it.
    test::pressKey(root.get(), u"Close"_s);
    EXPECT_EQ(root->navigator()->depth(), 1);
}

// The message inside the service's 400 reply has to reach the user, and no dialog with a code may
// follow once the error is dismissed.
TEST(PipelineActions, ARefusedShareShowsTheErrorAndNoCode)
{
    const PipelineDetail detail = test::runnablePipeline(u"Refused"_s);
    SignedIn server(detail);
    server.service.setReply(u"POST"_s, u"/v1/pipelines/%1/share"_s.arg(detail.id),
        { 400, R"({"message":"sharing is not allowed"})" });
    auto root = server.shell->showRoot();
    openActions(*root, detail.id);
    test::pressKey(root.get(), u"share_button"_s);
    test::pressKey(root.get(), u"share_code"_s);
    ASSERT_TRUE(test::waitUntil([&] { return !test::errorText(*root).isEmpty(); }));
    EXPECT_TRUE(test::errorText(*root).contains(u"sharing is not allowed"_s));
    test::dismissError(*root);
    // The loader is waited for after the error is dismissed, so the test holds whether the loader
    // closes before or after the error dialog.
    ASSERT_TRUE(test::waitUntil([&] { return !test::hasLoader(*root); }));
    settle();
    EXPECT_FALSE(test::openDialog(*root, u"share_code_dialog"_s));
    EXPECT_EQ(root->navigator()->depth(), 1) << test::topName(*root).toStdString();
}

// The button is pressed in the share form; method and pathPattern name the request that it sends
// and that gets the bad reply. The %1 stands for the pipeline's id.
struct UnreadableCase {
    const char *name;
    const char *button;
    const char *method;
    const char *pathPattern;
};

void PrintTo(const UnreadableCase &c, std::ostream *os)
{
    *os << c.name;
}

class UnreadableReplies : public testing::TestWithParam<UnreadableCase> {};

// The reply has status 200 but a body that is not JSON, so the failure comes from reading the body
// and not from the status. It must leave the user on the list just as a refused request does.
TEST_P(UnreadableReplies, LeaveNoLoaderAndOpenNothing)
{
    const PipelineDetail detail = test::runnablePipeline(u"Garbled"_s);
    SignedIn server(detail);
    server.service.setReply(QString::fromUtf8(GetParam().method),
        QString::fromUtf8(GetParam().pathPattern).arg(detail.id), { 200, "<html>oops" });
    auto root = server.shell->showRoot();
    openActions(*root, detail.id);
    test::pressKey(root.get(), u"share_button"_s);
    test::pressKey(root.get(), QString::fromUtf8(GetParam().button));
    // Either sign will do: the loader is gone, or an error is shown, perhaps while the loader is
    // still open.
    ASSERT_TRUE(test::waitUntil(
        [&] { return !test::hasLoader(*root) || !test::errorText(*root).isEmpty(); }));
    settle();
    // More than one error may have to be dismissed. The loop ends only when no error text is left,
    // so it relies on dismissError really closing the dialog.
    while (!test::errorText(*root).isEmpty())
        test::dismissError(*root);
    ASSERT_TRUE(test::waitUntil([&] { return !test::hasLoader(*root); }));
    settle();
    // Both dialogs are checked in both cases, so the wrong one opening is noticed as well.
    EXPECT_FALSE(test::openDialog(*root, u"share_code_dialog"_s));
    EXPECT_FALSE(test::openDialog(*root, u"share_link_config"_s));
    EXPECT_EQ(root->navigator()->depth(), 1);
}

INSTANTIATE_TEST_SUITE_P(PipelineActions, UnreadableReplies,
    testing::Values(UnreadableCase { "share_code", "share_code", "POST", "/v1/pipelines/%1/share" },
        UnreadableCase { "share_link", "share_link", "GET", "/v1/share/%1" }),
    [](const auto &info) { return std::string(info.param.name); });

struct LinkCase {
    const char *name;
    bool save;
};

void PrintTo(const LinkCase &c, std::ostream *os)
{
    *os << c.name;
}

class ShareLinkForm : public testing::TestWithParam<LinkCase> {};

// Opening the form fetches the share, and the switch changes only the form's copy. Save posts that
// copy once; Cancel posts nothing, and the service still has no share stored for the pipeline.
TEST_P(ShareLinkForm, SaveStoresTheEditedShareAndCancelDropsIt)
{
    const PipelineDetail detail = test::runnablePipeline(u"Linked"_s);
    SignedIn server(detail);
    auto root = server.shell->showRoot();
    openActions(*root, detail.id);
    test::pressKey(root.get(), u"share_button"_s);
    test::pressKey(root.get(), u"share_link"_s);
    ASSERT_TRUE(test::waitUntil([&] { return test::openDialog(*root, u"share_link_config"_s); }));
    EXPECT_FALSE(test::hasLoader(*root));
    EXPECT_EQ(server.service.requests(u"GET"_s, u"/v1/share/"_s + detail.id).size(), 1u);
    // The service has no share for this pipeline yet and the form starts with sharing off, so one
    // press turns it on.
    test::pressKey(root.get(), u"enable_share"_s);
    test::pressKey(root.get(), GetParam().save ? u"save_button"_s : u"cancel_button"_s);
    // With Cancel there is no request to wait for, so the closed form is the sign that the step is
    // over. Only then does the absence of a POST mean something.
    ASSERT_TRUE(test::waitUntil(
        [&] { return !test::hasLoader(*root) && root->navigator()->depth() == 1; }));
    const auto posts = server.service.requests(u"POST"_s, u"/v1/share/"_s + detail.id);
    if (GetParam().save) {
        ASSERT_EQ(posts.size(), 1u);
        // The whole Share, keys in their order: the service's defaults with sharing on.
        EXPECT_EQ(posts[0].body.toStdString(),
            R"({"enable":true,"inputType":"file","rowCount":100,"variables":{},"canClone":true})");
        EXPECT_EQ(server.service.shareConfig(detail.id).value()["enable"], true);
    } else {
        EXPECT_TRUE(posts.empty());
        EXPECT_FALSE(server.service.shareConfig(detail.id).has_value());
    }
    // The next opening fetches the share again and shows what is stored.
    openActions(*root, detail.id);
    test::pressKey(root.get(), u"share_button"_s);
    test::pressKey(root.get(), u"share_link"_s);
    ASSERT_TRUE(test::waitUntil([&] { return test::openDialog(*root, u"share_link_config"_s); }));
    EXPECT_EQ(server.service.requests(u"GET"_s, u"/v1/share/"_s + detail.id).size(), 2u);
    auto *enable
        = find<QAbstractButton>(test::openDialog(*root, u"share_link_config"_s), u"enable_share"_s);
    ASSERT_TRUE(enable);
    // After Save the switch comes back on. After Cancel it is off again, although it was on when
    // the form was closed.
    EXPECT_EQ(enable->isChecked(), GetParam().save);
}

INSTANTIATE_TEST_SUITE_P(PipelineActions, ShareLinkForm,
    testing::Values(LinkCase { "save", true }, LinkCase { "cancel", false }),
    [](const auto &info) { return std::string(info.param.name); });

// Selects the processor given to runWith: one with no table behind it, or a CSV reader that has
// already loaded a small file.
enum class ActionTable { empty, file };

// The presets are the ids of the variables that the share already gives a value, and top is the
// name expected for the route that opens.
struct RunWithCase {
    const char *name;
    bool withShare;
    ShareInputType inputType;
    ActionTable table;
    QStringList presets;
    const char *top; // "" : nothing opens
};

void PrintTo(const RunWithCase &c, std::ostream *os)
{
    *os << c.name;
}

class RunWith : public testing::TestWithParam<RunWithCase> {};

// Hands runWith a config and a processor directly and checks which page comes first. The choice
// depends on whether there is a share, on its input type, on the table and on the variables still
// without a value.
TEST_P(RunWith, OpensTheFirstPageOfASharedRun)
{
    test::Shell shell;
    const PipelineDetail detail = test::runnablePipeline(u"Shared run"_s, { u"v1"_s, u"v2"_s });
    test::seedPipeline(shell, detail);
    auto root = shell.showRoot();
    PipelineList *list = test::listOf(*root);
    ASSERT_TRUE(test::waitUntil([&] { return !list->isLoading(); }));
    auto config = std::make_shared<RuntimeConfig>();
    if (GetParam().withShare) {
        Share share;
        share.inputType = GetParam().inputType;
        // The same number goes into the share and into the load config; the run dialog has to show
        // it again as its rowCount property.
        share.rowCount = 7;
        for (const QString &id : GetParam().presets)
            share.variables[id.toStdString()] = "x";
        config->share = share;
        config->loadConfig.rowCount = 7;
    }
    std::shared_ptr<ProcessorService> processor;
    if (GetParam().table == ActionTable::empty) {
        processor = std::make_shared<EmptyProcessorService>();
    } else {
        // One header, "track", and one data row, "A". The table is loaded before the run begins,
        // so runWith gets a processor that is ready.
        processor = std::make_shared<CsvProcessorService>(ByteStream::fromBytes("track\nA\n"));
        runTask(processor->load());
    }
    auto op = list->operatorFor(list->pipelines()[0], true);
    runTask(op->runWith(list, config, processor));
    settle();
    const QString top = QString::fromUtf8(GetParam().top);
    // An empty name means that runWith declined, so the list must still be the only route and
    // there is no page to look at.
    if (top.isEmpty()) {
        EXPECT_EQ(root->navigator()->depth(), 1);
        return;
    }
    ASSERT_EQ(root->navigator()->depth(), 2);
    EXPECT_EQ(test::topName(*root), top);
    if (top == u"run_dialog"_s) {
        EXPECT_EQ(root->navigator()->topContent()->property("rowCount").toLongLong(), 7);
        EXPECT_EQ(root->navigator()->kindAt(1), RouteKind::dialog);
    }
    // A shared run stores nothing.
    EXPECT_FALSE(shell.prefs->getString(u"runtime-"_s + detail.id).has_value());
}

// The pipeline has the variables v1 and v2. With both preset nothing is left to ask and the run
// dialog opens; with v1 alone v2 is open, so variable_input comes first. A loaded file leads to
// file_loader for each of the three input types, while a file share with the empty table opens
// nothing.
INSTANTIATE_TEST_SUITE_P(PipelineActions, RunWith,
    testing::Values(
        RunWithCase { "no_share", false, ShareInputType::empty, ActionTable::empty, {}, "" },
        RunWithCase {
            "empty", true, ShareInputType::empty, ActionTable::empty, {}, "empty_loader" },
        RunWithCase { "empty_fix_all_preset", true, ShareInputType::emptyFix, ActionTable::empty,
            { u"v1"_s, u"v2"_s }, "run_dialog" },
        RunWithCase { "empty_fix_one_open", true, ShareInputType::emptyFix, ActionTable::empty,
            { u"v1"_s }, "variable_input" },
        RunWithCase {
            "file_share_empty_table", true, ShareInputType::file, ActionTable::empty, {}, "" },
        RunWithCase {
            "file_with_file", true, ShareInputType::file, ActionTable::file, {}, "file_loader" },
        RunWithCase {
            "empty_with_file", true, ShareInputType::empty, ActionTable::file, {}, "file_loader" },
        RunWithCase { "empty_fix_with_file", true, ShareInputType::emptyFix, ActionTable::file, {},
            "file_loader" }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace plenwick
