#pragma once

#include "pipeline/model/share.h"
#include "support/fake_identity_service.h"
#include "support/fake_service.h"
#include "ui/shell/reachability.h"
#include "ui/shell/shell_fixture.h"

#include <QSize>
#include <functional>
#include <memory>

namespace plenwick {

class DemoList;
class ListTile;
class Navigator;
class PipelineShare;

namespace test {

// A reachability check that answers what the test says.
class FixedReachability : public Reachability {
public:
    explicit FixedReachability(bool online) : m_online(online) {}
    bool online() const override { return m_online; }

private:
    bool m_online;
};

// Sets the check for one test and restores the platform's after it.
struct ScopedReachability {
    explicit ScopedReachability(bool online);
    ~ScopedReachability();
};

// Serves sample `index` under its share uid, its share settings changed by `change`.
void serveSample(FakeService &service, int index, const std::function<void(Share &)> &change = {});

// A signed-out program at `size` over the loopback services, with the sample list open.
struct DemoWorld {
    explicit DemoWorld(bool online, QSize size = { 420, 800 });
    ~DemoWorld();

    DemoList *list() const;
    Navigator *navigator() const;
    PipelineShare *sharePage() const;
    ListTile *tile(int index) const;
    // Taps sample `index` and waits until its page shows the pipeline; false when it does not.
    bool openSample(int index);

    ScopedReachability reach;
    FakeService service;
    FakeIdentityService identity;
    Shell shell { {}, {}, service.baseAddress(), identity.baseAddress() };
    std::unique_ptr<Plenwick> root;
    int done = 0;
};

} // namespace test
} // namespace plenwick
