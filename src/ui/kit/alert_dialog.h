#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariant>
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

} // namespace plenwick
