/*
 * Builds the program's object graph inside an `Application` that the caller owns, then shows the
 * root window. The coroutine waits once, for analytics to initialise; everything after that runs
 * in one go. An option the caller filled in replaces the default object that would be made here.
 * Process-wide settings such as the registries, the clipboard and the image host are in place
 * before the root view is built, because that view may use them from its first moment. `app` is
 * held by reference and must outlive the coroutine, while `options` is its own copy.
 */
#include "ui/shell/start_up.h"

#include "pipeline/contracts/detached_task.h"
#include "pipeline/output/private_folder.h"
#include "pipeline/run/builtins.h"
#include "pipeline/services/api_client.h"
#include "pipeline/services/desktop_wake_lock.h"
#include "pipeline/services/global_account_service.h"
#include "pipeline/services/global_ai_service.h"
#include "pipeline/services/global_pipeline_service.h"
#include "pipeline/services/http_analytics_service.h"
#include "pipeline/services/identity_client.h"
#include "pipeline/services/image_host.h"
#include "pipeline/services/local_pipeline_service.h"
#include "pipeline/services/memory_preference_store.h"
#include "pipeline/services/service_pack.h"
#include "pipeline/services/settings_preference_store.h"
#include "ui/kit/clipboard.h"
#include "ui/kit/dialog_file_picker.h"
#include "ui/shell/plenwick.h"
#include "ui/shell/reachability.h"
#include "ui/shell/session.h"
#include "ui/shell/share_link_config.h"
#include "ui/shell/url_opener.h"

#include <unicode/uclean.h>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

constexpr QSize initialWindowSize { 900, 720 };

// Returns a usable store in either case: when opening the settings file throws, the run goes on
// with one held in memory.
std::shared_ptr<PreferenceStore> openPreferences()
{
    try {
        return std::make_shared<SettingsPreferenceStore>(SettingsPreferenceStore::defaultPath());
    } catch (const std::exception &error) {
        // The file stays untouched; this session keeps nothing rather than overwrite it.
        qWarning("the preferences could not be opened (%s); nothing is kept after this run",
            error.what());
        return std::make_shared<MemoryPreferenceStore>();
    }
}

void initialiseDateFormatting()
{
    // ICU functions return at once when handed a failed status, so it must start as
    // `U_ZERO_ERROR`. `U_FAILURE` is false for ICU's warning codes, so those print nothing, and a
    // real failure does not stop start-up.
    UErrorCode status = U_ZERO_ERROR;
    u_init(&status);
    if (U_FAILURE(status))
        qWarning("date formatting could not be initialised: %s", u_errorName(status));
}

} // namespace

// Both are defined here because the header only forward-declares `ServicePack` and `Plenwick`, and
// a `unique_ptr` needs the complete type to delete its object.
Application::Application() = default;
Application::~Application() = default;

QCoro::Task<void> startUp(Application &app, StartUpOptions options)
{
    app.analytics = options.analytics
        ? options.analytics
        : std::make_shared<HttpAnalyticsService>(options.settings.analytics);
    co_await app.analytics->init();
    // The event is sent after `init` has finished, but start-up does not wait for it; a failure
    // goes to the log handler.
    startDetached(app.analytics->logEvent(u"AppInit"_s), logFailure(u"logging a usage event"_s));

    // Cleaning up is optional work, so a standard exception from either variant ends in a warning
    // and start-up continues.
    try {
        if (options.removeStaleOutputFolders)
            options.removeStaleOutputFolders();
        else
            removeStaleOutputFolders();
    } catch (const std::exception &error) {
        qWarning("the output folder could not be removed: %s", error.what());
    }

    app.prefs = options.prefs ? options.prefs : openPreferences();
    app.apiClient = std::make_shared<ApiClient>(options.settings.restBaseAddress);
    app.identityClient = std::make_shared<IdentityClient>(options.settings.identityBaseAddress);
    // Decided once from the start path, then used below to pick the pipeline store and to tell the
    // root view its mode and uid.
    app.sharedMode = detectSharedMode(options.startPath);
    // These two options are passed on even when null, unlike those replaced by a default on the
    // spot.
    setReachability(options.reachability);
    setClipboard(options.clipboard);
    setShareLinkSite(options.settings.productSite);
    installAuthGate();

    // Stored pipelines read their stages through the stage registry, formulas their calls
    // through the function registry: both are filled here, before anything reads them.
    registerBuiltins();
    // Constructing a store fills the formula function registry again.
    auto localStore = std::make_shared<LocalPipelineService>(app.prefs);
    auto accountService = std::make_shared<GlobalAccountService>(*app.apiClient);
    auto filePicker
        = options.filePicker ? options.filePicker : std::make_shared<DialogFilePicker>();
    auto aiService = std::make_shared<GlobalAiService>(*app.apiClient);
    std::shared_ptr<DisplayWakeLock> wakeLock
        = options.wakeLock ? options.wakeLock : std::make_shared<DesktopWakeLock>();
    app.servicePack
        = std::make_unique<ServicePack>(localStore, aiService, accountService, app.prefs,
            app.apiClient, app.identityClient, filePicker, app.analytics, std::move(wakeLock));
    // The bundle is made with the local store first. Swapping in the server's store must happen
    // before the root view receives the bundle.
    if (app.sharedMode.isShared)
        app.servicePack->setPipelineService(
            std::make_shared<GlobalPipelineService>(*app.apiClient));

    initialiseDateFormatting();
    setImageHostBaseAddress(options.settings.imageHostBaseAddress);

    ProductLinks links {
        .pages = { .tutorialsPage = options.settings.tutorialsPage,
            .releaseNotesPage = options.settings.releaseNotesPage,
            .communityChat = options.settings.communityChat,
            .productSite = options.settings.productSite },
        .opener = options.urlOpener ? options.urlOpener : std::make_shared<UrlOpener>(),
    };
    // Comes after the bundle, which the root view takes by reference. `links` is moved, so it must
    // not be read below.
    app.root = std::make_unique<Plenwick>(
        app.sharedMode.uid, app.prefs, *app.servicePack, app.sharedMode.isShared, std::move(links));
    app.root->resize(initialWindowSize);
    app.root->show();
}

} // namespace plenwick
