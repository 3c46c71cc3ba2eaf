// Work started on a page that nothing awaits: its failure reaches the page's error dialog,
// or the log once the page has gone.
#include "support/output_recorder.h"
#include "ui/kit/navigator.h"
#include "ui/kit/navigator_page_context.h"
#include "ui/kit/push_widget.h"
#include "ui/ui_test_support.h"

#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QLabel>
#include <chrono>
#include <gtest/gtest.h>
#include <ostream>
#include <stdexcept>

namespace plenwick {
namespace detached_failure_test {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::find;
using test::settle;

QCoro::Task<void> failLater(QString text)
{
    co_await QCoro::sleepFor(5ms);
    throw std::runtime_error(text.toStdString());
}

// Processes events until `done` holds or `limit` ms have gone.
bool waitFor(const std::function<bool()> &done, int limit)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limit) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        settle();
    }
    return done();
}

struct FailureCase {
    const char *name;
    QString text; // what the work throws
    bool pageGone; // the page is closed before the work fails
    QString shown; // the error dialog's message; empty: no dialog
    QString logged; // a text the log holds; empty: nothing about it is logged
};

void PrintTo(const FailureCase &c, std::ostream *os)
{
    *os << c.name;
}

class DetachedFailureOnPage : public testing::TestWithParam<FailureCase> {};

TEST_P(DetachedFailureOnPage, ReachesTheUserOrTheLog)
{
    const FailureCase &c = GetParam();
    OutputRecorder output;
    auto navigator = test::makeNavigator();
    auto *page = new QWidget;
    navigator->push(page);
    settle();
    ASSERT_EQ(navigator->topContent(), page);
    startDetached(failLater(c.text), showFailureOn(page));
    if (c.pageGone) {
        closeRoute(page);
        settle();
    }
    QWidget *dialog = nullptr;
    const bool appeared = waitFor(
        [&] { return (dialog = find(navigator.get(), u"error_dialog"_s)) != nullptr; }, 300);
    EXPECT_EQ(appeared, !c.shown.isEmpty());
    if (appeared) {
        EXPECT_EQ(find<QLabel>(dialog, u"error_message"_s)->text(), c.shown);
        test::press(dialog, u"Done"_s);
        EXPECT_FALSE(find(navigator.get(), u"error_dialog"_s));
    }
    const QStringList about = output.containing({ u"failed"_s });
    if (c.logged.isEmpty()) {
        EXPECT_TRUE(about.isEmpty()) << about.join(u'|').toStdString();
    } else {
        EXPECT_FALSE(output.containing({ c.logged }).isEmpty())
            << output.messages().join(u'|').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(StartDetached, DetachedFailureOnPage,
    testing::Values(FailureCase { "shownOverThePage", u"the file is locked"_s, false,
                        u"the file is locked"_s, {} },
        // An empty text follows a dialog that was shown already.
        FailureCase { "emptyTextShowsNothingMore", QString(), false, {}, {} },
        FailureCase { "loggedOnceThePageHasGone", u"the file is locked"_s, true, {},
            u"failed: the file is locked"_s }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace detached_failure_test
} // namespace plenwick
