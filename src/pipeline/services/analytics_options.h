#pragma once

#include <QString>

namespace plenwick {

// The analytics platform's options of one deployment. Every value is a setting of the
// deployment and none is built in; `apiKey` is a secret: it is sent only as a request header
// and never logged, shown or written into an event.
struct AnalyticsOptions {
    // Where events are posted; "" (the default) sends nothing.
    QString endpoint;
    QString applicationId;
    QString apiKey;
    QString projectId;
    QString senderId;
    QString authDomain;
    QString storageBucket;
    QString measurementId;

    bool configured() const { return !endpoint.isEmpty(); }
};

} // namespace plenwick
