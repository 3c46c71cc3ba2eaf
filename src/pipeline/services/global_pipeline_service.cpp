#include "pipeline/services/global_pipeline_service.h"

#include "pipeline/contracts/page_context.h"
#include "pipeline/model/api_pipeline_detail.h"
#include "pipeline/services/api_client.h"
#include "pipeline/services/json_list_entries.h"
#include "pipeline/services/stored_runtime.h"
#include "platform/json_writer.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

constexpr int okStatus = 200;
constexpr int notFoundStatus = 404;

QString segment(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString pipelinePath(const QString &id)
{
    return u"/v1/pipelines/"_s + segment(id);
}

QString runtimePath(const QString &id)
{
    return u"/v1/runtimes/"_s + segment(id);
}

QString sharePath(const QString &id)
{
    return u"/v1/share/"_s + segment(id);
}

QString sharedPipelinePath(const QString &uidOrCode)
{
    return u"/v1/pipelines/share/"_s + segment(uidOrCode);
}

QString jsonTextOf(const Json &json)
{
    return QString::fromStdString(writeJson(json));
}

Json replyJson(const ApiReply &reply)
{
    return parseJson(reply.body.toStdString());
}

// A status the operation does not expect: the service's answer is shown, then the operation
// fails with an empty text (the dialog has said it all).
QCoro::Task<void> failWithReply(PageContext &context, const ApiReply &reply)
{
    if (context.isAlive())
        co_await context.showError(reply.body);
    throw PipelineStoreError("");
}

// A refused write: its answer has been shown once, and the caller learns that nothing was
// stored from an empty text.
QCoro::Task<void> failIfRefused(PageContext &context, ApiReply reply)
{
    if (co_await showRefusal(context, std::move(reply)))
        throw PipelineStoreError("");
}

} // namespace

// A sign-in on 401 may swap this store out of the bundle while a request is under way, so
// each operation takes the client into a local first and touches no member after an await.

GlobalPipelineService::GlobalPipelineService(ApiClient &client) : m_client(client) {}

Share GlobalPipelineService::defaultShare()
{
    Share share;
    share.enable = false;
    share.inputType = ShareInputType::file;
    share.rowCount = 100;
    share.variables = Json::object();
    share.canClone = true;
    return share;
}

QCoro::Task<PipelineListing> GlobalPipelineService::listPipelines(PageContext &context)
{
    ApiClient &api = m_client;
    const ApiReply reply = co_await api.get(context, u"/v1/pipelines"_s);
    const std::string text = reply.body.toStdString();
    // Element by element, each parsed on its own: one damaged or hostile entry (a shared
    // pipeline cloned from anyone, nested past the parser's limit, say) must not hide the
    // user's others, and stays listed by its id so that it can be deleted.
    const std::vector<std::string_view> elements = jsonArrayElements(text);
    PipelineListing listing;
    listing.pipelines.reserve(elements.size());
    for (size_t i = 0; i < elements.size(); ++i) {
        try {
            const Json element = parseJson(elements[i]);
            ApiPipelineDetail item
                = ApiPipelineDetail::fromJson(JsonReader(element, JsonReader::elementPath({}, i)));
            item.data.id = item.id;
            item.data.uid = item.uid;
            listing.pipelines.push_back(std::move(item.data));
        } catch (const std::exception &error) {
            listing.unreadable.push_back({ topLevelTextField(elements[i], "id").value_or(QString()),
                QString::fromUtf8(error.what()) });
        }
    }
    co_return listing;
}

QCoro::Task<QString> GlobalPipelineService::create(PageContext &context, PipelineDetail detail)
{
    ApiClient &api = m_client;
    const Json body { { "id", detail.id.toStdString() }, { "data", detail.toJson() } };
    const ApiReply reply = co_await api.post(context, u"/v1/pipelines"_s, jsonTextOf(body));
    co_await failIfRefused(context, reply);
    co_return detail.id;
}

QCoro::Task<void> GlobalPipelineService::update(PageContext &context, PipelineDetail detail)
{
    ApiClient &api = m_client;
    const QString body = jsonTextOf(detail.toJson());
    const ApiReply reply = co_await api.post(context, pipelinePath(detail.id), body);
    co_await failIfRefused(context, reply);
}

QCoro::Task<void> GlobalPipelineService::deletePipeline(PageContext &context, QString id)
{
    ApiClient &api = m_client;
    const ApiReply reply = co_await api.deleteResource(context, pipelinePath(id));
    co_await failIfRefused(context, reply);
}

QCoro::Task<RuntimeConfig> GlobalPipelineService::getRuntime(PageContext &context, QString id)
{
    ApiClient &api = m_client;
    const ApiReply reply = co_await api.get(context, runtimePath(id));
    if (reply.status == okStatus)
        co_return co_await readStoredRuntime(context, reply.body);
    if (reply.status != notFoundStatus) {
        co_await failWithReply(context, reply);
    }
    RuntimeConfig config = RuntimeConfig::defaults();
    co_await api.post(context, runtimePath(id), jsonTextOf(config.toJson()));
    co_return config;
}

QCoro::Task<void> GlobalPipelineService::upsetRuntime(
    PageContext &context, QString id, RuntimeConfig config)
{
    ApiClient &api = m_client;
    const QString body = jsonTextOf(config.toJson());
    co_await api.post(context, runtimePath(id), body);
}

QCoro::Task<QString> GlobalPipelineService::share(PageContext &context, QString id)
{
    ApiClient &api = m_client;
    const ApiReply reply = co_await api.post(context, pipelinePath(id) + u"/share"_s, {});
    const Json json = replyJson(reply);
    if (!json.is_object())
        throw JsonReadError("the share reply is not a JSON object");
    const auto token = json.find("token");
    if (token == json.end() || token->is_null())
        co_return QString();
    if (token->is_string())
        co_return QString::fromStdString(token->get<std::string>());
    co_return QString::fromStdString(writeJson(*token));
}

QCoro::Task<Share> GlobalPipelineService::getShareConfig(PageContext &context, QString id)
{
    ApiClient &api = m_client;
    const ApiReply reply = co_await api.get(context, sharePath(id));
    if (reply.status == okStatus) {
        const Json json = replyJson(reply);
        co_return Share::fromJson(JsonReader(json));
    }
    if (reply.status != notFoundStatus)
        co_await failWithReply(context, reply);
    co_return defaultShare();
}

QCoro::Task<void> GlobalPipelineService::upsertShareConfig(
    PageContext &context, QString id, Share share)
{
    ApiClient &api = m_client;
    const ApiReply reply = co_await api.post(context, sharePath(id), jsonTextOf(share.toJson()));
    co_await failIfRefused(context, reply);
}

QCoro::Task<SharedPipeline> GlobalPipelineService::getSharedPipeline(
    PageContext &context, QString uid)
{
    ApiClient &api = m_client;
    const ApiReply reply = co_await api.get(context, sharedPipelinePath(uid));
    const Json json = replyJson(reply);
    const JsonReader object(json);
    SharedPipeline shared;
    shared.detail = PipelineDetail::fromJson(object.requiredObject("data"));
    shared.share = Share::fromJson(object.requiredObject("share"));
    // The document does not carry its public id; the address it was fetched by does.
    if (shared.detail.uid.isEmpty())
        shared.detail.uid = uid;
    co_return shared;
}

QCoro::Task<void> GlobalPipelineService::createFromShare(PageContext &context, QString code)
{
    ApiClient &api = m_client;
    const ApiReply reply = co_await api.post(context, sharedPipelinePath(code), {});
    co_await failIfRefused(context, reply);
}

} // namespace plenwick
