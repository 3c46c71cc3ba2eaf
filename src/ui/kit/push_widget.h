#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariant>

class QWidget;

namespace plenwick {

// Opens view over context's navigator as a dialog (tapping outside closes it) or as a full
// page, named routeName, and completes with the value the route is closed with. Without a
// navigator it completes at once and discards view.
QCoro::Task<QVariant> pushWidget(
    QWidget *context, bool asDialog, QWidget *view, QString routeName = {});

// Closes the route that holds widget with result (Cancel, Save, Done of a page).
void closeRoute(QWidget *widget, const QVariant &result = {});

} // namespace plenwick
