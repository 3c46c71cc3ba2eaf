#pragma once

#include <QCoreApplication>
#include <QPointer>
#include <QVariant>
#include <coroutine>
#include <memory>
#include <optional>

namespace plenwick {

// The value a route is closed with, awaited by whoever pushed it. The waiter is resumed from
// the event loop, never from inside the close, so a button handler that closes its own route
// has returned before the pusher's code runs on.
class RouteResult {
public:
    RouteResult() : m_state(std::make_shared<State>()) {}

    bool isDone() const { return m_state->done; }

    // Completes once; later calls are ignored.
    void complete(const QVariant &value) const
    {
        if (m_state->done)
            return;
        m_state->done = true;
        m_state->value = value;
        if (!m_state->waiter)
            return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [state = m_state] {
                auto waiter = std::exchange(state->waiter, {});
                if (waiter)
                    waiter.resume();
            },
            Qt::QueuedConnection);
    }

    auto operator co_await() const noexcept
    {
        struct Awaiter {
            std::shared_ptr<State> state;
            bool await_ready() const noexcept { return state->done; }
            void await_suspend(std::coroutine_handle<> handle) noexcept { state->waiter = handle; }
            QVariant await_resume() const { return state->value; }
        };
        return Awaiter { m_state };
    }

private:
    struct State {
        bool done = false;
        QVariant value;
        std::coroutine_handle<> waiter;
    };
    std::shared_ptr<State> m_state;
};

// A route's answer as the type its pusher expects: nothing when the route closed without a
// value (a plain close, a tap outside, the navigator going away) or with one of another type.
template <class T> std::optional<T> answerAs(const QVariant &answer)
{
    if (answer.metaType() != QMetaType::fromType<T>())
        return std::nullopt;
    return answer.value<T>();
}

} // namespace plenwick
