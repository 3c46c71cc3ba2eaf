#pragma once

#include "formula/column_index.h"
#include "formula/eval_context.h"
#include "formula/expressions/expression.h"
#include "pipeline/fill/column_aware_text.h"
#include "pipeline/fill/webhook_reply.h"
#include "pipeline/model/ordered_map.h"
#include "pipeline/model/webhook_config.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <stop_token>

class QNetworkAccessManager;
class QNetworkReply;

namespace plenwick {

class RuntimeContext;
struct TableRow;

// A web-hook request that could not be made or answered; in a row it becomes the cell's
// text, in a test it is what the tester shows. Also thrown by execute when a formula of the
// address or a header gives something other than a text.
class WebhookError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Sends the web-hook requests of one stage execution (execute, once per row) or of one test
// (call). The address and header formulas are parsed once per caller and kept under "url"
// and "header-<position>"; one HTTP client serves every row, so connections are reused.
// Requests are sent only to http and https addresses with a host, headers with CR, LF or NUL
// are refused, headers of the same name (in any case) replace each other, a redirect is
// followed only within the address's origin (so configured headers reach no other host), a
// reply body beyond maxBodyBytes (counted as decoded) is aborted as it passes it, and a body in
// a content coding that the client does not decode is an error. The time-out covers the whole
// exchange, body included, however fast the body streams. The stored time-out and sleep are held to
// the editor's ranges (WebhookConfig::timeoutWhenRun, sleepWhenRun). Error texts show addresses
// without their user information or query. A caller must outlive the tasks it returns.
class WebhookCaller {
public:
    static constexpr qsizetype maxBodyBytes = 16 * 1024 * 1024;

    WebhookCaller();
    ~WebhookCaller();
    WebhookCaller(const WebhookCaller &) = delete;
    WebhookCaller &operator=(const WebhookCaller &) = delete;

    // The cell text of one row: the request is sent, its reply turned into text by the value
    // type (any failure of the request or of the reading becomes the text of the failure),
    // and the configured sleep is waited out. When the run is asked to stop meanwhile, the
    // request is aborted, the sleep cut short and RunStopped thrown. Failures while preparing the
    // request (a formula that does not parse or evaluate or gives no text, a body field that names
    // an unknown column or a missing variable) are thrown and stop the stage. The arguments must
    // stay alive until the task completes.
    QCoro::Task<QString> execute(
        const RuntimeContext &context, const WebhookConfig &config, const TableRow &row);

    // One test request with test values for columns and variables alike, on a client of
    // its own; the reply comes back unchanged. Every failure is thrown.
    QCoro::Task<WebhookReply> call(WebhookConfig config, OrderedMap<Value> testValues);

    // Releases the client; a request still running is aborted.
    void close();

    bool hasClient() const { return m_client != nullptr; }
    // The parsed formulas by cache key ("url", "header-0", ...).
    const std::map<QString, ExpressionPtr> &cache() const { return m_cache; }

private:
    struct Request;
    struct FormulaInputs;

    Request prepare(const WebhookConfig &config, const EvalContext &evalContext,
        const std::function<QString()> &fillBody);
    QString formulaText(const QString &key, const QString &formula, const EvalContext &evalContext,
        const QString &what);
    const EvalContext &evalContextFor(const RuntimeContext &context, const TableRow &row);
    QCoro::Task<WebhookReply> send(
        QNetworkAccessManager &client, Request request, int64_t timeout, std::stop_token stop);

    std::map<QString, ExpressionPtr> m_cache;
    std::unique_ptr<QNetworkAccessManager> m_client;
    QPointer<QNetworkReply> m_inFlight;
    std::unique_ptr<FormulaInputs> m_formulaInputs;
    std::optional<ColumnAwareText> m_body; // the last body text read, reused row after row
};

} // namespace plenwick
