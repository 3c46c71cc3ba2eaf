/*
 * Runs the signed-in app against a loopback service told to refuse chosen requests, then compares
 * the error dialogs, the number of requests, the service's stored data and the pages on screen.
 * Each test builds its own SignedInShell, queues statuses for one method and path, and acts
 * through buttons and text fields. It then waits in dialogsUntil(), which collects and closes
 * error dialogs until the test's condition holds. Statuses have to be queued before the action
 * that should meet them. Most expectations follow from the `refused` and `sent` values of the case
 * tables, so one test body covers success, retry and refusal.
 */
#include "pipeline/services/pipeline_update_queue.h"
#include "pipeline/services/service_pack.h"
#include "support/fake_service.h"
#include "support/recording_page_context.h"
#include "support/run_task.h"
#include "ui/editor/pipeline_edit.h"
#include "ui/kit/list_tile.h"
#include "ui/run/run_flow_support.h"
#include "ui/shell/identity_fixture.h"
#include "ui/shell/pipeline_list_wide.h"
#include "ui/shell/settings.h"
#include "ui/ui_test_support.h"

#include <QAbstractButton>
#include <QLabel>
#include <QToolButton>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::find;
using test::settle;

// What the user sees after the service refuses a request, on every page that sends one.
// Statuses are queued on the loopback service and answer in turn; once they are used up its
// own routes answer (and store) as the real service would.

const QSize narrowSize(420, 800);
// At this width the tests expect PipelineListWide with an editor pane beside the list. At the
// narrow size they reach the editor as a page of its own.
const QSize refusedRequestUiWideSize(1300, 800);
// Sent as the body of every queued reply and expected word for word in the dialog, which shows
// that the service's own text reaches the user.
const QString answer = u"service says no"_s;

// One way a request can go: the replies it meets, whether it ends refused, and how often it is
// sent.
struct Statuses {
    const char *name;
    // Used up from the front. When empty, the service's own route answers the first request.
    std::vector<int> queued;
    // About the final outcome, not about single replies: three 503 followed by a success is not
    // refused.
    bool refused;
    int sent; // requests the one action made
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Statuses.
void PrintTo(const Statuses &c, std::ostream *os)
{
    *os << c.name;
}

// 200 and three 503 end in the service's own answer; the fourth 503 is the last repeat.
const std::vector<Statuses> replySequences {
    { "ok200", {}, false, 1 },
    { "three503ThenOk", { 503, 503, 503 }, false, 4 },
    { "bad400", { 400 }, true, 1 },
    { "notFound404", { 404 }, true, 1 },
    { "failed500", { 500 }, true, 1 },
    { "four503", { 503, 503, 503, 503 }, true, 4 },
};

// A signed-in shell over a loopback service that holds one pipeline with the input column
// "track".
class SignedInShell {
public:
    // The order matters: the pipeline is stored and the token set before the root appears, so the
    // first list load finds both. The wait is replaced before any of the tests' requests, so
    // repeats after a 503 follow at once.
    explicit SignedInShell(QSize size)
    {
        detail = test::runnablePipeline(u"Tracks"_s);
        service.addPipeline(detail.id, detail.toJson());
        shell = std::make_unique<test::Shell>(std::shared_ptr<PreferenceStore> {},
            std::shared_ptr<PipelineService> {}, service.baseAddress());
        // The retrying client's waits are real timers; only their order matters here.
        shell->apiClient->client().setWait(
            [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; });
        // AccountDeletion registers its account under this same token; the two strings have to
        // match.
        runTask(shell->servicePack->setToken(u"token"_s));
        root = shell->showRoot(size);
        // An EXPECT because the ASSERT macros return from the function, which a constructor
        // doesn't allow. A failure here is recorded and the test goes on.
        EXPECT_TRUE(test::waitUntil([&] { return listed().size() == 1; }));
        settle();
    }

    PipelineList *list() const { return test::listOf(*root); }
    // Gives an empty list while no list is shown or it is still loading, so waiting for a size
    // also waits for the load to end. Check the size before indexing the result.
    const std::vector<std::shared_ptr<PipelineDetail>> &listed() const
    {
        // Static because the function returns a reference, which must outlive the call.
        static const std::vector<std::shared_ptr<PipelineDetail>> none;
        PipelineList *shown = list();
        return shown && !shown->isLoading() ? shown->pipelines() : none;
    }
    QString path() const { return u"/v1/pipelines/"_s + detail.id; }
    // Adds one reply per status, all with the same body. An empty vector adds nothing and leaves
    // the service's own route in charge.
    void queue(const QString &method, const QString &at, const std::vector<int> &statuses)
    {
        for (const int status : statuses)
            service.queueReply(method, at, { status, answer.toUtf8() });
    }
    // Reads what the service holds, not the app's copy. It takes the first pipeline, so at least
    // one must be left.
    nlohmann::ordered_json stored() const { return service.pipelines().at(0)["data"]; }
    QString storedName() const
    {
        return QString::fromStdString(stored()["name"].get<std::string>());
    }
    QString storedColumn() const
    {
        return QString::fromStdString(stored()["input"]["columns"][0]["name"].get<std::string>());
    }
    // This and busy() ask the app's update queue, so they tell what the app believes about its
    // changes; stored() tells what really arrived.
    bool unsaved() const { return shell->servicePack->updateQueue().unsaved(detail.id); }
    bool busy() const { return shell->servicePack->updateQueue().busy(detail.id); }

    // The error dialogs shown until `done` holds, each closed with "Done".
    QStringList dialogsUntil(const std::function<bool()> &done)
    {
        // Repeated texts are kept, so the length of the list is also the number of dialogs.
        QStringList seen;
        while (true) {
            // Wakes for a dialog or for `done`, whichever comes first. The error text is read
            // next, so a dialog that is up when `done` already holds is still collected. If the
            // wait times out with no dialog, the failure is recorded and the loop ends.
            EXPECT_TRUE(
                test::waitUntil([&] { return !test::errorText(*root).isEmpty() || done(); }));
            const QString text = test::errorText(*root);
            if (text.isEmpty())
                break;
            seen.append(text);
            test::dismissError(*root);
        }
        settle();
        return seen;
    }

    // Members are destroyed from the last to the first: the root goes before the shell, and the
    // shell before the service they talk to.
    FakeService service;
    // The pipeline as first uploaded. The tests read only its id, since its other values don't
    // follow later changes.
    PipelineDetail detail;
    std::unique_ptr<test::Shell> shell;
    std::unique_ptr<Plenwick> root;
};

// --- The editor ---------------------------------------------------------------------------

PipelineEdit *paneOf(Plenwick &root)
{
    // Null at the narrow size, where there is no wide list, so callers assert on the result before
    // using it.
    auto *wide = find<PipelineListWide>(&root, u"pipeline_list_wide"_s);
    return wide ? wide->editor() : nullptr;
}

// Renames the first input column in its sheet, as a user would.
void renameColumn(Plenwick &root, PipelineEdit *editor, const QString &name)
{
    // The row is named after the column's id, which a rename leaves alone, so the same lookup
    // works before and after.
    const QString row = u"input_row_"_s + editor->detail()->input.columns[0]->id;
    test::tap(find(editor, row));
    // The tap has to be worked off first, because topContent() below must already be the sheet.
    settle();
    test::typeInto(root.navigator()->topContent(), u"edit_name_input"_s, name);
    test::pressKey(&root, u"save_button"_s);
}

// Reads the title on screen, as opposed to the editor's model. A missing row gives an empty
// string, so the comparison fails without a crash.
QString columnShown(PipelineEdit *editor)
{
    auto *row = find<ListTile>(editor, u"input_row_"_s + editor->detail()->input.columns[0]->id);
    return row ? row->title() : QString();
}

class EditorSave : public testing::TestWithParam<Statuses> {};

// An unsaved column change must survive a refusal and reach the service with a later, unrelated
// change. With four 503 that means 4 requests and one dialog, then a fifth request that stores
// both changes.
TEST_P(EditorSave, ARefusedChangeStaysAndGoesWithTheNextOne)
{
    const Statuses &c = GetParam();
    SignedInShell world(refusedRequestUiWideSize);
    world.queue(u"POST"_s, world.path(), c.queued);
    PipelineEdit *editor = paneOf(*world.root);
    ASSERT_TRUE(editor);
    // Depth 1 means that the column's sheet has closed, and with no loader and an idle queue
    // nothing is still on its way.
    const auto idle = [&] {
        return !world.busy() && !test::hasLoader(*world.root)
            && world.root->navigator()->depth() == 1;
    };
    renameColumn(*world.root, editor, u"first"_s);
    const QStringList dialogs = world.dialogsUntil(idle);
    // Repeats after a 503 count too: three 503 and a success make 4 requests, a single 400 makes
    // 1.
    EXPECT_EQ(int(world.service.requests(u"POST"_s, world.path()).size()), c.sent);
    // The change is in the editor either way.
    EXPECT_EQ(editor->detail()->input.columns[0]->name, u"first"_s);
    EXPECT_EQ(columnShown(editor), u"first"_s);
    if (!c.refused) {
        EXPECT_TRUE(dialogs.isEmpty()) << dialogs.join(u'|').toStdString();
        EXPECT_FALSE(world.unsaved());
        EXPECT_EQ(world.storedColumn(), u"first"_s);
        return;
    }
    // One dialog with the service's answer, nothing after it.
    EXPECT_EQ(dialogs, QStringList { answer });
    // Holds for every refusal in the table, so a 400 or 404 doesn't drop the change either.
    EXPECT_TRUE(world.unsaved());
    EXPECT_EQ(world.storedColumn(), u"track"_s);

    // The next change sends the whole document, the refused change with it.
    test::pressKey(world.root.get(), u"keep_unmapped"_s);
    // The first change used up all queued statuses, so the service's own route answers this one
    // and no dialog may appear.
    EXPECT_TRUE(world.dialogsUntil(idle).isEmpty());
    // Exactly one more request: after a 400 the total is 2, after four 503 it is 5. The refused
    // change isn't sent separately.
    EXPECT_EQ(int(world.service.requests(u"POST"_s, world.path()).size()), c.sent + 1);
    EXPECT_FALSE(world.unsaved());
    // The second action touched only `keepUnmapped`, so the new column name can only have come
    // along from the refused change.
    EXPECT_EQ(world.storedColumn(), u"first"_s);
    EXPECT_EQ(world.stored()["input"]["keepUnmapped"], true);
}

// A generated name reads RefusedRequests/EditorSave.<test>/bad400. The suites below use the same
// prefix, so one filter on it runs them together.
INSTANTIATE_TEST_SUITE_P(RefusedRequests, EditorSave, testing::ValuesIn(replySequences),
    [](const auto &info) { return std::string(info.param.name); });

struct LeavingCase {
    const char *name;
    // One status lets the send on leaving succeed, and two refuse both.
    std::vector<int> queued; // for the change, then for the send on leaving
    QString listedColumn; // what the list holds afterwards
    // Counts both stages, the refused change and the send on leaving.
    int dialogs;
};

void PrintTo(const LeavingCase &c, std::ostream *os)
{
    *os << c.name;
}

class LeavingTheEditor : public testing::TestWithParam<LeavingCase> {};

// Leaving the editor is the last chance to send a change that was refused. With one 500 queued,
// the second request is stored and the list shows "first"; with two, the list shows "track" and
// the change stays unsaved.
TEST_P(LeavingTheEditor, SendsARefusedChangeOnceMore)
{
    const LeavingCase &c = GetParam();
    SignedInShell world(narrowSize);
    world.queue(u"POST"_s, world.path(), c.queued);
    test::openPipelineActions(*world.root, world.detail.id);
    test::pressKey(world.root.get(), u"edit_button"_s);
    auto *editor = qobject_cast<PipelineEdit *>(world.root->navigator()->topContent());
    ASSERT_TRUE(editor);
    renameColumn(*world.root, editor, u"first"_s);
    // The first refusal is collected here, and so is missing from the dialogs gathered after
    // leaving.
    EXPECT_EQ(world.dialogsUntil([&] { return !world.busy(); }), QStringList { answer });
    // With nothing unsaved, leaving would have nothing to send and the rest would prove nothing.
    ASSERT_TRUE(world.unsaved());
    // Counted before going back, so that only a later list request satisfies the wait below.
    const size_t gets = world.service.requests(u"GET"_s, u"/v1/pipelines"_s).size();
    test::pressKey(editor, u"back_button"_s);
    // Sent again before the list reloads; a second refusal is shown as the first was.
    const QStringList dialogs = world.dialogsUntil([&] {
        // A higher count shows only that the reload was sent. The size check waits for its result,
        // as listed() is empty during loading.
        return world.service.requests(u"GET"_s, u"/v1/pipelines"_s).size() > gets
            && world.listed().size() == 1;
    });
    // The first dialog is already accounted for: a total of 1 leaves an empty list here, and 2
    // leaves one answer.
    EXPECT_EQ(dialogs, QStringList(c.dialogs - 1, answer));
    // One request for the change and one on leaving. A 500 isn't repeated by the client, unlike a
    // 503.
    EXPECT_EQ(world.service.requests(u"POST"_s, world.path()).size(), 2u);
    // After a second refusal the reloaded list shows the service's value, although the queue still
    // holds the change.
    EXPECT_EQ(world.listed()[0]->input.columns[0]->name, c.listedColumn);
    EXPECT_EQ(world.storedColumn(), c.listedColumn);
    EXPECT_EQ(world.unsaved(), c.dialogs == 2);
}

INSTANTIATE_TEST_SUITE_P(RefusedRequests, LeavingTheEditor,
    testing::Values(LeavingCase { "takenOnLeaving", { 500 }, u"first"_s, 1 },
        LeavingCase { "refusedAgain", { 500, 500 }, u"track"_s, 2 }),
    [](const auto &info) { return std::string(info.param.name); });

// --- Rename and delete from the list ---------------------------------------------------------

struct ListCase {
    // Carries the width as well, because both widths reuse the same statuses and test names must
    // be unique.
    const char *name;
    bool wide;
    Statuses statuses;
};

void PrintTo(const ListCase &c, std::ostream *os)
{
    *os << c.name;
}

// Picks rows of `replySequences` by position: 0 is ok200, 3 notFound404, 4 failed500 and 5
// four503. Reordering that table changes these cases without a compile error. It also has to be
// defined above, as both are initialized in order of definition.
const std::vector<ListCase> listCases {
    { "narrow_ok200", false, replySequences[0] },
    { "narrow_failed500", false, replySequences[4] },
    { "narrow_notFound404", false, replySequences[3] },
    { "wide_ok200", true, replySequences[0] },
    { "wide_failed500", true, replySequences[4] },
    { "wide_four503", true, replySequences[5] },
};

// Searches inside the pipeline's own tile, so a button with the same key elsewhere on the page
// isn't taken.
QAbstractButton *wideTileButton(Plenwick &root, const QString &id, const QString &key)
{
    QWidget *tile = find(&root, u"wide_tile_"_s + id);
    return tile ? find<QAbstractButton>(tile, key) : nullptr;
}

// Presses the same key on either layout: directly on the wide tile, or in the actions sheet opened
// first on the narrow one. A failed ASSERT leaves only this helper, and the calling test
// continues.
void openFromList(SignedInShell &world, bool wide, const QString &key)
{
    if (wide) {
        QAbstractButton *button = wideTileButton(*world.root, world.detail.id, key);
        ASSERT_TRUE(button) << key.toStdString();
        button->click();
        settle();
        return;
    }
    test::openPipelineActions(*world.root, world.detail.id);
    test::pressKey(world.root.get(), key);
}

class ListRename : public testing::TestWithParam<ListCase> {};

// Unlike a column change in the editor, a refused rename is undone: the list goes back to the
// stored name.
TEST_P(ListRename, ShowsTheNameTheServiceHolds)
{
    const ListCase &c = GetParam();
    SignedInShell world(c.wide ? refusedRequestUiWideSize : narrowSize);
    world.queue(u"POST"_s, world.path(), c.statuses.queued);
    openFromList(world, c.wide, u"rename_button"_s);
    test::typeInto(world.root.get(), u"pipeline_name_input"_s, u"New name"_s);
    test::pressKey(world.root.get(), u"save_button"_s);
    // The size check also waits out a reload, so listed()[0] below is there to read.
    const QStringList dialogs = world.dialogsUntil([&] {
        return !world.busy() && !test::hasLoader(*world.root)
            && world.root->navigator()->depth() == 1 && world.listed().size() == 1;
    });
    EXPECT_EQ(dialogs, c.statuses.refused ? QStringList { answer } : QStringList());
    const QString expected = c.statuses.refused ? u"Tracks"_s : u"New name"_s;
    EXPECT_EQ(world.storedName(), expected);
    EXPECT_EQ(world.listed()[0]->name, expected);
    // The wide layout shows the name in more places: the tile's label and the editor pane must
    // agree with the list.
    if (c.wide) {
        QWidget *tile = find(world.root.get(), u"wide_tile_"_s + world.detail.id);
        ASSERT_TRUE(tile);
        EXPECT_EQ(find<QLabel>(tile, u"tile_name"_s)->text(), expected);
        ASSERT_TRUE(paneOf(*world.root));
        EXPECT_EQ(paneOf(*world.root)->detail()->name, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(RefusedRequests, ListRename, testing::ValuesIn(listCases),
    [](const auto &info) { return std::string(info.param.name); });

class ListDelete : public testing::TestWithParam<ListCase> {};

// A refused delete must leave the pipeline in the service and in the list, and a successful one
// must remove it from both.
TEST_P(ListDelete, KeepsAPipelineTheServiceKept)
{
    const ListCase &c = GetParam();
    SignedInShell world(c.wide ? refusedRequestUiWideSize : narrowSize);
    world.queue(u"DELETE"_s, world.path(), c.statuses.queued);
    // The list is expected to load again after a refusal as well as after a success, so both wait
    // for a count above this.
    const size_t gets = world.service.requests(u"GET"_s, u"/v1/pipelines"_s).size();
    openFromList(world, c.wide, u"delete_button"_s);
    // Waiting on listed() wouldn't do here: it is empty both during loading and after a successful
    // delete. The list is therefore asked directly whether it is still loading.
    const QStringList dialogs = world.dialogsUntil([&] {
        return !test::hasLoader(*world.root) && world.root->navigator()->depth() == 1
            && world.service.requests(u"GET"_s, u"/v1/pipelines"_s).size() > gets
            && !world.list()->isLoading();
    });
    EXPECT_EQ(dialogs, c.statuses.refused ? QStringList { answer } : QStringList());
    EXPECT_EQ(int(world.service.requests(u"DELETE"_s, world.path()).size()), c.statuses.sent);
    EXPECT_EQ(world.service.pipelines().size(), c.statuses.refused ? 1u : 0u);
    EXPECT_EQ(world.list()->pipelines().size(), c.statuses.refused ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(RefusedRequests, ListDelete, testing::ValuesIn(listCases),
    [](const auto &info) { return std::string(info.param.name); });

// --- Share link settings, share-code import, account deletion ------------------------------

class ShareLinkSave : public testing::TestWithParam<Statuses> {};

// Share settings go to a path of their own, so the statuses are queued there and not on
// world.path().
TEST_P(ShareLinkSave, ARefusalKeepsTheFormOpen)
{
    const Statuses &c = GetParam();
    SignedInShell world(narrowSize);
    const QString sharePath = u"/v1/share/"_s + world.detail.id;
    world.queue(u"POST"_s, sharePath, c.queued);
    test::openPipelineActions(*world.root, world.detail.id);
    test::pressKey(world.root.get(), u"share_button"_s);
    test::pressKey(world.root.get(), u"share_link"_s);
    // The form needn't be open as soon as the button is pressed, so its buttons are used only
    // after this wait.
    ASSERT_TRUE(test::waitUntil(
        [&] { return test::openDialog(*world.root, u"share_link_config"_s) != nullptr; }));
    test::pressKey(world.root.get(), u"enable_share"_s);
    test::pressKey(world.root.get(), u"save_button"_s);
    // No loader is also true before the first request goes out. The exact count closes that gap,
    // and for three 503 it waits for the fourth request.
    const QStringList dialogs = world.dialogsUntil([&] {
        return !test::hasLoader(*world.root)
            && int(world.service.requests(u"POST"_s, sharePath).size()) == c.sent;
    });
    EXPECT_EQ(dialogs, c.refused ? QStringList { answer } : QStringList());
    EXPECT_FALSE(test::hasLoader(*world.root));
    QWidget *form = test::openDialog(*world.root, u"share_link_config"_s);
    EXPECT_EQ(form != nullptr, c.refused) << "open only while not stored";
    if (c.refused) {
        // Still as edited, for another Save.
        auto *enable = find<QAbstractButton>(form, u"enable_share"_s);
        ASSERT_TRUE(enable);
        EXPECT_TRUE(enable->isChecked());
        // No settings were stored before, so a refused save must leave none.
        EXPECT_FALSE(world.service.shareConfig(world.detail.id).has_value());
    } else {
        EXPECT_EQ(world.service.shareConfig(world.detail.id).value()["enable"], true);
    }
}

INSTANTIATE_TEST_SUITE_P(RefusedRequests, ShareLinkSave, testing::ValuesIn(replySequences),
    [](const auto &info) { return std::string(info.param.name); });

class NameSheetCreate : public testing::TestWithParam<Statuses> {};

// Creating posts to the list's path. Queued replies go by method as well, so the GET that loads
// the list isn't refused.
TEST_P(NameSheetCreate, ARefusalKeepsTheSheetAndLogsNoCreation)
{
    const Statuses &c = GetParam();
    SignedInShell world(narrowSize);
    world.queue(u"POST"_s, u"/v1/pipelines"_s, c.queued);
    test::pressKey(world.root.get(), u"add_pipeline"_s);
    // Kept to show later that this same sheet is still on top, not a new one opened in its place.
    QWidget *sheet = world.root->navigator()->topContent();
    test::typeInto(sheet, u"pipeline_name_input"_s, u"Fresh"_s);
    test::pressKey(world.root.get(), u"save_button"_s);
    const auto editorOpen = [&] {
        return qobject_cast<PipelineEdit *>(world.root->navigator()->topContent()) != nullptr;
    };
    // The last request may be counted before the editor has opened, so a success waits for the
    // editor too.
    const QStringList dialogs = world.dialogsUntil([&] {
        return !test::hasLoader(*world.root)
            && int(world.service.requests(u"POST"_s, u"/v1/pipelines"_s).size()) == c.sent
            && (c.refused || editorOpen());
    });
    EXPECT_EQ(dialogs, c.refused ? QStringList { answer } : QStringList());
    // The service starts with one pipeline, so a creation makes two.
    EXPECT_EQ(world.service.pipelines().size(), c.refused ? 1u : 2u);
    // The event may be logged only for a pipeline that the service really created.
    EXPECT_EQ(world.shell->eventNames().contains(u"PipelineCreated"_s), !c.refused);
    if (c.refused) {
        // As typed, for another Save or Cancel.
        EXPECT_EQ(world.root->navigator()->topContent(), sheet);
        EXPECT_FALSE(editorOpen());
    } else {
        EXPECT_TRUE(editorOpen());
    }
}

INSTANTIATE_TEST_SUITE_P(RefusedRequests, NameSheetCreate, testing::ValuesIn(replySequences),
    [](const auto &info) { return std::string(info.param.name); });

class ShareCodeImport : public testing::TestWithParam<Statuses> {};

// Typing "@" and a share code into the name field starts the import; Save is never pressed.
TEST_P(ShareCodeImport, ARefusalImportsNothingAndKeepsTheSheet)
{
    const Statuses &c = GetParam();
    SignedInShell world(narrowSize);
    RecordingPageContext context;
    // Makes a real code from the existing pipeline, so an accepted import adds a second one. Its
    // own path is needed before any status can be queued on it.
    const QString code
        = runTask(world.shell->servicePack->pipelineService().share(context, world.detail.id));
    ASSERT_FALSE(code.isEmpty());
    const QString importPath = u"/v1/pipelines/share/"_s + code;
    world.queue(u"POST"_s, importPath, c.queued);
    test::pressKey(world.root.get(), u"add_pipeline"_s);
    QWidget *sheet = world.root->navigator()->topContent();
    const QString name = u"@"_s + code;
    // Enters every prefix in turn, as typing would: for the code "ab" that is "@", "@a" and "@ab".
    for (qsizetype length = 1; length <= name.size(); ++length)
        test::typeInto(sheet, u"pipeline_name_input"_s, name.left(length));
    // After a success the wait goes on until the reloaded list holds both pipelines.
    const QStringList dialogs = world.dialogsUntil([&] {
        return !test::hasLoader(*world.root)
            && int(world.service.requests(u"POST"_s, importPath).size()) == c.sent
            && (c.refused || world.listed().size() == 2);
    });
    EXPECT_EQ(dialogs, c.refused ? QStringList { answer } : QStringList());
    EXPECT_EQ(world.service.pipelines().size(), c.refused ? 1u : 2u);
    EXPECT_EQ(world.listed().size(), c.refused ? 1u : 2u);
    // A refused import leaves the sheet open, as typed.
    EXPECT_EQ(world.root->navigator()->depth(), c.refused ? 2 : 1);
    if (c.refused) {
        EXPECT_EQ(world.root->navigator()->topContent(), sheet);
    }
}

INSTANTIATE_TEST_SUITE_P(RefusedRequests, ShareCodeImport, testing::ValuesIn(replySequences),
    [](const auto &info) { return std::string(info.param.name); });

class AccountDeletion : public testing::TestWithParam<Statuses> {};

// Only a deletion that the service carried out may sign the user out.
TEST_P(AccountDeletion, ARefusalKeepsTheUserSignedIn)
{
    const Statuses &c = GetParam();
    SignedInShell world(narrowSize);
    // The account has to exist under the token, or its absence after a success would prove
    // nothing.
    world.service.addAccount(u"token"_s, { u"ann@example.com"_s, 10, false });
    world.queue(u"DELETE"_s, u"/v1/accounts/me"_s, c.queued);
    test::pressKey(world.root.get(), u"settings_button"_s);
    // After a success `page` is only compared as an address; it is searched only when the refusal
    // has kept it open.
    auto *page = qobject_cast<Settings *>(world.root->navigator()->topContent());
    ASSERT_TRUE(page);
    test::pressKey(page, u"delete_account"_s);
    // The request is expected only after this confirmation.
    test::pressKey(world.root.get(), u"Confirm"_s);
    // A success also waits for the return to depth 1, since leaving the settings page comes after
    // the reply.
    const QStringList dialogs = world.dialogsUntil([&] {
        return !test::hasLoader(*world.root)
            && int(world.service.requests(u"DELETE"_s, u"/v1/accounts/me"_s).size()) == c.sent
            && (c.refused || world.root->navigator()->depth() == 1);
    });
    EXPECT_EQ(dialogs, c.refused ? QStringList { answer } : QStringList());
    // The app's sign-in state and the service's account must agree: both remain after a refusal,
    // and both are gone after a success.
    EXPECT_EQ(world.shell->servicePack->loggedIn(), c.refused);
    EXPECT_EQ(world.service.account(u"token"_s).has_value(), c.refused);
    // Refused: the settings page stays, with the account's entries for another try.
    EXPECT_EQ(world.root->navigator()->topContent() == page, c.refused);
    if (c.refused) {
        EXPECT_TRUE(find(page, u"delete_account"_s));
    }
}

INSTANTIATE_TEST_SUITE_P(RefusedRequests, AccountDeletion, testing::ValuesIn(replySequences),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace plenwick
