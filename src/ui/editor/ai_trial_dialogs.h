#pragma once

#include <QCoro/QCoroTask>

class QWidget;

namespace plenwick {

// Why an AI page's test cannot run or stopped.
enum class AiTrialError {
    signedOut, // "Please Log in"
    notEnoughToken, // "Not enough token"
};

// The modal dialog of an AI test (objectName "ai_test_error_dialog") with one "Close";
// completes when it is closed.
QCoro::Task<void> showAiTrialError(QWidget *context, AiTrialError kind);

} // namespace plenwick
