#pragma once

#include "pipeline/contracts/detached_task.h"
#include "pipeline/contracts/page_context.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

namespace plenwick {

class ServicePack;

// The sign-in page to push and how: a dialog route when the layout is wide, else a page.
struct SignInRoute {
    SignInRoute(QWidget *page = nullptr, bool asDialog = false) : page(page), asDialog(asDialog) {}

    QWidget *page;
    bool asDialog;
};

// The engine's view of the page that started a run, over that page's navigator. It holds the
// page weakly: once the page has gone every dialog is skipped and completes at once.
class NavigatorPageContext : public PageContext {
public:
    // Makes the sign-in page; the application supplies it.
    using SignInFactory = std::function<SignInRoute()>;

    explicit NavigatorPageContext(QWidget *page, SignInFactory signIn = {});

    bool isAlive() const override;
    QCoro::Task<void> showError(QString message) override;
    QCoro::Task<void> showNotEnoughToken() override;
    QCoro::Task<void> openSignIn() override;

    QWidget *page() const { return m_page; }
    void setSignInFactory(SignInFactory signIn) { m_signIn = std::move(signIn); }

private:
    QPointer<QWidget> m_page;
    SignInFactory m_signIn;
};

// Makes the application's sign-in page over the asking page's bundle. The screens that hold
// it stand above every page that may need it, so start-up installs it here.
using SignInPage = std::function<SignInRoute(ServicePack &pack)>;
void installSignInPage(SignInPage page);
// The sign-in page of every page context: the installed one over pack, made at the moment of
// the refusal; none while nothing is installed.
NavigatorPageContext::SignInFactory signInFactory(ServicePack &pack);
// A page context over page whose sign-in page is the one above.
std::shared_ptr<NavigatorPageContext> pageContextFor(QWidget *page, ServicePack &pack);

// The error dialog of the REST client and of the pages: "Error", "Message:" and the message,
// one "Done"; tapping outside does not close it.
QCoro::Task<void> showError(QWidget *context, QString message);
// The failure handler of work started on `page` that nothing awaits (see startDetached): the
// error dialog over the page while it is shown, the log once it has gone. An empty text
// follows a dialog shown already, so it shows nothing more.
DetachedFailure showFailureOn(QWidget *page);
// The dialog that stops AI filling: "Not enough token" with its "Close" button.
QCoro::Task<void> showNotEnoughToken(QWidget *context);

} // namespace plenwick
