#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariantMap>
#include <stdexcept>

namespace plenwick {

// Event parameters: text keys to values such as texts.
using AnalyticsParameters = QVariantMap;

// An event was logged before the analytics service was initialised.
class AnalyticsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Usage events of the application ("AppInit", "OpenShared" with "uid", ...). Start-up awaits
// `init` before the first event; `logEvent` before that fails with AnalyticsError.
class AnalyticsService {
public:
    virtual ~AnalyticsService();

    virtual QCoro::Task<void> init() = 0;
    // Completes when the event has been taken.
    virtual QCoro::Task<void> logEvent(QString name, AnalyticsParameters parameters = {}) = 0;
};

} // namespace plenwick
