#pragma once

#include "ui/kit/route_result.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <optional>
#include <utility>
#include <vector>

namespace plenwick {

class Route;

// How a route is drawn inside the navigator.
enum class RouteKind {
    page, // fills the navigator
    dialog, // scrim and a centred card
    bottomSheet, // scrim and a panel at the bottom
};

struct RouteOptions {
    RouteKind kind = RouteKind::page;
    QString name;
    // Dialogs and sheets: tapping the scrim, Escape or dragging a sheet down closes them.
    bool dismissible = true;
    // Dialogs: draw the content on a card (false: on the scrim itself).
    bool card = true;
    // Sheets only.
    bool showDragHandle = false;
    bool fullHeight = false; // may grow to the navigator's height (else 9/16 of it)
    bool expand = false; // the panel takes its greatest height, not the content's
    int maxHeight = -1; // upper bound of the panel height, -1: none
    int fixedHeight = -1; // exact panel height, -1: from the content
};

// The stack of routes of the one main window: pages, dialogs and bottom sheets, all drawn
// inside this widget so their z-order is the stack order. Nothing here runs a nested event
// loop; whoever pushes a route co_awaits the value it is closed with.
class Navigator : public QWidget {
    Q_OBJECT
public:
    explicit Navigator(QWidget *parent = nullptr);
    ~Navigator() override;

    // The navigator that holds widget (the widget itself when it is one), or nullptr.
    static Navigator *of(const QWidget *widget);

    // Takes ownership of content. Completes with the value the route is closed with (an
    // invalid QVariant for a plain close, a tap outside, or the navigator going away).
    QCoro::Task<QVariant> push(QWidget *content, RouteOptions options = {});
    // push for a route that answers a T: nothing when it closes without one.
    template <class T>
    QCoro::Task<std::optional<T>> pushFor(QWidget *content, RouteOptions options = {})
    {
        co_return answerAs<T>(co_await push(content, std::move(options)));
    }
    // Closes the top route.
    void pop(const QVariant &result = {});
    // Closes every route above the topmost route called name; without such a route (or
    // with an empty name) every route above the first one.
    void popUntil(const QString &name);
    void popUntilFirst();
    // Closes the route whose content is or holds widget, wherever it stands in the stack.
    // False when no route holds it.
    bool closeRouteOf(const QWidget *widget, const QVariant &result = {});

    int depth() const { return int(m_routes.size()); }
    QWidget *topContent() const;
    QWidget *contentAt(int index) const;
    RouteKind kindAt(int index) const;
    QString nameAt(int index) const;
    bool hasRoute(const QString &name) const;

Q_SIGNALS:
    void routesChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class Route;
    Route *routeOf(const QWidget *widget) const;
    void closeRoute(Route *route, const QVariant &result);
    void restack();

    std::vector<QPointer<Route>> m_routes;
};

} // namespace plenwick
