#pragma once

#include "pipeline/services/deployment_settings.h"
#include "ui/shell/shared_mode.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>

namespace plenwick {

class AnalyticsService;
class DisplayWakeLock;
class ApiClient;
class Clipboard;
class FilePicker;
class IdentityClient;
class Plenwick;
class PreferenceStore;
class Reachability;
class ServicePack;
class UrlOpener;

// What start-up takes from its surroundings; tests replace the parts that touch the machine.
struct StartUpOptions {
    DeploymentSettings settings;
    // The path of the start address: on the desktop the current working folder.
    QString startPath;
    // None: the user's preference file.
    std::shared_ptr<PreferenceStore> prefs;
    // None: the analytics service of the deployment settings.
    std::shared_ptr<AnalyticsService> analytics;
    // None: the output folders of programs that no longer run are removed.
    std::function<void()> removeStaleOutputFolders;
    // None: the platform's file dialogs.
    std::shared_ptr<FilePicker> filePicker;
    // None: the system's browser.
    std::shared_ptr<UrlOpener> urlOpener;
    // None: the desktop session's display wake lock.
    std::shared_ptr<DisplayWakeLock> wakeLock;
    // None: the platform's network information.
    std::shared_ptr<Reachability> reachability;
    // None: the system clipboard.
    std::shared_ptr<Clipboard> clipboard;
};

// Everything start-up makes, for the program's lifetime. The root view goes first, then the
// bundle, then the services under it.
struct Application {
    std::shared_ptr<AnalyticsService> analytics;
    std::shared_ptr<PreferenceStore> prefs;
    std::shared_ptr<ApiClient> apiClient;
    std::shared_ptr<IdentityClient> identityClient;
    SharedMode sharedMode;
    std::unique_ptr<ServicePack> servicePack;
    std::unique_ptr<Plenwick> root;

    Application();
    ~Application();
};

// The start-up steps in order: analytics (initialised, then "AppInit"), the output folders
// of programs no longer running removed (a failure is only printed), the preference store,
// the REST client, the identity client, shared mode from the start path, the local store,
// the account service, the file picker, the bundle (in shared mode with the server store),
// date formatting for all locales, and the root view, shown.
QCoro::Task<void> startUp(Application &app, StartUpOptions options);

} // namespace plenwick
