#pragma once

#include <atomic>

namespace plenwick {

// How far a long step on a worker has come, for the window to show: a fraction from 0 to 1
// that the worker sets as it goes and the window's thread reads when it likes; negative while
// nothing can be told (the step has not started, or cannot count its way).
class LoadProgress {
public:
    void set(double fraction) { m_fraction.store(fraction, std::memory_order_relaxed); }
    double fraction() const { return m_fraction.load(std::memory_order_relaxed); }
    // Back to unknown.
    void clear() { set(-1); }

private:
    std::atomic<double> m_fraction { -1 };
};

} // namespace plenwick
