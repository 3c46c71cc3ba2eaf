#pragma once

#include "pipeline/services/analytics_options.h"
#include "pipeline/services/analytics_service.h"
#include "pipeline/services/retrying_client.h"

#include <memory>
#include <vector>

class QNetworkAccessManager;

namespace plenwick {

// The analytics service of this build: it records every event and, when the deployment's
// options name an endpoint, posts each event there as JSON
// {"name", "parameters", "applicationId", "projectId", "measurementId"} with the API key in
// the "X-Api-Key" header. Without options it sends nothing. The endpoint must be HTTPS (plain
// HTTP only to a loopback host), so the key never travels in clear; any other endpoint is
// refused at `init` and nothing is sent. A failed send (a reply larger than 1 MiB among them)
// is counted and never reaches the page: usage events must not break what the user is doing.
class HttpAnalyticsService : public AnalyticsService {
public:
    struct Event {
        QString name;
        AnalyticsParameters parameters;
    };

    explicit HttpAnalyticsService(AnalyticsOptions options = {});
    ~HttpAnalyticsService() override;

    QCoro::Task<void> init() override;
    QCoro::Task<void> logEvent(QString name, AnalyticsParameters parameters = {}) override;

    bool initialised() const { return m_initialised; }
    // True after `init` when events go to the endpoint.
    bool sending() const { return m_sending; }
    const std::vector<Event> &events() const { return m_events; }
    int failedSends() const { return m_failedSends; }

private:
    AnalyticsOptions m_options;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<RetryingClient> m_client;
    bool m_initialised = false;
    bool m_sending = false;
    std::vector<Event> m_events;
    int m_failedSends = 0;
};

} // namespace plenwick
