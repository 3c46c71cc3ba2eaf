#pragma once

#include "pipeline/services/display_wake_lock.h"

#include <QDBusConnection>
#include <memory>
#include <optional>

namespace plenwick {

// The desktop session's display wake lock on Linux, over the session bus:
// org.freedesktop.ScreenSaver.Inhibit("Plenwick", reason) at /org/freedesktop/ScreenSaver,
// ended by UnInhibit(cookie); where no screen saver owns that name, the desktop portal's
// org.freedesktop.portal.Inhibit.Inhibit("", 8 (idle), {reason}), ended by Close on the
// request it returns. Holds are counted: the first acquire asks, the last release lets go.
// Every call is asynchronous; a release that comes before the reply is sent once the reply
// is in. Without a bus or either service nothing is kept awake, and one line says so on
// stderr.
class DesktopWakeLock : public DisplayWakeLock {
public:
    // On the session bus, when the session has one.
    DesktopWakeLock();
    // On `bus` (tests: a private bus); none means no bus.
    explicit DesktopWakeLock(std::optional<QDBusConnection> bus);
    // A hold still in place is let go.
    ~DesktopWakeLock() override;

    void acquire(const QString &reason) override;
    void release() override;

    // An Inhibit call awaits its reply.
    bool waitingForReply() const;
    // The desktop keeps the display awake for this lock (a cookie or a portal request).
    bool holding() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace plenwick
