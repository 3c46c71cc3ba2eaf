#pragma once

#include "pipeline/io/file_picker.h"
#include "pipeline/model/pipeline_detail.h"
#include "pipeline/services/api_client.h"
#include "pipeline/services/http_analytics_service.h"
#include "pipeline/services/identity_client.h"
#include "pipeline/services/memory_preference_store.h"
#include "pipeline/services/pipeline_service.h"
#include "pipeline/services/service_pack.h"
#include "support/recording_wake_lock.h"
#include "ui/shell/pipeline_list.h"
#include "ui/shell/plenwick.h"

#include <QSize>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>

namespace plenwick::test {

// A store that fails on demand, over a working local one.
class FailingStore : public PipelineService {
public:
    explicit FailingStore(std::shared_ptr<PreferenceStore> prefs);

    bool failList = false;
    bool failCreate = false;
    bool failDelete = false;
    bool failUpdate = false;

    bool isLocal() const override { return true; }
    QCoro::Task<PipelineListing> listPipelines(PageContext &context) override;
    QCoro::Task<QString> create(PageContext &context, PipelineDetail detail) override;
    QCoro::Task<void> update(PageContext &context, PipelineDetail detail) override;
    QCoro::Task<void> deletePipeline(PageContext &context, QString id) override;
    QCoro::Task<RuntimeConfig> getRuntime(PageContext &context, QString id) override;
    QCoro::Task<void> upsetRuntime(PageContext &context, QString id, RuntimeConfig config) override;
    QCoro::Task<QString> share(PageContext &context, QString id) override;
    QCoro::Task<Share> getShareConfig(PageContext &context, QString id) override;
    QCoro::Task<void> upsertShareConfig(PageContext &context, QString id, Share share) override;
    QCoro::Task<SharedPipeline> getSharedPipeline(PageContext &context, QString uid) override;
    QCoro::Task<void> createFromShare(PageContext &context, QString code) override;

private:
    std::shared_ptr<PipelineService> m_local;
};

// Preferences in memory whose writes fail once failWrites is set, as those on a full or
// read-only disk do; what was written before stays readable.
class FailingPreferenceStore : public MemoryPreferenceStore {
public:
    bool failWrites = false;

    void setString(const QString &key, const QString &value) override;
    void setStringList(const QString &key, const QStringList &value) override;
    void remove(const QString &key) override;

private:
    void checkWritable() const;
};

// A file picker that hands back what the test scripted, one answer per call: a file (its
// name may be empty), or a cancel. With nothing scripted it cancels.
class ScriptedPicker : public FilePicker {
public:
    struct Answer {
        bool cancel = false;
        QString name;
        QByteArray bytes;
    };

    std::deque<Answer> answers;
    int fileCalls = 0;
    // The folder dialog's answers, one per call; none (or nothing scripted) cancels.
    std::deque<std::optional<QString>> folders;
    int folderCalls = 0;
    QStringList lastExtensions;

    void scriptFile(QString name, QByteArray bytes) { answers.push_back({ false, name, bytes }); }
    void scriptCancel() { answers.push_back({ true, {}, {} }); }

    QCoro::Task<std::optional<PickedFile>> pickFile(
        QObject *context, QStringList extensions) override;
    QCoro::Task<std::optional<QString>> pickFolder(QObject *context) override;
};

// The services of a signed-out start, in memory, with analytics that only record.
struct Shell {
    std::shared_ptr<PreferenceStore> prefs;
    std::shared_ptr<HttpAnalyticsService> analytics;
    std::shared_ptr<ApiClient> apiClient;
    std::shared_ptr<ScriptedPicker> picker;
    std::shared_ptr<IdentityClient> identityClient;
    std::shared_ptr<RecordingWakeLock> wakeLock;
    std::unique_ptr<ServicePack> servicePack;

    // Over the local store of `prefs` (a new memory store when none), or over `store`; with
    // an identity client only when identityAddress is given.
    explicit Shell(std::shared_ptr<PreferenceStore> prefs = {},
        std::shared_ptr<PipelineService> store = {},
        QString baseAddress = QStringLiteral("https://api.example.invalid"),
        QString identityAddress = {});
    ~Shell();

    QStringList eventNames() const;
    // The root view, shown at `size`, settled.
    std::unique_ptr<Plenwick> showRoot(QSize size = { 420, 800 });
};

PipelineList *listOf(Plenwick &root);
// Makes root the active window, as the keyboard needs, and waits until its home list has
// loaded; false when either does not happen.
bool activateWithListLoaded(Plenwick &root);
// Processes events until `done` holds or `limit` ms have gone; returns `done()`.
bool waitUntil(const std::function<bool()> &done, int limit = 10000);

// Taps the tile of pipeline `id` once the home list has loaded and laid it out (a list that is
// reloading, or whose tiles have no place yet, would take the tap elsewhere); false when no
// such tile appears.
bool tapListedPipeline(Plenwick &root, const QString &id);
// Sets the text of a kit text field found by objectName, as typing it would.
void typeInto(QWidget *root, const QString &fieldName, const QString &text);

} // namespace plenwick::test
