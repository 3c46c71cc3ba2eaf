#pragma once

#include "ui/kit/route_result.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariant>
#include <optional>
#include <utility>
#include <vector>

class QWidget;

namespace plenwick {

struct AlertAction {
    QString label;
    QVariant result; // the value the dialog closes with
};

struct AlertOptions {
    QString title;
    QString text; // scrollable content
    QWidget *content = nullptr; // instead of text; the dialog takes ownership
    std::vector<AlertAction> actions;
    bool dismissible = true; // tapping outside closes, with no value
    QString objectName = QStringLiteral("alert_dialog");
};

// A modal alert: title, scrollable content and a row of text buttons, each closing the
// dialog with its result. Without a navigator around context it completes at once.
QCoro::Task<QVariant> showAlert(QWidget *context, AlertOptions options);
// showAlert for actions that answer a T: nothing when the alert closes without one.
template <class T>
QCoro::Task<std::optional<T>> showAlertFor(QWidget *context, AlertOptions options)
{
    co_return answerAs<T>(co_await showAlert(context, std::move(options)));
}

} // namespace plenwick
