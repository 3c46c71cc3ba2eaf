#include "pipeline/fill/webhook_caller.h"

#include "formula/lexer.h"
#include "formula/wick_parser.h"
#include "pipeline/fill/webhook_cell_text.h"
#include "pipeline/model/runtime_context.h"
#include "pipeline/model/table_row.h"
#include "pipeline/services/capped_reply.h"
#include "pipeline/services/web_address.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QDeadlineTimer>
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

// The codings Qt names in the Accept-Encoding it adds to a request and decodes as the body
// arrives. It decodes one coding, never a chain of them.
bool isDecodedByQt(const QByteArray &coding)
{
    static const QByteArray codings[]
        = { "gzip",
              "deflate",
#if QT_CONFIG(brotli)
              "br",
#endif
#if QT_CONFIG(zstd)
              "zstd",
#endif
          };
    return std::find(std::begin(codings), std::end(codings), coding) != std::end(codings);
}

// The reply's content coding when its body would reach us still encoded, "" otherwise. Such a
// body is not the answer but its packing: taken as it is, it would fill a cell with
// compressed bytes.
QByteArray unreadCoding(const QNetworkReply &reply, bool decodedByQt)
{
    const QByteArray coding = reply.rawHeader("Content-Encoding").trimmed().toLower();
    if (coding.isEmpty() || coding == "identity" || (decodedByQt && isDecodedByQt(coding)))
        return {};
    return coding;
}

std::string codingRefusal(const QByteArray &coding, bool decodedByQt)
{
    const std::string named
        = "the reply body is encoded as \"" + coding.left(40).toStdString() + "\", which ";
    if (decodedByQt || !isDecodedByQt(coding))
        return named + "the request did not ask for";
    // A configured Accept-Encoding replaces the one the client would send and decode.
    return named + "is only read when the web hook sets no Accept-Encoding header";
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
    // goes later, not with this frame, as its reply does: deleting the client deletes the
    // reply, which may still have events on their way to it.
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
    // Qt names and decodes its own codings only when the request names none.
    const bool decodedByQt = networkRequest.rawHeader("Accept-Encoding").isEmpty();
    const QDeadlineTimer deadline(timerInterval(timeout), Qt::PreciseTimer);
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

    // The body is read as it comes within its cap, and the network layer holds no more than
    // one read buffer for it, so an endless body costs no more than the cap. The whole
    // exchange must end by the deadline: an endpoint that keeps dripping bytes is cut off as
    // surely as one that never answers. A reply that streams fast keeps the event loop busy
    // and can hold a timer back, so the deadline is also checked as the bytes arrive. Every
    // refusal aborts the reply at once: the coroutine resumes from a queued signal, never
    // inside the one that asked for the abort.
    CappedReply body(*reply, maxBodyBytes, CappedReply::ReadBuffer::whenNoLength);
    bool timedOut = false;
    QByteArray refusedCoding;
    const auto abortWhenLate = [&] {
        if (!timedOut && deadline.hasExpired()) {
            timedOut = true;
            reply->abort();
        }
    };
    const QMetaObject::Connection headed
        = QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), [&] {
              refusedCoding = unreadCoding(*reply, decodedByQt);
              if (!refusedCoding.isEmpty())
                  reply->abort();
          });
    const QMetaObject::Connection reading
        = QObject::connect(reply.get(), &QIODevice::readyRead, reply.get(), abortWhenLate);
    bool stopped = false;
    // Cancel may come from another thread: the abort goes through the reply's own.
    const std::stop_callback onStop(stop, [&] {
        stopped = true;
        QMetaObject::invokeMethod(reply.get(), &QNetworkReply::abort, Qt::QueuedConnection);
    });
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, reply.get(), [&] {
        timedOut = true;
        reply->abort();
    });
    timer.start(timerInterval(timeout));
    if (!reply->isFinished())
        co_await qCoro(reply.get(), &QNetworkReply::finished);
    timer.stop();
    // The reply outlives this frame by a turn of the event loop.
    QObject::disconnect(headed);
    QObject::disconnect(reading);

    if (stopped)
        throw WebhookError("the request was cancelled");
    if (timedOut)
        throw WebhookError("the request timed out after " + std::to_string(timeout) + " ms");
    if (body.exceeded())
        throw WebhookError(
            "the reply body is larger than " + CappedReply::sizeText(body.cap()).toStdString());
    if (!refusedCoding.isEmpty())
        throw WebhookError(codingRefusal(refusedCoding, decodedByQt));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Qt names statuses from 400 up as errors; an error on any other reply (a body that
    // fails to decode, a broken chunk) means the body did not arrive whole.
    if (!status.isValid() || isNetworkLayerError(reply->error())
        || (status.toInt() < 400 && reply->error() != QNetworkReply::NoError))
        throw WebhookError(
            withAddressesRedacted(reply->errorString(), networkRequest.url()).toStdString());
    co_return WebhookReply { status.toInt(), body.takeBody() };
}

} // namespace plenwick
