#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <utility>

namespace plenwick {

// Where the failure of a task that nothing awaits goes, given the failure's text: the error
// dialog of a page, or the log. An empty text follows a dialog that was shown already.
using DetachedFailure = std::function<QCoro::Task<void>(QString text)>;

// Lets `task` run on with no caller that awaits it. A task nobody awaits drops what it throws,
// so this awaits it in a coroutine of its own and hands a failure to onFailure; with none, or
// when onFailure fails too, the failure is logged. Nothing is thrown to the caller.
void startDetached(QCoro::Task<void> task, DetachedFailure onFailure = {});

namespace detail {

template <typename T> QCoro::Task<void> withoutResult(QCoro::Task<T> task)
{
    co_await std::move(task);
}

} // namespace detail

// The same for a task whose result nobody reads.
template <typename T> void startDetached(QCoro::Task<T> task, DetachedFailure onFailure = {})
{
    startDetached(detail::withoutResult(std::move(task)), std::move(onFailure));
}

// Logs a failure under `what` (a few words naming the work): for work whose failure the user
// need not see, since nothing on the screen depends on it.
DetachedFailure logFailure(QString what);

} // namespace plenwick
