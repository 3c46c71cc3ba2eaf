/*
 * Runs coroutines that nothing awaits through startDetached and checks where a failure ends up:
 * with the given handler, in the log, or in both. A shared Record carries what the work and the
 * handler did back to the test, which turns the event loop until the flags it needs are set. One
 * parameterised test covers a table of work endings and handler behaviours; a separate test covers
 * a task that has a result.
 */
#include "pipeline/contracts/detached_task.h"
#include "support/output_recorder.h"

#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <stdexcept>

namespace plenwick {
namespace detached_task_test {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// How the work nothing awaits ends.
enum class Ending { succeeds, succeedsLater, throwsAtOnce, throwsLater, throwsNonException };
// What the handler of its failure does.
enum class Handler { none, records, recordsLater, throws, log };

// Held by shared_ptr in the test and in the coroutine frames, so a coroutine that outlives a
// failed assertion still writes to live memory.
struct Record {
    QStringList handled;
    bool workEnded = false;
    bool handlerEnded = false;
};

// Takes the record by value because the coroutine frame must own it across the suspension. A QCoro
// task starts running when called, so without the sleep the body is over, thrown or not, before
// startDetached gets the task.
QCoro::Task<void> work(Ending ending, std::shared_ptr<Record> record)
{
    if (ending == Ending::succeedsLater || ending == Ending::throwsLater)
        co_await QCoro::sleepFor(5ms);
    // Set before the throw, so the flag is true for failing endings too. It says that the body got
    // this far, not that a handler has seen the failure.
    record->workEnded = true;
    switch (ending) {
    case Ending::throwsAtOnce:
    case Ending::throwsLater:
        throw std::runtime_error("the disk is full");
    case Ending::throwsNonException:
        throw 42;
    case Ending::succeeds:
    case Ending::succeedsLater:
        break;
    }
}

QCoro::Task<void> handle(Handler handler, std::shared_ptr<Record> record, QString text)
{
    if (handler == Handler::recordsLater)
        co_await QCoro::sleepFor(5ms);
    record->handled.append(text);
    // Must come before the throw below, or the wait for a handler that fails would run into its
    // time limit.
    record->handlerEnded = true;
    if (handler == Handler::throws)
        throw std::runtime_error("no dialog could open");
}

DetachedFailure handlerOf(Handler handler, const std::shared_ptr<Record> &record)
{
    if (handler == Handler::none)
        return {};
    if (handler == Handler::log)
        return logFailure(u"saving the theme"_s);
    // The captures are copied into the parameters of the coroutine, which therefore doesn't depend
    // on this lambda once it is suspended.
    return [handler, record](QString text) { return handle(handler, record, std::move(text)); };
}

// Turns the event loop, which the sleeping coroutines need in order to resume, until the condition
// holds or five seconds pass. The condition is asked once more at the end, so a timeout returns
// false.
bool waitFor(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

struct DetachedCase {
    const char *name;
    Ending ending;
    Handler handler;
    QStringList handled; // the texts the handler was given
    QStringList logged; // texts the log holds, each in some message
};

void PrintTo(const DetachedCase &c, std::ostream *os)
{
    *os << c.name;
}

class DetachedFailures : public testing::TestWithParam<DetachedCase> {};

TEST_P(DetachedFailures, ReachTheHandlerOrTheLog)
{
    const DetachedCase &c = GetParam();
    // Has to exist before the work starts, since work that throws at once can fail while
    // startDetached is still running.
    OutputRecorder output;
    auto record = std::make_shared<Record>();
    startDetached(work(c.ending, record), handlerOf(c.handler, record));
    ASSERT_TRUE(waitFor([&] { return record->workEnded; }));
    // An empty list means no text should reach the record, so waiting for handlerEnded would only
    // time out.
    const bool handled = !c.handled.isEmpty();
    if (handled) {
        ASSERT_TRUE(waitFor([&] { return record->handlerEnded; }));
    }
    // Long enough for a handler that was never meant to run to show up.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(record->handled, c.handled);
    for (const QString &text : c.logged) {
        EXPECT_FALSE(output.containing({ text }).isEmpty())
            << text.toStdString() << " not in: " << output.messages().join(u'|').toStdString();
    }
    // Every expected log text in the table contains "failed", so a case that expects no log checks
    // that this word is absent.
    if (c.logged.isEmpty()) {
        EXPECT_TRUE(output.containing({ u"failed"_s }).isEmpty())
            << output.messages().join(u'|').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(StartDetached, DetachedFailures,
    testing::Values(DetachedCase { "successIsQuiet", Ending::succeeds, Handler::records, {}, {} },
        DetachedCase { "laterSuccessIsQuiet", Ending::succeedsLater, Handler::records, {}, {} },
        DetachedCase { "atOnceReachesTheHandler", Ending::throwsAtOnce, Handler::records,
            { u"the disk is full"_s }, {} },
        DetachedCase { "laterReachesTheHandler", Ending::throwsLater, Handler::records,
            { u"the disk is full"_s }, {} },
        DetachedCase { "aHandlerThatWaitsIsAwaited", Ending::throwsLater, Handler::recordsLater,
            { u"the disk is full"_s }, {} },
        DetachedCase { "anythingThrownHasAText", Ending::throwsNonException, Handler::records,
            { u"an unknown failure"_s }, {} },
        DetachedCase { "noHandlerLogs", Ending::throwsLater, Handler::none, {},
            { u"failed: the disk is full"_s } },
        DetachedCase { "aFailingHandlerLogsBoth", Ending::throwsAtOnce, Handler::throws,
            { u"the disk is full"_s },
            { u"failed: the disk is full"_s, u"failed: no dialog could open"_s } },
        DetachedCase { "logFailureNamesTheWork", Ending::throwsLater, Handler::log, {},
            { u"saving the theme failed: the disk is full"_s } }),
    [](const auto &info) { return std::string(info.param.name); });

QCoro::Task<int> countedWork(std::shared_ptr<Record> record)
{
    // The suspension makes the failure arrive after startDetached has returned.
    co_await QCoro::sleepFor(5ms);
    record->workEnded = true;
    throw std::runtime_error("no count");
    co_return 1;
}

TEST(StartDetached, ATaskWithAResultIsAwaitedAsWell)
{
    auto record = std::make_shared<Record>();
    startDetached(countedWork(record), handlerOf(Handler::records, record));
    // Waits on the handler instead of the work, because workEnded is already true before the
    // exception is thrown.
    ASSERT_TRUE(waitFor([&] { return record->handlerEnded; }));
    EXPECT_EQ(record->handled, QStringList { u"no count"_s });
}

} // namespace detached_task_test
} // namespace plenwick
