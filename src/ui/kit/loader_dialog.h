#pragma once

#include "pipeline/contracts/load_progress.h"

#include <QPointer>
#include <memory>

class QWidget;

namespace plenwick {

class Navigator;

// Closes the one loader it came from, wherever that loader stands in the stack; a second
// call, or a call after the navigator went away, does nothing.
class LoaderCloser {
public:
    LoaderCloser() = default;
    LoaderCloser(Navigator *navigator, QWidget *loader);

    void operator()();
    bool isOpen() const;
    // The loader's circle shows how far `progress` has come, read about every frame while it
    // is open, and spins while that is unknown.
    void follow(std::shared_ptr<const LoadProgress> progress);

private:
    QPointer<Navigator> m_navigator;
    QPointer<QWidget> m_loader;
};

// Blocks the screen with a spinner that the user cannot dismiss, without waiting. On a
// context that is gone (or not inside a navigator) it shows nothing.
LoaderCloser showLoaderDialog(QWidget *context);

// Opens a loader for its lifetime, so every path out of a block (a return, a throw, a
// co_await that fails) closes it.
class LoaderGuard {
public:
    explicit LoaderGuard(QWidget *context) : m_close(showLoaderDialog(context)) {}
    ~LoaderGuard() { m_close(); }
    LoaderGuard(const LoaderGuard &) = delete;
    LoaderGuard &operator=(const LoaderGuard &) = delete;

    // Closes early, before something else is opened.
    void close() { m_close(); }
    void follow(std::shared_ptr<const LoadProgress> progress)
    {
        m_close.follow(std::move(progress));
    }

private:
    LoaderCloser m_close;
};

} // namespace plenwick
