/*
 * Delays calls by tag, keeping at most one pending call for each. debounce cancels the tag's
 * earlier call, starts a timer through DebounceTimers and stores the call in m_pending; when the
 * timer fires, the entry is taken out and run if its owner still lives.
 */
#include "ui/kit/keyed_debouncer.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace plenwick {

namespace {

class QtDebounceTimers : public DebounceTimers {
public:
    int start(int milliseconds, std::function<void()> fire) override
    {
        const int id = m_nextId++;
        // Owned by the application, so a call still pending at exit goes with it.
        auto *timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, timer, [this, id, fire = std::move(fire)] {
            // cancel only schedules the timer's deletion, so this lambda, and fire within it,
            // outlive the call below.
            cancel(id);
            fire();
        });
        m_timers.emplace(id, timer);
        timer->start(milliseconds);
        return id;
    }

    void cancel(int id) override
    {
        const auto found = m_timers.find(id);
        if (found == m_timers.end())
            return;
        if (found->second)
            found->second->deleteLater();
        m_timers.erase(found);
    }

    ~QtDebounceTimers() override
    {
        // The application may have deleted its timers already; the QPointer is then null and
        // deleting it does nothing.
        for (auto &[id, timer] : m_timers)
            delete timer.data();
    }

private:
    std::unordered_map<int, QPointer<QTimer>> m_timers;
    int m_nextId = 1;
};

} // namespace

KeyedDebouncer::KeyedDebouncer(std::shared_ptr<DebounceTimers> timers)
{
    setTimers(std::move(timers));
}

KeyedDebouncer::~KeyedDebouncer()
{
    for (auto &[tag, pending] : m_pending)
        m_timers->cancel(pending.timerId);
}

KeyedDebouncer &KeyedDebouncer::instance()
{
    static KeyedDebouncer debouncer;
    return debouncer;
}

void KeyedDebouncer::setTimers(std::shared_ptr<DebounceTimers> timers)
{
    // Old ids mean something only to the old timers, so they are cancelled before the swap.
    for (auto &[tag, pending] : m_pending)
        m_timers->cancel(pending.timerId);
    m_pending.clear();
    m_timers = timers ? std::move(timers) : std::make_shared<QtDebounceTimers>();
}

void KeyedDebouncer::debounce(
    const QString &tag, int milliseconds, QObject *owner, std::function<void()> call)
{
    cancel(tag);
    const int id = m_timers->start(milliseconds, [this, tag] {
        const auto found = m_pending.find(tag);
        if (found == m_pending.end())
            return;
        // Taken out before it runs, so the call can register its own tag again.
        Pending pending = std::move(found->second);
        m_pending.erase(found);
        // A null owner counts as gone: its call never runs.
        if (pending.owner)
            pending.call();
    });
    m_pending[tag] = Pending { id, owner, std::move(call) };
}

void KeyedDebouncer::cancel(const QString &tag)
{
    const auto found = m_pending.find(tag);
    if (found == m_pending.end())
        return;
    m_timers->cancel(found->second.timerId);
    m_pending.erase(found);
}

} // namespace plenwick
