/*
 * Drives the pipeline editor against an HTTP server on the local machine and checks which
 * documents it sends, and when. A reorder and an added stage are made in quick succession while
 * the server delays its replies; the recorded requests and the in-memory pipeline are then
 * compared. The server answers with an empty object, so what was stored is judged from the request
 * bodies alone.
 */
#include "pipeline/stages/filter_config.h"
#include "support/loopback_http_server.h"
#include "support/run_task.h"
#include "ui/editor/pipeline_edit.h"
#include "ui/editor/pipeline_stages.h"
#include "ui/kit/reorderable_list.h"
#include "ui/run/run_flow_support.h"
#include "ui/ui_test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTabBar>
#include <gtest/gtest.h>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::find;
using test::settle;

// Gives the stage names in document order. Malformed JSON or a missing "stages" array gives an
// empty list rather than a failure here, so the caller's comparison reports it.
QStringList storedStageNames(const QByteArray &body)
{
    const QJsonObject document = QJsonDocument::fromJson(body).object();
    QStringList names;
    for (const QJsonValue &stage : document.value(u"stages"_s).toArray())
        names.append(stage.toObject().value(u"name"_s).toString());
    return names;
}

// A reorder and a stage added below, both stored without a loader, while the service holds
// each reply back: one update is in flight at a time, and the document stored last has both.
TEST(StagesOverLoopback, AReorderAndAStageAddedBelowReachTheServiceInOrder)
{
    // Created before the shell, which needs its address, and so destroyed after it.
    LoopbackHttpServer server;
    test::Shell shell({}, {}, server.baseAddress());
    runTask(shell.servicePack->setToken(u"token"_s));

    PipelineDetail seeded = test::runnablePipeline(u"Tracks"_s);
    for (const QString &name : { u"first"_s, u"second"_s, u"third"_s }) {
        PipelineStage stage;
        stage.name = name;
        stage.type = StageType::filter;
        stage.config = std::make_shared<FilterConfig>();
        seeded.stages.push_back(stage);
    }
    const QByteArray path = "/v1/pipelines/" + seeded.id.toUtf8();
    // Serves twice: as the delay of each reply and as the least time allowed between the two
    // requests.
    const std::chrono::milliseconds hold(150);
    server.setReply(path, { .status = 200, .body = "{}", .delay = hold });

    // The editor shares this object, which is how the test can read the in-memory order at the
    // end.
    auto detail = std::make_shared<PipelineDetail>(seeded);
    auto navigator = test::makeNavigator({ 1200, 800 });
    auto *edit = new PipelineEdit({
        .detail = detail,
        .servicePack = shell.servicePack.get(),
        .wide = true,
        .refresh = [] {},
    });
    navigator->push(edit);
    settle();
    find<QTabBar>(edit, u"tab_bar"_s)->setCurrentIndex(1);
    settle();
    auto *tab = find<PipelineStages>(edit, u"stages_tab"_s);
    ASSERT_TRUE(tab);

    // The target is a gap counted before the card is taken out: gap 2 lies between "second" and
    // "third", so "first" ends at index 1.
    Q_EMIT tab->list()->reordered(0, 2);
    settle();
    ASSERT_TRUE(test::waitUntil([&] { return server.requests().size() == 1; }));
    EXPECT_EQ(navigator->depth(), 2) << "no loader while the reorder is stored";

    // Card 0 is "second" by now, although the reply to the reorder may still be held back. The new
    // stage must therefore land between "second" and "first".
    find<QPushButton>(find(tab, u"stage_card_0"_s), u"add_stage_below"_s)->click();
    settle();
    test::pressKey(navigator.get(), u"select_stage_type"_s);
    test::pressKey(navigator.get(), u"stage_type_filter"_s);
    test::pressKey(navigator.get(), u"save_button"_s);
    EXPECT_FALSE(find(navigator.get(), u"loader_dialog"_s));

    // The page may close only after its own update was sent, so the request count is checked next
    // without another wait.
    ASSERT_TRUE(test::waitUntil([&] { return !find(navigator.get(), u"stage_config"_s); }));
    ASSERT_EQ(server.requests().size(), 2u);
    // The second document left only once the first reply, held back, had come.
    EXPECT_GE(server.requests()[1].receivedAt - server.requests()[0].receivedAt, hold);
    // The first document must not contain the new stage, which was added after it had left.
    EXPECT_EQ(storedStageNames(server.requests()[0].body),
        (QStringList { u"second"_s, u"first"_s, u"third"_s }));
    const QStringList both { u"second"_s, u"Filter"_s, u"first"_s, u"third"_s };
    EXPECT_EQ(storedStageNames(server.requests()[1].body), both);
    QStringList inMemory;
    for (const PipelineStage &stage : detail->stages)
        inMemory.append(stage.name);
    EXPECT_EQ(inMemory, both);
}

} // namespace
} // namespace plenwick
