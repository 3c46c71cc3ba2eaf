#include "ui/kit/navigator.h"

#include "ui/kit/enter_saves.h"
#include "ui/kit/route.h"

#include <QApplication>
#include <QResizeEvent>
#include <algorithm>
#include <utility>

namespace plenwick {

Navigator::Navigator(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("navigator"));
    installEnterPressesButtons();
    // A focused control that is deleted leaves the keyboard with no widget at all; it goes
    // back into the top route once the deletion is done. A window that lost the keyboard to
    // another one keeps it that way.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now)
            return;
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (QApplication::focusWidget() || QApplication::activeWindow() != window()
                    || m_routes.empty() || !m_routes.back())
                    return;
                m_routes.back()->keepFocusAfter(nullptr);
            },
            Qt::QueuedConnection);
    });
}

Navigator::~Navigator()
{
    // Whoever still waits on a route learns that it closed; its code runs on later from the
    // event loop and finds its page gone.
    const auto routes = std::exchange(m_routes, {});
    for (const auto &route : routes) {
        if (!route)
            continue;
        route->result().complete(QVariant());
        delete route.data();
    }
}

Navigator *Navigator::of(const QWidget *widget)
{
    for (auto *at = const_cast<QWidget *>(widget); at; at = at->parentWidget()) {
        if (auto *navigator = qobject_cast<Navigator *>(at))
            return navigator;
    }
    return nullptr;
}

QCoro::Task<QVariant> Navigator::push(QWidget *content, RouteOptions options)
{
    if (!content)
        co_return QVariant();
    auto *route = new Route(this, content, std::move(options));
    const RouteResult result = route->result();
    const bool above = !m_routes.empty();
    if (above) {
        if (QWidget *focused = window()->focusWidget(); focused && isAncestorOf(focused))
            route->setReturnFocus(focused);
    }
    m_routes.emplace_back(route);
    route->setGeometry(rect());
    route->show();
    route->layoutSurface();
    restack();
    // A field the content chose to focus gets the keyboard; else a form, dialog or page over
    // the home page starts in its first field. The home page starts on the route, for Escape.
    if (QWidget *chosen = content->focusWidget())
        chosen->setFocus(Qt::OtherFocusReason);
    else if (above)
        route->focusFirstControl();
    else
        route->setFocus(Qt::OtherFocusReason);
    Q_EMIT routesChanged();
    co_return co_await result;
}

void Navigator::pop(const QVariant &result)
{
    if (!m_routes.empty())
        closeRoute(m_routes.back(), result);
}

void Navigator::popUntil(const QString &name)
{
    auto found = m_routes.end();
    if (!name.isEmpty()) {
        // The topmost route of that name.
        for (auto at = m_routes.begin(); at != m_routes.end(); ++at) {
            if (*at && (*at)->options().name == name)
                found = at;
        }
    }
    const size_t keep = found == m_routes.end() ? 1 : size_t(found - m_routes.begin()) + 1;
    while (m_routes.size() > keep)
        closeRoute(m_routes.back(), QVariant());
}

void Navigator::popUntilFirst()
{
    popUntil(QString());
}

bool Navigator::closeRouteOf(const QWidget *widget, const QVariant &result)
{
    Route *route = routeOf(widget);
    if (!route)
        return false;
    closeRoute(route, result);
    return true;
}

QWidget *Navigator::topContent() const
{
    return m_routes.empty() ? nullptr : m_routes.back()->content();
}

QWidget *Navigator::contentAt(int index) const
{
    return m_routes.at(size_t(index))->content();
}

RouteKind Navigator::kindAt(int index) const
{
    return m_routes.at(size_t(index))->options().kind;
}

QString Navigator::nameAt(int index) const
{
    return m_routes.at(size_t(index))->options().name;
}

bool Navigator::hasRoute(const QString &name) const
{
    return std::any_of(m_routes.begin(), m_routes.end(),
        [&](const auto &route) { return route->options().name == name; });
}

void Navigator::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (const auto &route : m_routes)
        route->setGeometry(rect());
}

Route *Navigator::routeOf(const QWidget *widget) const
{
    for (auto *at = const_cast<QWidget *>(widget); at && at != this; at = at->parentWidget()) {
        if (auto *route = qobject_cast<Route *>(at); route && route->parentWidget() == this)
            return route;
    }
    return nullptr;
}

void Navigator::closeRoute(Route *route, const QVariant &result)
{
    const auto at = std::find(m_routes.begin(), m_routes.end(), route);
    if (at == m_routes.end())
        return;
    const bool wasTop = at + 1 == m_routes.end();
    m_routes.erase(at);
    route->hide();
    // Later: the close may come from a button inside the route.
    route->deleteLater();
    route->result().complete(result);
    restack();
    if (!m_routes.empty()) {
        // The keyboard goes back where it was before the closed route covered it; a route
        // closed under the top one leaves the top one's field as it is.
        Route *top = m_routes.back();
        QWidget *back = wasTop ? route->returnFocus() : top->focusWidget();
        if (back && top->isAncestorOf(back) && back->isVisible() && back->isEnabled())
            back->setFocus(Qt::OtherFocusReason);
        else
            top->setFocus(Qt::OtherFocusReason);
    }
    Q_EMIT routesChanged();
}

void Navigator::restack()
{
    // Routes below the topmost page are covered by it and stay hidden.
    bool covered = false;
    for (auto at = m_routes.rbegin(); at != m_routes.rend(); ++at) {
        (*at)->setVisible(!covered);
        if ((*at)->options().kind == RouteKind::page)
            covered = true;
    }
    for (const auto &route : m_routes)
        route->raise();
}

} // namespace plenwick
