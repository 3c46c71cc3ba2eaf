#include "pipeline/fill/webhook_caller.h"

#include "formula/lexer.h"
#include "formula/wick_parser.h"
#include "pipeline/fill/webhook_cell_text.h"
#include "pipeline/model/runtime_context.h"
#include "pipeline/model/table_row.h"
#include "pipeline/services/web_address.h"

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

namespace plenwick {

using namespace Qt::StringLiterals;

namespace {

struct DeleteLater {
    void operator()(QObject *object) const { object->deleteLater(); }
};

using Header = std::pair<QByteArray, QByteArray>;

// Errors of the network layer (refused, reset, cut off, host not found, TLS). Every other
// error code is Qt's name for an HTTP status, and such a reply is an ordinary answer.
bool isNetworkLayerError(QNetworkReply::NetworkError error)
{
    return error > QNetworkReply::NoError && error <= QNetworkReply::UnknownNetworkError;
}

// Milliseconds as a timer takes them: at most INT_MAX, never negative.
std::chrono::milliseconds timerInterval(int64_t milliseconds)
{
    return std::chrono::milliseconds(std::clamp<int64_t>(milliseconds, 0, INT_MAX));
}

QCoro::Task<void> sleepFor(int64_t milliseconds, std::stop_token stop)
{
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    timer.start(timerInterval(milliseconds));
    // Cancel cuts the pause short.
    const std::stop_callback onStop(stop, [&timer] { timer.start(0); });
    co_await &timer;
}

bool hasLineBreakOrNul(const QByteArray &text)
{
    return text.contains('\r') || text.contains('\n') || text.contains('\0');
}

// Addresses come from shared pipelines and row data, so only web addresses are requested.
QUrl checkedAddress(const QString &address)
{
    const QUrl url(address);
    if (!url.isValid()) {
        // Only the parser's reason: the rest of its text quotes the address and each of its
        // parts, a password and a key among them.
        const QString reason = url.errorString().section(u';', 0, 0);
        throw WebhookError("the address is not a valid URL: "
            + withAddressesRedacted(reason + u" ("_s + addressForDisplay(address) + u")"_s)
                  .toStdString());
    }
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https")
        throw WebhookError(
            "only http and https addresses are requested, not \"" + scheme.toStdString() + ":\"");
    if (url.host().isEmpty())
        throw WebhookError("the address names no host");
    return url;
}

// A CR, LF or NUL would let a header value write further headers or end the request.
void checkHeader(const Header &header)
{
    if (hasLineBreakOrNul(header.first))
        throw WebhookError("a header name with CR, LF or NUL is refused");
    if (hasLineBreakOrNul(header.second))
        throw WebhookError("the value of header \"" + header.first.toStdString()
            + "\" holds CR, LF or NUL and is refused");
}

// Header names are case-insensitive: a later header replaces an earlier one in its place.
void setHeader(std::vector<Header> &headers, Header header)
{
    for (Header &existing : headers) {
        if (existing.first.compare(header.first, Qt::CaseInsensitive) == 0) {
            existing = std::move(header);
            return;
        }
    }
    headers.push_back(std::move(header));
}

} // namespace

// One request as prepared for a row, before anything is sent.
struct WebhookCaller::Request {
    WebhookMethod method = WebhookMethod::get;
    QString address;
    std::vector<Header> headers;
    QByteArray body;
};

// What formulas of a stage read, derived once from the run context and moved from row to
// row: the column ids in cell order and the variables.
struct WebhookCaller::FormulaInputs {
    const RuntimeContext *source = nullptr;
    qsizetype columnCount = 0;
    qsizetype variableCount = 0;
    ColumnIndex columns;
    Variables variables;
    std::optional<EvalContext> evalContext;
};

WebhookCaller::WebhookCaller() = default;

WebhookCaller::~WebhookCaller()
{
    close();
}

void WebhookCaller::close()
{
    if (m_inFlight)
        m_inFlight->abort();
    m_client.reset();
}

const EvalContext &WebhookCaller::evalContextFor(const RuntimeContext &context, const TableRow &row)
{
    FormulaInputs *inputs = m_formulaInputs.get();
    if (!inputs || inputs->source != &context || inputs->columnCount != context.columnMap.size()
        || inputs->variableCount != context.variables.size()) {
        m_formulaInputs = std::make_unique<FormulaInputs>();
        inputs = m_formulaInputs.get();
        inputs->source = &context;
        inputs->columnCount = context.columnMap.size();
        inputs->variableCount = context.variables.size();
        inputs->columns = context.columnIndex();
        inputs->variables = context.formulaVariables();
        inputs->evalContext.emplace(inputs->columns, row.values, inputs->variables);
    }
    inputs->evalContext->setRow(row.values);
    return *inputs->evalContext;
}

QString WebhookCaller::formulaText(
    const QString &key, const QString &formula, const EvalContext &evalContext, const QString &what)
{
    auto cached = m_cache.find(key);
    if (cached == m_cache.end()) {
        WickParser parser { Lexer(formula.mid(1)) };
        cached = m_cache.emplace(key, parser.parseExpression(0)).first;
    }
    const Value value = cached->second->value(evalContext);
    if (!value.isText())
        throw WebhookError(
            (what + u" formula gives a "_s + Value::kindName(value.kind()) + u", not a text"_s)
                .toStdString());
    return value.text();
}

WebhookCaller::Request WebhookCaller::prepare(const WebhookConfig &config,
    const EvalContext &evalContext, const std::function<QString()> &fillBody)
{
    Request request;
    request.method = config.method;
    request.address = config.url.startsWith(u'=')
        ? formulaText(u"url"_s, config.url, evalContext, u"the address"_s)
        : config.url;
    const bool sendsBody = config.method != WebhookMethod::get && !config.body.isEmpty();
    if (sendsBody)
        request.headers.emplace_back("Content-Type", "application/json; charset=UTF-8");
    int position = 0;
    for (const auto &[name, value] : config.headers) {
        const QString key = u"header-"_s + QString::number(position++);
        const QString text = value.startsWith(u'=')
            ? formulaText(key, value, evalContext, u"the header \""_s + name + u"\""_s)
            : value;
        setHeader(request.headers, { name.toUtf8(), text.toUtf8() });
    }
    if (sendsBody)
        request.body = fillBody().toUtf8();
    return request;
}

QCoro::Task<QString> WebhookCaller::execute(
    const RuntimeContext &context, const WebhookConfig &config, const TableRow &row)
{
    if (!m_body || m_body->text() != config.body)
        m_body.emplace(config.body);
    Request request
        = prepare(config, evalContextFor(context, row), [&] { return m_body->fill(context, row); });
    if (!m_client)
        m_client = std::make_unique<QNetworkAccessManager>();

    const std::stop_token stop = context.stopToken();
    QString cell;
    try {
        const WebhookReply reply
            = co_await send(*m_client, std::move(request), config.timeoutWhenRun(), stop);
        cell = webhookCellText(config, reply);
    } catch (const std::exception &error) {
        cell = QString::fromUtf8(error.what());
    }
    // A request that Cancel aborted fills no cell: the stage ends as at its next row.
    context.throwIfStopped();
    if (config.sleepWhenRun() >= 1)
        co_await sleepFor(config.sleepWhenRun(), stop);
    context.throwIfStopped();
    co_return cell;
}

QCoro::Task<WebhookReply> WebhookCaller::call(WebhookConfig config, OrderedMap<Value> testValues)
{
    std::vector<QString> ids;
    ValueList values;
    Variables variables;
    for (const auto &[id, value] : testValues) {
        ids.push_back(id);
        values.push_back(value);
        variables.insert(id, value);
    }
    const ColumnIndex columns(std::move(ids));
    const EvalContext evalContext(columns, values, variables);
    const ColumnAwareText body(config.body);
    Request request = prepare(config, evalContext, [&] {
        // As a row's fill: any test value in its text form, "UNKNOWN" for a missing one.
        return body.fill([&](ColumnAwareText::FieldKind, const QString &id) {
            const Value *value = testValues.find(id);
            return value ? *value : Value();
        });
    });
    // A test never shares the stage's client: it gets one of its own for this request. It
    // goes later, not with this frame: a timed-out request resumes here from inside its
    // reply's queued abort, and deleting the client now would delete that reply under it.
    const std::unique_ptr<QNetworkAccessManager, DeleteLater> client(new QNetworkAccessManager);
    co_return co_await send(*client, std::move(request), config.timeoutWhenRun(), {});
}

QCoro::Task<WebhookReply> WebhookCaller::send(
    QNetworkAccessManager &client, Request request, int64_t timeout, std::stop_token stop)
{
    QNetworkRequest networkRequest(checkedAddress(request.address));
    // Qt carries every configured header along a redirect: an API key must never reach
    // another origin that way.
    networkRequest.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    for (const Header &header : request.headers) {
        checkHeader(header);
        networkRequest.setRawHeader(header.first, header.second);
    }
    const QByteArray verb = webhookMethodName(request.method).toLatin1();
    // Bodies go out as custom requests: Qt's own POST would invent a form content type for
    // an address with a query, where the configuration gave none.
    std::unique_ptr<QNetworkReply, DeleteLater> reply;
    if (request.method == WebhookMethod::get)
        reply.reset(client.get(networkRequest));
    else if (request.method == WebhookMethod::delete_ && request.body.isEmpty())
        reply.reset(client.deleteResource(networkRequest));
    else
        reply.reset(client.sendCustomRequest(networkRequest, verb, request.body));
    m_inFlight = reply.get();

    // The body is read as it comes, so that its size is known before it is all in memory,
    // and the whole exchange races one timer: an endpoint that keeps dripping bytes is cut
    // off as surely as one that never answers. The abort is queued, because it resumes this
    // coroutine, which must not end inside the signal that asked for it.
    QByteArray body;
    bool timedOut = false;
    bool tooLarge = false;
    const auto abortSoon = [&] {
        QMetaObject::invokeMethod(reply.get(), &QNetworkReply::abort, Qt::QueuedConnection);
    };
    const auto readSome = [&] {
        body += reply->read(maxBodyBytes + 1 - body.size());
        if (body.size() > maxBodyBytes && !tooLarge) {
            tooLarge = true;
            abortSoon();
        }
    };
    bool stopped = false;
    const std::stop_callback onStop(stop, [&] {
        stopped = true;
        abortSoon();
    });
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, reply.get(), [&] {
        timedOut = true;
        abortSoon();
    });
    const QMetaObject::Connection reading
        = QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), readSome);
    timer.start(timerInterval(timeout));
    co_await reply.get();
    timer.stop();
    QObject::disconnect(reading);
    if (!tooLarge && !timedOut && !stopped)
        readSome();

    if (stopped)
        throw WebhookError("the request was cancelled");
    if (timedOut)
        throw WebhookError("the request timed out after " + std::to_string(timeout) + " ms");
    if (tooLarge)
        throw WebhookError("the reply body is larger than "
            + std::to_string(maxBodyBytes / (1024 * 1024)) + " MiB");
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || isNetworkLayerError(reply->error()))
        throw WebhookError(
            withAddressesRedacted(reply->errorString(), networkRequest.url()).toStdString());
    co_return WebhookReply { status.toInt(), body };
}

} // namespace plenwick
