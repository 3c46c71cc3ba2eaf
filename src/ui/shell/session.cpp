#include "ui/shell/session.h"

#include "pipeline/services/account_service.h"
#include "pipeline/services/api_client.h"
#include "pipeline/services/service_pack.h"
#include "ui/kit/navigator.h"
#include "ui/shell/auth_gate.h"
#include "ui/shell/pipeline_list.h"
#include "ui/shell/plenwick.h"

namespace plenwick {

void installAuthGate()
{
    installSignInPage([](ServicePack &pack) {
        const bool wide = pack.apiClient().wide();
        return SignInRoute(new AuthGate(pack, wide), wide);
    });
}

void refreshHomeList(QWidget *context)
{
    Navigator *navigator = context ? Navigator::of(context) : nullptr;
    if (!navigator)
        return;
    PipelineList *list = nullptr;
    for (QWidget *up = navigator; up && !list; up = up->parentWidget()) {
        if (auto *root = qobject_cast<Plenwick *>(up))
            list = qobject_cast<PipelineList *>(root->home());
    }
    // A window without the root view (a test's) may hold a list as its first page.
    if (!list && navigator->depth() > 0) {
        QWidget *first = navigator->contentAt(0);
        list = qobject_cast<PipelineList *>(first);
        if (!list && first)
            list = first->findChild<PipelineList *>();
    }
    if (list)
        list->refresh();
}

QCoro::Task<void> signInWithToken(QPointer<QWidget> context, ServicePack &pack, QString token)
{
    // The navigator outlives the page that asked, and finds the list that is home by then.
    QPointer<Navigator> navigator = context ? Navigator::of(context) : nullptr;
    co_await pack.setToken(token);
    const auto pageContext = pageContextFor(context, pack);
    try {
        co_await pack.accountService().createAccount(*pageContext, token);
    } catch (const std::exception &error) {
        // The text is the connection's; it never holds the token.
        qWarning("the account could not be registered: %s", error.what());
    }
    refreshHomeList(navigator);
}

} // namespace plenwick
