#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <unordered_map>

namespace plenwick {

// Where the debouncer's delays come from: Qt's timers in the program, a hand-advanced clock
// in tests, so no test sleeps.
class DebounceTimers {
public:
    virtual ~DebounceTimers() = default;
    // Calls fire once after milliseconds; the returned id cancels it.
    virtual int start(int milliseconds, std::function<void()> fire) = 0;
    virtual void cancel(int id) = 0;
};

// Runs a call after its delay unless another call is registered under the same tag first,
// which cancels it. Each call belongs to an owner (its page): a call due after the owner is
// gone is dropped. One debouncer serves the whole program.
class KeyedDebouncer {
public:
    explicit KeyedDebouncer(std::shared_ptr<DebounceTimers> timers = {});
    ~KeyedDebouncer();

    static KeyedDebouncer &instance();

    void debounce(const QString &tag, int milliseconds, QObject *owner, std::function<void()> call);
    void cancel(const QString &tag);
    bool isPending(const QString &tag) const { return m_pending.contains(tag); }
    // Tests install their clock here; none puts Qt's timers back.
    void setTimers(std::shared_ptr<DebounceTimers> timers);

private:
    struct Pending {
        int timerId = 0;
        QPointer<QObject> owner;
        std::function<void()> call;
    };

    std::shared_ptr<DebounceTimers> m_timers;
    std::unordered_map<QString, Pending> m_pending;
};

} // namespace plenwick
