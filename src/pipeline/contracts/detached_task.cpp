#include "pipeline/contracts/detached_task.h"

#include <QDebug>
#include <exception>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

QString textOf(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return u"an unknown failure"_s;
    }
}

void logDetached(const QString &what, const QString &text)
{
    qWarning("%s failed: %s", qUtf8Printable(what), qUtf8Printable(text));
}

QCoro::Task<void> logged(QString what, QString text)
{
    logDetached(what, text);
    co_return;
}

QCoro::Task<void> awaitDetached(QCoro::Task<void> task, DetachedFailure onFailure)
{
    std::exception_ptr failure;
    try {
        co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    const QString text = textOf(failure);
    if (!onFailure) {
        logDetached(u"work nothing awaited"_s, text);
        co_return;
    }
    std::exception_ptr handling;
    try {
        co_await onFailure(text);
    } catch (...) {
        handling = std::current_exception();
    }
    // The failure could not be shown: the log is the last place it can go.
    if (handling) {
        logDetached(u"work nothing awaited"_s, text);
        logDetached(u"showing that failure"_s, textOf(handling));
    }
}

} // namespace

void startDetached(QCoro::Task<void> task, DetachedFailure onFailure)
{
    // The one task left unawaited on purpose: it throws nothing, and its frame lives until
    // the awaited task and the handler have ended.
    static_cast<void>(awaitDetached(std::move(task), std::move(onFailure)));
}

DetachedFailure logFailure(QString what)
{
    return [what](QString text) { return logged(what, std::move(text)); };
}

} // namespace plenwick
