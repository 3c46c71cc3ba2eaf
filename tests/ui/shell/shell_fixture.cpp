/*
 * Assembles the program that the interface tests drive and supplies the means to make it fail or
 * wait. Shell joins preferences, a pipeline store, a scripted picker and recording services into
 * one ServicePack, and showRoot builds the root view on that pack, so a test declares its Shell
 * before the root. The failing stores throw while their flags are set and otherwise pass calls on
 * to a working store. Loading runs on the Qt event loop, so helpers that need a result poll
 * through waitUntil, which keeps that loop turning on the test's own thread.
 */
#include "ui/shell/shell_fixture.h"

#include "pipeline/services/global_account_service.h"
#include "pipeline/services/local_pipeline_service.h"
#include "support/run_task.h"
#include "ui/kit/outlined_text_field.h"
#include "ui/ui_test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace plenwick::test {

// The local store works on the caller's preferences, so a test can read there what got through.
FailingStore::FailingStore(std::shared_ptr<PreferenceStore> prefs) :
    m_local(std::make_shared<LocalPipelineService>(std::move(prefs)))
{
}

// This is a coroutine, so the exception reaches the caller when the task is awaited. A failed
// listing throws PipelineStoreError, while the failing writes below throw PreferenceStoreError.
QCoro::Task<PipelineListing> FailingStore::listPipelines(PageContext &context)
{
    if (failList)
        throw PipelineStoreError("the list could not be read");
    co_return co_await m_local->listPipelines(context);
}

QCoro::Task<QString> FailingStore::create(PageContext &context, PipelineDetail detail)
{
    // The flag is checked before the local store is called, so a failed create leaves nothing half
    // written. Update and delete keep the same order.
    if (failCreate)
        throw PreferenceStoreError("the preferences could not be written");
    co_return co_await m_local->create(context, std::move(detail));
}

QCoro::Task<void> FailingStore::update(PageContext &context, PipelineDetail detail)
{
    if (failUpdate)
        throw PreferenceStoreError("the preferences could not be written");
    co_await m_local->update(context, std::move(detail));
}

QCoro::Task<void> FailingStore::deletePipeline(PageContext &context, QString id)
{
    if (failDelete)
        throw PreferenceStoreError("the preferences could not be written");
    co_await m_local->deletePipeline(context, id);
}

// From here on no flag applies: these calls go to the local store even while others are set to
// fail.
QCoro::Task<RuntimeConfig> FailingStore::getRuntime(PageContext &context, QString id)
{
    co_return co_await m_local->getRuntime(context, id);
}

QCoro::Task<void> FailingStore::upsetRuntime(PageContext &context, QString id, RuntimeConfig config)
{
    co_await m_local->upsetRuntime(context, id, std::move(config));
}

QCoro::Task<QString> FailingStore::share(PageContext &context, QString id)
{
    co_return co_await m_local->share(context, id);
}

QCoro::Task<Share> FailingStore::getShareConfig(PageContext &context, QString id)
{
    co_return co_await m_local->getShareConfig(context, id);
}

QCoro::Task<void> FailingStore::upsertShareConfig(PageContext &context, QString id, Share share)
{
    co_await m_local->upsertShareConfig(context, id, std::move(share));
}

QCoro::Task<SharedPipeline> FailingStore::getSharedPipeline(PageContext &context, QString uid)
{
    co_return co_await m_local->getSharedPipeline(context, uid);
}

QCoro::Task<void> FailingStore::createFromShare(PageContext &context, QString code)
{
    co_await m_local->createFromShare(context, code);
}

// Each overriding write calls this first, so a refused write leaves the old value in place.
void FailingPreferenceStore::checkWritable() const
{
    if (failWrites)
        throw PreferenceStoreError("the preferences could not be written");
}

void FailingPreferenceStore::setString(const QString &key, const QString &value)
{
    checkWritable();
    MemoryPreferenceStore::setString(key, value);
}

void FailingPreferenceStore::setStringList(const QString &key, const QStringList &value)
{
    checkWritable();
    MemoryPreferenceStore::setStringList(key, value);
}

void FailingPreferenceStore::remove(const QString &key)
{
    checkWritable();
    MemoryPreferenceStore::remove(key);
}

// givenPrefs is moved from in the initializer list, so the body has to use the member `prefs`.
// That member is also what the default local store is built on, so store and program share the
// same preferences.
Shell::Shell(std::shared_ptr<PreferenceStore> givenPrefs, std::shared_ptr<PipelineService> store,
    QString baseAddress, QString identityAddress) :
    prefs(givenPrefs ? std::move(givenPrefs) : std::make_shared<MemoryPreferenceStore>()),
    analytics(std::make_shared<HttpAnalyticsService>()),
    apiClient(std::make_shared<ApiClient>(baseAddress)), picker(std::make_shared<ScriptedPicker>()),
    wakeLock(std::make_shared<RecordingWakeLock>())
{
    runTask(analytics->init());
    // Without an address the identity client stays null and is passed to the pack that way.
    if (!identityAddress.isEmpty())
        identityClient = std::make_shared<IdentityClient>(identityAddress);
    if (!store)
        store = std::make_shared<LocalPipelineService>(prefs);
    servicePack = std::make_unique<ServicePack>(store, nullptr,
        std::make_shared<GlobalAccountService>(*apiClient), prefs, apiClient, identityClient,
        picker, analytics, wakeLock);
}

// The call is counted and its extensions kept even when nothing is scripted. After one scriptFile
// and one scriptCancel, three calls give the file, a cancel and another cancel, with fileCalls at
// 3.
QCoro::Task<std::optional<PickedFile>> ScriptedPicker::pickFile(QObject *, QStringList extensions)
{
    ++fileCalls;
    lastExtensions = extensions;
    if (answers.empty())
        co_return std::nullopt;
    // Copied before pop_front, which destroys the element in the queue.
    Answer answer = answers.front();
    answers.pop_front();
    if (answer.cancel)
        co_return std::nullopt;
    co_return PickedFile { answer.name, ByteStream::fromBytes(answer.bytes) };
}

QCoro::Task<std::optional<QString>> ScriptedPicker::pickFolder(QObject *)
{
    ++folderCalls;
    if (folders.empty())
        co_return std::nullopt;
    // An empty optional in the queue is a scripted cancel and uses up its turn like a folder does.
    std::optional<QString> folder = folders.front();
    folders.pop_front();
    co_return folder;
}

Shell::~Shell() = default;

QStringList Shell::eventNames() const
{
    QStringList names;
    for (const auto &event : analytics->events())
        names.append(event.name);
    return names;
}

// settle() does not promise that the list has loaded, so callers that need its content wait on
// isLoading() themselves.
std::unique_ptr<Plenwick> Shell::showRoot(QSize size)
{
    auto root = std::make_unique<Plenwick>(std::nullopt, prefs, *servicePack, false);
    root->resize(size);
    root->show();
    settle();
    return root;
}

// Null when the program's home is another page, as when it starts on a share link.
PipelineList *listOf(Plenwick &root)
{
    return qobject_cast<PipelineList *>(root.home());
}

bool activateWithListLoaded(Plenwick &root)
{
    root.activateWindow();
    if (!QTest::qWaitForWindowActive(&root))
        return false;
    return waitUntil([&] {
        PipelineList *list = listOf(root);
        return list && !list->isLoading();
    });
}

// `done` is called many times, so it must bear repetition. It is tested before any event is
// processed, and once more after the time is up, so a condition met in the last round still
// counts.
bool waitUntil(const std::function<bool()> &done, int limit)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limit) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents may leave deleteLater() requests pending when no outer event loop is
        // running, so they are delivered here; otherwise closed pages could linger and still be
        // found by name.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(1);
    }
    return done();
}

bool tapListedPipeline(Plenwick &root, const QString &id)
{
    QWidget *tile = nullptr;
    const bool shown = waitUntil([&] {
        settle();
        PipelineList *list = listOf(root);
        // The tile is looked up afresh in each round because a reload may replace it. The pointer
        // tapped below comes from the last, successful check.
        tile = list && !list->isLoading() ? find(&root, id) : nullptr;
        return tile && tile->isVisible();
    });
    if (!shown)
        return false;
    tap(tile);
    return true;
}

void typeInto(QWidget *root, const QString &fieldName, const QString &text)
{
    auto *field = find<OutlinedTextField>(root, fieldName);
    ASSERT_TRUE(field) << fieldName.toStdString();
    // Replaces the field's whole text instead of adding to it.
    field->setText(text);
    settle();
}

} // namespace plenwick::test
