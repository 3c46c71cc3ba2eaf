#pragma once

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <chrono>

namespace plenwick {

// Lets a long row loop give the event loop a turn about every 16 ms, so the window stays
// live, without paying for a suspension on every row:
//
//     YieldClock clock;
//     for (TableRow &row : ctx.rows) {
//         ...
//         if (clock.due())
//             co_await clock.yield();
//     }
class YieldClock {
public:
    static constexpr std::chrono::milliseconds defaultInterval{16};

    explicit YieldClock(std::chrono::milliseconds interval = defaultInterval)
        : m_interval(interval.count())
    {
        m_timer.start();
    }

    // True once the interval has passed since the clock started or last yielded; cheap
    // enough to ask on every row.
    bool due() const { return m_timer.elapsed() >= m_interval; }

    // Runs pending events (a zero-length timer) and restarts the clock.
    QCoro::Task<void> yield();

private:
    qint64 m_interval;
    QElapsedTimer m_timer;
};

} // namespace plenwick
