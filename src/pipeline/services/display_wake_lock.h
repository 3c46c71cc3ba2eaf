#pragma once

#include <QString>

namespace plenwick {

// Keeps the display from sleeping while something the user watches is under way (a run).
// Holds are counted: each `acquire` is matched by one `release`. The platform's lock talks to
// the desktop session; tests record the calls. Neither call blocks or throws.
class DisplayWakeLock {
public:
    virtual ~DisplayWakeLock();

    virtual void acquire(const QString &reason) = 0;
    virtual void release() = 0;
};

// For a bundle without a platform lock: keeps nothing awake.
class NoDisplayWakeLock : public DisplayWakeLock {
public:
    void acquire(const QString &) override {}
    void release() override {}
};

// Holds the lock for its lifetime.
class WakeLockHold {
public:
    WakeLockHold(DisplayWakeLock &lock, const QString &reason) : m_lock(lock)
    {
        m_lock.acquire(reason);
    }
    ~WakeLockHold() { m_lock.release(); }
    WakeLockHold(const WakeLockHold &) = delete;
    WakeLockHold &operator=(const WakeLockHold &) = delete;

private:
    DisplayWakeLock &m_lock;
};

} // namespace plenwick
