#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>

namespace plenwick {

class AccountService;
class AnalyticsService;
class ApiClient;
class PipelineService;
class PipelineUpdateQueue;
class PreferenceStore;
// Defined where they are built: the AI service by the AI filling, the identity-service client
// and the wake lock here; the file and folder dialogs' interface beside the byte streams they
// hand over (pipeline/io), implemented by the screens. The bundle only holds them.
class GlobalAiService;
class IdentityClient;
class FilePicker;
class DisplayWakeLock;

// The long-lived services that start-up builds once and hands to every page. Pages hold the
// bundle, never its store, so a swap of the store is seen by the next page that reads it.
// Signing in and out goes through `setToken`; the token lives only in the REST client's memory,
// so every start is signed out.
class ServicePack {
public:
    // Signed out; the REST client's back link points at the new bundle.
    ServicePack(std::shared_ptr<PipelineService> pipelineService,
        std::shared_ptr<GlobalAiService> aiService, std::shared_ptr<AccountService> accountService,
        std::shared_ptr<PreferenceStore> prefs, std::shared_ptr<ApiClient> apiClient,
        std::shared_ptr<IdentityClient> authClient, std::shared_ptr<FilePicker> filePicker,
        std::shared_ptr<AnalyticsService> analyticsService,
        std::shared_ptr<DisplayWakeLock> wakeLock = {});
    // Clears the REST client's back link when it still points here.
    ~ServicePack();
    ServicePack(const ServicePack &) = delete;
    ServicePack &operator=(const ServicePack &) = delete;

    // A new bundle over the same services and store, signed out, and the one the REST client
    // now links back to. Callers may then replace its store for a while. A sign-in or
    // sign-out through the copy also reaches this bundle, as long as it lives.
    std::unique_ptr<ServicePack> clone() const;

    // Gives the token to the REST client; a non-empty token swaps in a new server store and
    // signs in, "" swaps in a new local store (opened on first use) and signs out. Either new
    // store refills the formula function registry. A copy hands the token on to the bundle
    // it came from: the two share the REST client, so its token is theirs both.
    QCoro::Task<void> setToken(QString token);

    bool loggedIn() const { return m_loggedIn; }

    PipelineService &pipelineService() const { return *m_pipelineService; }
    const std::shared_ptr<PipelineService> &sharedPipelineService() const
    {
        return m_pipelineService;
    }
    void setPipelineService(std::shared_ptr<PipelineService> pipelineService);
    // Every whole-document update of the pages goes through it, over the current store.
    PipelineUpdateQueue &updateQueue() const { return *m_updateQueue; }

    // May be null where a build has no such service yet (tests, a start without AI).
    GlobalAiService *aiService() const { return m_aiService.get(); }
    AccountService &accountService() const { return *m_accountService; }
    PreferenceStore &prefs() const { return *m_prefs; }
    const std::shared_ptr<PreferenceStore> &sharedPrefs() const { return m_prefs; }
    ApiClient &apiClient() const { return *m_apiClient; }
    IdentityClient *authClient() const { return m_authClient.get(); }
    FilePicker *filePicker() const { return m_filePicker.get(); }
    // The platform's display wake lock; one that keeps nothing awake when none was given.
    DisplayWakeLock &displayWakeLock() const { return *m_wakeLock; }
    AnalyticsService &analyticsService() const { return *m_analyticsService; }

private:
    std::shared_ptr<PipelineService> m_pipelineService;
    std::shared_ptr<GlobalAiService> m_aiService;
    std::shared_ptr<AccountService> m_accountService;
    std::shared_ptr<PreferenceStore> m_prefs;
    std::shared_ptr<ApiClient> m_apiClient;
    std::shared_ptr<IdentityClient> m_authClient;
    std::shared_ptr<FilePicker> m_filePicker;
    bool m_loggedIn = false;
    std::shared_ptr<AnalyticsService> m_analyticsService;
    std::unique_ptr<PipelineUpdateQueue> m_updateQueue;
    std::shared_ptr<DisplayWakeLock> m_wakeLock;
    // This bundle while it lives, null after; a copy holds its origin's.
    std::shared_ptr<ServicePack *> m_self;
    std::shared_ptr<ServicePack *> m_origin;
};

} // namespace plenwick
