#pragma once

#include "ui/kit/keyed_debouncer.h"
#include "ui/kit/navigator.h"

#include <QCoro/QCoroTask>
#include <QPushButton>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

namespace plenwick::test {

// What a pushed route closed with, recorded by a coroutine that awaits it.
struct Outcome {
    bool done = false;
    QVariant value;
};
std::shared_ptr<Outcome> watch(QCoro::Task<QVariant> task);
std::shared_ptr<Outcome> watch(QCoro::Task<void> task);

// Runs queued resumes and deferred deletes until nothing is left.
void settle();

// A press and release at pos of window, delivered to whatever widget lies there, as a real
// tap would be.
void tapAt(QWidget *window, QPoint pos);
// A tap at the centre of widget, through the window's hit test.
void tap(QWidget *widget);
void dragVertically(QWidget *widget, int distance);

template <typename T = QWidget> T *find(QWidget *root, const QString &name)
{
    return root->findChild<T *>(name);
}

// Clicks the enabled button called key, then settles.
void press(QWidget *root, const QString &key);

// A navigator window with a blank home page, shown off screen.
std::unique_ptr<Navigator> makeNavigator(QSize size = { 1000, 700 });

// Saves widget as build/screenshots/<name>.png for a human look; returns the path. It also
// fails the test for every control on it without a spoken name (unnamedControls) and every
// painted widget a screen reader does not hear as it shows (unspokenTexts).
QString saveScreenshot(QWidget *widget, const QString &name);

// A clock for tests: calls fire when the time is advanced past them, in due order.
class ManualDebounceTimers : public DebounceTimers {
public:
    int start(int milliseconds, std::function<void()> fire) override;
    void cancel(int id) override;
    void advance(int milliseconds);
    int pendingCount() const { return int(m_timers.size()); }
    qint64 now() const { return m_now; }

private:
    struct Timer {
        int id;
        qint64 due;
        std::function<void()> fire;
    };
    std::vector<Timer> m_timers;
    qint64 m_now = 0;
    int m_nextId = 1;
};

// Puts a manual clock under the program's debouncer for one test and Qt's timers back after.
struct ManualDebounce {
    std::shared_ptr<ManualDebounceTimers> timers = std::make_shared<ManualDebounceTimers>();
    ManualDebounce() { KeyedDebouncer::instance().setTimers(timers); }
    ~ManualDebounce() { KeyedDebouncer::instance().setTimers({}); }
};

} // namespace plenwick::test
