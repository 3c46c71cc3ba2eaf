#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace plenwick {

// What the engine needs of the page that started a run, a stage test or a tester: its
// dialogs and the sign-in page. The UI implements it over its navigator; tests record calls.
// The engine never sees widgets.
class PageContext {
public:
    virtual ~PageContext();

    // False once the page has gone away; dialogs are then skipped.
    virtual bool isAlive() const = 0;
    // The modal "Error" dialog: "Message:", the message, and "Done"; completes when closed.
    virtual QCoro::Task<void> showError(QString message) = 0;
    // The "Not enough token" dialog with its "Close" button; completes when closed.
    virtual QCoro::Task<void> showNotEnoughToken() = 0;
    // Pushes the sign-in page (a full page, or a dialog in the wide layout) and completes
    // when it is closed, whether or not the user signed in.
    virtual QCoro::Task<void> openSignIn() = 0;
};

} // namespace plenwick
