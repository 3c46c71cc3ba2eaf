/*
 * Shows a spinner as a dialog route and returns a LoaderCloser that can remove it. The closer
 * holds only weak pointers to navigator and loader, so either may go first.
 */
#include "ui/kit/loader_dialog.h"

#include "pipeline/contracts/detached_task.h"
#include "ui/kit/circular_progress.h"
#include "ui/kit/navigator.h"

#include <QTimer>
#include <QVBoxLayout>

namespace plenwick {

namespace {

// How often a followed loader reads its progress: about a frame.
constexpr int progressInterval = 16;

} // namespace

LoaderCloser::LoaderCloser(Navigator *navigator, QWidget *loader) :
    m_navigator(navigator), m_loader(loader)
{
}

void LoaderCloser::operator()()
{
    if (m_navigator && m_loader)
        m_navigator->closeRouteOf(m_loader);
    // Forgets the loader at once, so a second call does nothing even if the widget still exists.
    m_loader.clear();
}

bool LoaderCloser::isOpen() const
{
    return m_navigator && m_loader;
}

void LoaderCloser::follow(std::shared_ptr<const LoadProgress> progress)
{
    auto *circle = m_loader ? m_loader->findChild<CircularProgress *>() : nullptr;
    if (!circle || !progress)
        return;
    // The timer goes with the loader.
    auto *reading = new QTimer(circle);
    reading->setInterval(progressInterval);
    QObject::connect(reading, &QTimer::timeout, circle, [circle, progress] {
        // Passes on changes only, so an unchanged value causes no work.
        if (const double fraction = progress->fraction(); fraction != circle->value())
            circle->setValue(fraction);
    });
    reading->start();
}

LoaderCloser showLoaderDialog(QWidget *context)
{
    Navigator *navigator = context ? Navigator::of(context) : nullptr;
    if (!navigator)
        return {};
    auto *loader = new QWidget;
    loader->setObjectName(QStringLiteral("loader_dialog"));
    auto *layout = new QVBoxLayout(loader);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new CircularProgress(loader, 50), 0, Qt::AlignCenter);
    RouteOptions options;
    options.kind = RouteKind::dialog;
    options.dismissible = false;
    // Nobody awaits the loader; its closer removes it.
    startDetached(
        navigator->push(loader, options), logFailure(QStringLiteral("showing the loader")));
    return { navigator, loader };
}

} // namespace plenwick
