#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace plenwick {

// A loopback stand-in of the product's REST service on 127.0.0.1 and a free port, served
// from its own threads. Every request is recorded; a scripted reply for its method and path
// wins; otherwise the stateful routes answer (pipelines, run settings, shares, accounts);
// anything else is 404. It stops when destroyed, or on its own after its lifetime, so a hung
// test cannot leave it running.
class FakeService {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        // Held back this long before answering; cut short when the service stops.
        std::chrono::milliseconds delay { 0 };
        // Sends the status line and headers, then closes the connection before the body.
        // With a 4xx or 5xx status Qt may report the status itself rather than the cut (the
        // two race), so a test of a cut connection drops after a 200.
        bool drop = false;
    };

    struct Request {
        QString method;
        QString path;
        // Header names in lower case.
        QMap<QString, QString> headers;
        QByteArray body;
        std::chrono::steady_clock::time_point receivedAt;

        // The header's value, "" when absent; the name in any case.
        QString header(const QString &name) const;
        // The body read as JSON; a discarded value when it does not parse.
        nlohmann::ordered_json json() const;
    };

    struct Account {
        QString email;
        qint64 tokens = 0;
        bool pro = false;
    };

    explicit FakeService(std::chrono::seconds lifetime = std::chrono::seconds(120));
    ~FakeService();
    FakeService(const FakeService &) = delete;
    FakeService &operator=(const FakeService &) = delete;

    // "http://127.0.0.1:<port>", the base address for an ApiClient.
    QString baseAddress() const;
    int port() const;
    // Stops serving; later requests fail with "connection refused".
    void stop();

    // Scripted replies per method and path (path without the query). Queued replies are used
    // once each, in order; the standing reply then answers every further request.
    void queueReply(const QString &method, const QString &path, Reply reply);
    void setReply(const QString &method, const QString &path, Reply reply);
    void clearReplies();

    std::vector<Request> requests() const;
    std::vector<Request> requests(const QString &method, const QString &path) const;
    int requestCount() const;
    // Clears the record, and the peak below down to the requests still being answered.
    void clearRequests();
    // The most requests that were being answered at one time (for limits on parallel sends).
    int peakInFlight() const;

    // When set, every stateful route but the shared-pipeline read and the account creation
    // answers 401 unless "Authorization" is "Bearer " + the token of a known account.
    void setRequireSignIn(bool require);

    // State, readable and seedable by tests. JSON values are stored as they were posted.
    void addAccount(const QString &token, Account account);
    std::optional<Account> account(const QString &token) const;
    // The list items of GET "/v1/pipelines": {"id", "uid", "data"}, in creation order.
    nlohmann::ordered_json pipelines() const;
    // Adds a pipeline and returns its uid ("uid-" + id).
    QString addPipeline(const QString &id, const nlohmann::ordered_json &data);
    // Adds another owner's pipeline under the share uid of a link (as the built-in samples
    // have theirs), with its share settings: GET "/v1/pipelines/share/<uid>" then serves
    // both; the signed-in user's list does not show it.
    void addSharedPipeline(const QString &uid, const QString &id,
        const nlohmann::ordered_json &data, const nlohmann::ordered_json &share);
    std::optional<nlohmann::ordered_json> runtime(const QString &id) const;
    void setRuntime(const QString &id, const nlohmann::ordered_json &config);
    std::optional<nlohmann::ordered_json> shareConfig(const QString &id) const;
    void setShareConfig(const QString &id, const nlohmann::ordered_json &share);
    // The pipeline id a share code stands for, if any. Codes are "c" and four digits.
    std::optional<QString> sharedPipelineId(const QString &code) const;

    // The share settings the service keeps for a pipeline that has none of its own.
    static nlohmann::ordered_json defaultShare();

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace plenwick
