/*
 * Drives the pipeline editor against a loopback service and checks what is sent, stored and shown
 * when an update is slow, refused or lost. SetUp brings up the service, a signed-in shell and the
 * editor; rename() then edits a column through its sheet, which sends an update, and updates()
 * reads back what the service received. A scripted reply has to be in place before the action that
 * sends the request. Requests and replies run asynchronously, so the tests wait for a condition
 * with waitUntil() before they check.
 */
#include "support/fake_service.h"
#include "support/run_task.h"
#include "ui/editor/pipeline_edit.h"
#include "ui/kit/list_tile.h"
#include "ui/run/run_flow_support.h"
#include "ui/shell/pipeline_list_wide.h"
#include "ui/ui_test_support.h"

#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::find;
using test::settle;

const QSize editorServiceWideSize(1300, 800);
// Used twice: as the delay of the reply, which leaves time to edit again, and as the least gap
// expected between the two requests.
constexpr std::chrono::milliseconds held(300);

// The wide list of a signed-in shell over a loopback service that holds one pipeline with the
// input column "track", its editor in the pane.
class EditorOverService : public testing::Test {
protected:
    void SetUp() override
    {
        detail = test::runnablePipeline(u"Tracks"_s);
        // The pipeline is on the service before the shell exists, so the first load of the list
        // already finds it.
        service.addPipeline(detail.id, detail.toJson());
        shell = std::make_unique<test::Shell>(std::shared_ptr<PreferenceStore> {},
            std::shared_ptr<PipelineService> {}, service.baseAddress());
        // A 503 would be repeated after real waits; none of these tests wants them.
        shell->apiClient->client().setWait(
            [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; });
        // The token is set before the root is shown, so the list loads as a signed-in user.
        runTask(shell->servicePack->setToken(u"token"_s));
        root = shell->showRoot(editorServiceWideSize);
        // editor() is null until the wide list has its pane, and the tests use it without a check.
        // A failed ASSERT in SetUp keeps GoogleTest from running the test body.
        ASSERT_TRUE(test::waitUntil([&] {
            PipelineList *list = test::listOf(*root);
            return !list->isLoading() && list->pipelines().size() == 1 && editor();
        }));
        settle();
    }

    // Looked up anew at every call, so comparing it with an earlier pointer tells whether the pane
    // was replaced.
    PipelineEdit *editor() const
    {
        auto *wide = find<PipelineListWide>(root.get(), u"pipeline_list_wide"_s);
        return wide ? wide->editor() : nullptr;
    }
    QString path() const { return u"/v1/pipelines/"_s + detail.id; }
    std::vector<FakeService::Request> updates() const
    {
        return service.requests(u"POST"_s, path());
    }
    // The row's object name is built from the column's id, which a rename leaves alone, so the
    // same row is found before and after one.
    QString rowOf(int index) const
    {
        return u"input_row_"_s + editor()->detail()->input.columns[size_t(index)]->id;
    }
    // The names of the input columns in a stored document.
    static QStringList columnNames(const FakeService::Request &request)
    {
        QStringList names;
        const auto document = request.json();
        for (const auto &column : document["input"]["columns"])
            names.append(QString::fromStdString(column["name"].get<std::string>()));
        return names;
    }
    // Taps input column `index`, renames it in its sheet and presses "Save".
    void rename(int index, const QString &name)
    {
        // The row is in the editor, but its sheet opens as the navigator's top content, hence the
        // settle() before typing. The method returns right after "Save" without waiting for the
        // reply, so a caller can still see the loader.
        test::tap(find(editor(), rowOf(index)));
        settle();
        test::typeInto(root->navigator()->topContent(), u"edit_name_input"_s, name);
        test::pressKey(root.get(), u"save_button"_s);
    }

    // Declared first and so destroyed last: root and shell are gone before the service they talk
    // to.
    FakeService service;
    PipelineDetail detail;
    std::unique_ptr<test::Shell> shell;
    std::unique_ptr<Plenwick> root;
};

struct FailureCase {
    const char *name;
    FakeService::Reply reply;
    // The text the error dialog shows; empty: any text the connection gives.
    QString shown;
};

void PrintTo(const FailureCase &c, std::ostream *os)
{
    *os << c.name;
}

// EditorOverService already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class EditorUpdateFailure : public EditorOverService,
                            public testing::WithParamInterface<FailureCase> {};

TEST_P(EditorUpdateFailure, ClosesTheLoaderAndTheSheetAndKeepsTheChange)
{
    service.queueReply(u"POST"_s, path(), GetParam().reply);
    // A QPointer turns null when its object is deleted, so the comparison with editor() further
    // down tells a pane that stayed from one that was rebuilt.
    QPointer<PipelineEdit> pane = editor();
    rename(0, u"title"_s);
    ASSERT_TRUE(test::waitUntil([&] { return !test::errorText(*root).isEmpty(); }));
    if (!GetParam().shown.isEmpty()) {
        EXPECT_EQ(test::errorText(*root), GetParam().shown);
    }
    test::dismissError(*root);
    // Depth 1 means that only the first page is left: the sheet and the loader beneath the error
    // dialog have gone too.
    ASSERT_TRUE(test::waitUntil([&] { return root->navigator()->depth() == 1; }))
        << test::topName(*root).toStdString();
    EXPECT_FALSE(test::hasLoader(*root));
    EXPECT_EQ(editor(), pane.data());
    EXPECT_EQ(pane->detail()->input.columns[0]->name, u"title"_s) << "kept in memory";
    EXPECT_EQ(find<ListTile>(pane, rowOf(0))->title(), u"title"_s);
    // Neither a 500 nor a dropped connection is sent again, so one request is the total for both
    // cases.
    ASSERT_EQ(updates().size(), 1u);
    // The service did not take it.
    const auto stored = service.pipelines();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["data"]["input"]["columns"][0]["name"], "track");
}

INSTANTIATE_TEST_SUITE_P(EditorOverService, EditorUpdateFailure,
    testing::Values(FailureCase { "error_reply",
                        FakeService::Reply { .status = 500, .body = "the service is down" },
                        u"the service is down"_s },
        FailureCase { "dropped_connection",
            FakeService::Reply { .status = 200, .body = {}, .drop = true }, QString() }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(EditorOverService, ColumnsLoadedThenAColumnEditedMeanwhileAreBothStored)
{
    service.setReply(u"POST"_s, path(), FakeService::Reply { .body = "{}", .delay = held });
    // The header repeats `track`, which the pipeline already has, and brings `year`, so two
    // columns are expected after the load and not three.
    shell->picker->scriptFile(u"tracks.csv"_s, "track,year\nA,1990\n");
    test::pressKey(root.get(), u"Load columns from file"_s);
    test::pressKey(root.get(), u"run_local"_s);
    ASSERT_TRUE(test::waitUntil(
        [&] { return find(root->navigator()->topContent(), u"load_columns_sheet"_s); }));
    test::pressKey(root.get(), u"save_button"_s);
    ASSERT_TRUE(test::waitUntil([&] { return editor()->detail()->input.columns.size() == 2; }));
    // The loaded columns are on their way, without a loader; the user goes on.
    ASSERT_TRUE(test::waitUntil([&] { return updates().size() == 1; }));
    // Nothing lies over the editor while the first reply is held back, so its rows can still be
    // tapped.
    EXPECT_EQ(root->navigator()->depth(), 1);
    rename(1, u"released"_s);
    EXPECT_TRUE(test::hasLoader(*root)) << "the edit waits for its document";
    ASSERT_TRUE(test::waitUntil([&] { return root->navigator()->depth() == 1; }));
    const auto sent = updates();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(columnNames(sent[0]), (QStringList { u"track"_s, u"year"_s }));
    EXPECT_EQ(columnNames(sent[1]), (QStringList { u"track"_s, u"released"_s }));
    // The second request leaves only after the first was answered, and that answer is held for 300
    // ms, so the arrival times are at least that far apart.
    EXPECT_GE(sent[1].receivedAt - sent[0].receivedAt, held) << "one update in flight";
    EXPECT_TRUE(test::errorText(*root).isEmpty());
}

TEST_F(EditorOverService, ARefusedTokenOpensTheSignInPage)
{
    service.queueReply(
        u"POST"_s, path(), FakeService::Reply { .status = 401, .body = "unauthorised" });
    rename(0, u"title"_s);
    ASSERT_TRUE(test::waitUntil([&] { return test::openDialog(*root, u"auth_gate"_s); }));
    // Closed without signing in: the request is sent once more and the flow ends.
    while (root->navigator()->topContent()->objectName() != u"auth_gate"_s
        && root->navigator()->depth() > 1)
        root->navigator()->pop();
    // The loop above takes off what lies over the sign-in page and stops at depth 1 at the latest;
    // this pop closes the sign-in page itself.
    root->navigator()->pop();
    // The refused request and its one repeat make two.
    ASSERT_TRUE(test::waitUntil([&] { return updates().size() == 2; }));
    ASSERT_TRUE(test::waitUntil([&] { return root->navigator()->depth() == 1; }));
    EXPECT_FALSE(test::hasLoader(*root));
}

} // namespace
} // namespace plenwick
