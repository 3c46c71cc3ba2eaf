#pragma once

// What the benchmarks of screens share: the longest event-loop gap while a step runs, the
// services a page needs (in memory), and the benchmark main under a widget application.

#include "bench_support.h"
#include "pipeline/services/api_client.h"
#include "pipeline/services/global_account_service.h"
#include "pipeline/services/http_analytics_service.h"
#include "pipeline/services/local_pipeline_service.h"
#include "pipeline/services/memory_preference_store.h"
#include "pipeline/services/service_pack.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>

namespace plenwick::bench {

// Marks every turn of the event loop with a repeating zero-delay timer, from construction to
// stop(), and keeps the longest time between two turns.
class EventLoopGaps {
public:
    EventLoopGaps()
    {
        m_ticker.setInterval(0);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_largest = std::max(m_largest, now - m_last);
            m_last = now;
            ++m_turns;
        });
        m_clock.start();
        m_ticker.start();
    }

    int turns() const { return m_turns; }

    // Stops marking; the longest gap in milliseconds, the one still open counted.
    double stop()
    {
        m_ticker.stop();
        m_largest = std::max(m_largest, m_clock.nsecsElapsed() - m_last);
        return double(m_largest) / 1e6;
    }

private:
    QElapsedTimer m_clock;
    QTimer m_ticker;
    qint64 m_last = 0;
    qint64 m_largest = 0;
    int m_turns = 0;
};

// Runs `step`, then turns the event loop until `done` holds; the longest gap between two
// turns of the loop in milliseconds.
inline double largestGap(const std::function<void()> &step, const std::function<bool()> &done)
{
    EventLoopGaps gaps;
    step();
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return gaps.stop();
}

// Runs `step`, then lets the loop handle what it posted (layouts, paints) for `turns` turns;
// the longest gap in milliseconds.
inline double largestGapOver(const std::function<void()> &step, int turns)
{
    EventLoopGaps gaps;
    step();
    while (gaps.turns() < turns)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return gaps.stop();
}

// Handles what is posted, deletions included, for a few turns (outside every measure).
inline void settleEvents()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// The services a page needs, in memory.
struct BenchServices {
    std::shared_ptr<MemoryPreferenceStore> prefs = std::make_shared<MemoryPreferenceStore>();
    std::shared_ptr<ApiClient> apiClient
        = std::make_shared<ApiClient>(QStringLiteral("https://api.example.invalid"));
    std::unique_ptr<ServicePack> pack
        = std::make_unique<ServicePack>(std::make_shared<LocalPipelineService>(prefs), nullptr,
            std::make_shared<GlobalAccountService>(*apiClient), prefs, apiClient, nullptr, nullptr,
            std::make_shared<HttpAnalyticsService>());
};

// Runs the registered benchmarks under a widget application, off screen unless a platform
// is named; `prepare` runs once before the first, outside every timing.
inline int runWidgetBenchmarks(int argc, char **argv, const std::function<void()> &prepare = {})
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return runBenchmarks<QApplication>(argc, argv, prepare);
}

} // namespace plenwick::bench
