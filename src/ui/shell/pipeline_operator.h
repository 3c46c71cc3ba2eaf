#pragma once

#include "pipeline/io/processor_service.h"
#include "pipeline/model/pipeline_detail.h"
#include "pipeline/model/runtime_config.h"
#include "pipeline/model/share.h"
#include "ui/kit/form_save.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <functional>
#include <memory>

class QWidget;

namespace plenwick {

class NavigatorPageContext;
class ServicePack;

// What a user can do with one stored pipeline: run, edit, rename, share and delete it. Its
// view is the actions sheet of the narrow list; the wide list and the shared-pipeline page
// call the operations. It shares the listed pipeline with the list, its editor and its pending
// calls, so a rename made here shows wherever the pipeline is shown; every running operation
// keeps it alive. A store call that fails closes its loader, opens
// nothing further and shows its text (an empty text follows the store's own error dialog).
class PipelineOperator : public std::enable_shared_from_this<PipelineOperator> {
public:
    struct Config {
        std::shared_ptr<PipelineDetail> detail; // the list's own object, edited in place
        bool valid = false;
        ServicePack *pack = nullptr;
        std::function<void()> refresh; // of the list that shows the pipeline
        bool wide = false;
        // The page the actions open their pages and forms on (the sheet closes first).
        QWidget *parentContext = nullptr;
        // The store's dialogs and the sign-in page go there.
        std::shared_ptr<NavigatorPageContext> pageContext;
    };

    static std::shared_ptr<PipelineOperator> create(Config config);

    const PipelineDetail &detail() const { return *m_detail; }
    const std::shared_ptr<PipelineDetail> &sharedDetail() const { return m_detail; }
    bool isWide() const { return m_wide; }
    // The list re-judges the pipeline after an edit; the actions sheet follows it.
    void setValid(bool valid) { m_valid = valid; }

    // The actions sheet (objectName "pipeline_actions"): five tiles, each closing the sheet
    // before it acts; Delete closes it after.
    QWidget *makeActionsSheet();

    // Fetches the run settings, then opens the empty-table or the file loader; does not wait.
    QCoro::Task<void> run(QWidget *context, std::shared_ptr<ProcessorService> processor);
    // A shared run, with the run settings the shared page built (share settings included).
    QCoro::Task<void> runWith(QWidget *context, std::shared_ptr<RuntimeConfig> config,
        std::shared_ptr<ProcessorService> processor);
    // Opens the editor; refreshes when it closes. Does not wait.
    void edit(QWidget *context);
    // The name sheet, then the pipeline is stored (after Cancel too) and the list refreshed.
    QCoro::Task<void> rename(QWidget *context);
    // No confirmation.
    QCoro::Task<void> deletePipeline(QWidget *context);
    // The form with "Share with code" and "Share with link".
    QCoro::Task<void> share(QWidget *context);
    QCoro::Task<void> shareCode(QWidget *context);
    QCoro::Task<void> shareLink(QWidget *context);

private:
    explicit PipelineOperator(Config config);
    void refreshList() const;
    QCoro::Task<SaveResult> saveShareLink(QWidget *form, std::shared_ptr<Share> edited);

    std::shared_ptr<PipelineDetail> m_detail;
    bool m_valid;
    ServicePack &m_pack;
    std::function<void()> m_refresh;
    bool m_wide;
    QPointer<QWidget> m_parentContext;
    std::shared_ptr<NavigatorPageContext> m_pageContext;
};

} // namespace plenwick
