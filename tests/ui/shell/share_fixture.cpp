/*
 * Sets up the sample list for tests and provides the way from a sample's tile to its shared page.
 * Building a DemoWorld fixes the reachability, shows the root view, waits for the home list and
 * opens the sample list on top; the lookups then go by whatever page is on top.
 */
#include "ui/shell/share_fixture.h"

#include "pipeline/model/shared_pipeline.h"
#include "ui/kit/list_tile.h"
#include "ui/kit/navigator.h"
#include "ui/shell/demo_list.h"
#include "ui/shell/demo_pipelines.h"
#include "ui/shell/pipeline_share.h"
#include "ui/ui_test_support.h"

using namespace Qt::StringLiterals;

namespace plenwick::test {

ScopedReachability::ScopedReachability(bool online)
{
    setReachability(std::make_shared<FixedReachability>(online));
}

ScopedReachability::~ScopedReachability()
{
    // Ends the override, so the fixed answer does not reach later tests.
    setReachability({});
}

void serveSample(FakeService &service, int index, const std::function<void(Share &)> &change)
{
    const DemoPipeline &demo = etlDemos()[size_t(index)];
    const std::string document = demo.document().toStdString();
    SharedPipeline sample = SharedPipeline::fromJsonText(document);
    // The change is made before the share is turned into JSON, so the service hands out the
    // changed version.
    if (change)
        change(sample.share);
    const QString id
        = QString::fromStdString(nlohmann::ordered_json::parse(document)["id"].get<std::string>());
    service.addSharedPipeline(demo.shareUid, id, sample.detail.toJson(), sample.share.toJson());
}

DemoWorld::DemoWorld(bool online, QSize size) : reach(online)
{
    shell.apiClient->client().setWait(
        [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; });
    root = shell.showRoot(size);
    waitUntil([&] { return listOf(*root) && !listOf(*root)->isLoading(); });
    // As the list's own opening: a clone lists the pipelines again.
    openDemoList(root->navigator()->topContent(), size.width() > 600, *shell.servicePack, [this] {
        // Counts the calls, so a test can tell whether a clone was reported.
        ++done;
        if (PipelineList *home = listOf(*root))
            home->refresh();
    });
    settle();
}

DemoWorld::~DemoWorld() = default;

DemoList *DemoWorld::list() const
{
    // Null while another page, such as an opened sample, is on top.
    return qobject_cast<DemoList *>(navigator()->topContent());
}

Navigator *DemoWorld::navigator() const
{
    return root->navigator();
}

PipelineShare *DemoWorld::sharePage() const
{
    return qobject_cast<PipelineShare *>(navigator()->topContent());
}

ListTile *DemoWorld::tile(int index) const
{
    const auto tiles = list()->findChildren<ListTile *>(u"demo_tile"_s);
    return index < tiles.size() ? tiles[index] : nullptr;
}

bool DemoWorld::openSample(int index)
{
    ListTile *card = tile(index);
    if (!card)
        return false;
    tap(card);
    // The page appears before its pipeline is loaded, so the run button is waited for as well.
    return waitUntil([&] {
        PipelineShare *page = sharePage();
        return page && page->pipeline() && find(page, u"shared_run"_s);
    });
}

} // namespace plenwick::test
