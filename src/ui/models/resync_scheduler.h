#pragma once

#include <QObject>
#include <functional>

namespace plenwick {

// Folds any number of "something changed" marks into one re-sync on the next turn of the
// event loop: a stage that reports on every row must not redraw a dialog per row.
class ResyncScheduler : public QObject {
    Q_OBJECT
public:
    explicit ResyncScheduler(std::function<void()> resync, QObject *parent = nullptr);

    void markDirty();
    bool dirty() const { return m_dirty; }
    int resyncCount() const { return m_resyncs; }

private:
    std::function<void()> m_resync;
    bool m_dirty = false;
    int m_resyncs = 0;
};

} // namespace plenwick
