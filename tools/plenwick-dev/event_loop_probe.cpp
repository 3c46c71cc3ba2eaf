#include "event_loop_probe.h"

#include <algorithm>

namespace plenwick::dev {

EventLoopProbe::EventLoopProbe()
{
    // A coarse timer may fire up to 5% late on purpose, which would read as a gap.
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(intervalMs);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        ++m_ticks;
        note();
    });
}

void EventLoopProbe::start()
{
    m_clock.start();
    m_lastNs = 0;
    m_timer.start();
}

void EventLoopProbe::pause()
{
    m_pausedAtNs = m_clock.nsecsElapsed();
}

void EventLoopProbe::resume()
{
    m_lastNs += m_clock.nsecsElapsed() - m_pausedAtNs;
}

void EventLoopProbe::stop()
{
    m_timer.stop();
    note();
}

void EventLoopProbe::note()
{
    const qint64 now = m_clock.nsecsElapsed();
    m_largestGapNs = std::max(m_largestGapNs, now - m_lastNs);
    m_lastNs = now;
}

} // namespace plenwick::dev
