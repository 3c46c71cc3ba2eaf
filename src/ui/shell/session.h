#pragma once

#include "ui/kit/navigator_page_context.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <memory>

class QWidget;

namespace plenwick {

class ServicePack;

// Makes `AuthGate` the sign-in page of every page context (installSignInPage): over the
// asking page's bundle, laid out as the REST client's layout flag says at the moment of the
// refusal (a dialog route when wide, else a full page).
void installAuthGate();

// Lists the pipelines again on the pipeline list that is the home page of context's window
// now (a theme change replaces it); nothing in shared mode or outside a window.
void refreshHomeList(QWidget *context);

// Signs in with a session token: `setToken`, the account registered with the REST service,
// then the home list reloaded from the new store. A failed registration is the REST
// client's to show (or only printed when it could not connect); the sign-in stands.
QCoro::Task<void> signInWithToken(QPointer<QWidget> context, ServicePack &pack, QString token);

} // namespace plenwick
