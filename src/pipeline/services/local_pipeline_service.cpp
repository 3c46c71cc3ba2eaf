#include "pipeline/services/local_pipeline_service.h"

#include "pipeline/services/preference_store.h"
#include "pipeline/services/stored_runtime.h"
#include "platform/json_writer.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

// The key of the theme preference, which shares the store with the pipelines.
const QString themeModeKey = u"themeMode"_s;

bool isOwnKey(const QString &key)
{
    return key == LocalPipelineService::idsKey || key == themeModeKey
        || key.startsWith(LocalPipelineService::runtimePrefix);
}

// Ids that would overwrite the store's own keys; a pipeline under one would wipe the list.
void checkPipelineId(const QString &id)
{
    if (isOwnKey(id))
        throw PipelineStoreError("this pipeline id cannot be stored");
}

QString jsonTextOf(const Json &json)
{
    return QString::fromStdString(writeJson(json));
}

} // namespace

LocalPipelineService::LocalPipelineService(std::shared_ptr<PreferenceStore> prefs) :
    m_prefs(std::move(prefs))
{
}

Share LocalPipelineService::defaultShare()
{
    Share share;
    share.enable = false;
    share.inputType = ShareInputType::file;
    share.rowCount = 10;
    share.variables = Json::object();
    share.canClone = true;
    return share;
}

void LocalPipelineService::init()
{
    if (m_inited)
        return;
    if (!m_prefs)
        throw PipelineStoreError("no preference store");
    // Only a missing list starts empty: one that does not read still names the pipelines.
    if (!m_prefs->containsKey(idsKey))
        m_prefs->setStringList(idsKey, {});
    m_inited = true;
}

std::optional<QStringList> LocalPipelineService::ids() const
{
    if (std::optional<QStringList> list = m_prefs->getStringList(idsKey))
        return list;
    if (!m_prefs->containsKey(idsKey))
        return QStringList();
    return std::nullopt;
}

QStringList LocalPipelineService::documentKeys() const
{
    QStringList keys = m_prefs->keys();
    keys.removeIf(isOwnKey);
    keys.sort();
    return keys;
}

void LocalPipelineService::storeDocument(PipelineDetail &detail)
{
    checkPipelineId(detail.id);
    m_prefs->setString(detail.id, jsonTextOf(detail.toJson()));
}

QCoro::Task<PipelineListing> LocalPipelineService::listPipelines(PageContext &)
{
    init();
    PipelineListing listing;
    const std::optional<QStringList> list = ids();
    QStringList newestFirst;
    if (list) {
        newestFirst = *list;
        std::reverse(newestFirst.begin(), newestFirst.end());
    } else {
        listing.listUnreadable = true;
        newestFirst = documentKeys();
    }
    for (const QString &id : newestFirst) {
        // A listed id without a document has nothing to show; the store's own keys are never
        // documents, whatever a damaged list says.
        if (isOwnKey(id) || !m_prefs->containsKey(id))
            continue;
        const std::optional<QString> text = m_prefs->getString(id);
        if (!text) {
            listing.unreadable.push_back({ id, u"the stored document is not a text"_s });
            continue;
        }
        try {
            PipelineDetail detail = PipelineDetail::fromJsonText(text->toStdString());
            detail.id = id;
            detail.uid = id;
            listing.pipelines.push_back(std::move(detail));
        } catch (const std::exception &error) {
            // One broken document must not hide the others; it stays stored untouched.
            listing.unreadable.push_back({ id, QString::fromUtf8(error.what()) });
        }
    }
    co_return listing;
}

QCoro::Task<QString> LocalPipelineService::create(PageContext &, PipelineDetail detail)
{
    init();
    std::optional<QStringList> list = ids();
    if (!list) {
        throw PipelineStoreError("The saved list of pipelines could not be read, so no pipeline "
                                 "can be added to it. It is kept as it is; the pipelines found "
                                 "without it stay listed.");
    }
    storeDocument(detail);
    list->append(detail.id);
    m_prefs->setStringList(idsKey, *list);
    co_return detail.id;
}

QCoro::Task<void> LocalPipelineService::update(PageContext &, PipelineDetail detail)
{
    init();
    storeDocument(detail);
    co_return;
}

QCoro::Task<void> LocalPipelineService::deletePipeline(PageContext &, QString id)
{
    init();
    checkPipelineId(id);
    m_prefs->remove(id);
    m_prefs->remove(runtimePrefix + id);
    // A list that does not read stays as it is; without the document the id lists nothing.
    if (std::optional<QStringList> list = ids()) {
        list->removeOne(id);
        m_prefs->setStringList(idsKey, *list);
    }
    co_return;
}

QCoro::Task<RuntimeConfig> LocalPipelineService::getRuntime(PageContext &context, QString id)
{
    init();
    const QString key = runtimePrefix + id;
    if (const std::optional<QString> text = m_prefs->getString(key))
        co_return co_await readStoredRuntime(context, *text);
    // A value of another kind is unreadable too, and stays as it is.
    if (m_prefs->containsKey(key))
        co_return co_await unreadableRuntime(context, u"not a text"_s);
    RuntimeConfig config = RuntimeConfig::defaults();
    m_prefs->setString(key, jsonTextOf(config.toJson()));
    co_return config;
}

QCoro::Task<void> LocalPipelineService::upsetRuntime(
    PageContext &, QString id, RuntimeConfig config)
{
    init();
    m_prefs->setString(runtimePrefix + id, jsonTextOf(config.toJson()));
    co_return;
}

QCoro::Task<QString> LocalPipelineService::share(PageContext &, QString)
{
    co_return QString();
}

QCoro::Task<Share> LocalPipelineService::getShareConfig(PageContext &, QString)
{
    co_return defaultShare();
}

QCoro::Task<void> LocalPipelineService::upsertShareConfig(PageContext &, QString, Share)
{
    init();
    throw PipelineStoreError("sharing needs sign-in");
    co_return;
}

QCoro::Task<void> LocalPipelineService::createFromShare(PageContext &, QString)
{
    init();
    throw PipelineStoreError("sharing needs sign-in");
    co_return;
}

QCoro::Task<SharedPipeline> LocalPipelineService::getSharedPipeline(PageContext &, QString)
{
    SharedPipeline shared;
    shared.share = defaultShare();
    co_return shared;
}

} // namespace plenwick
