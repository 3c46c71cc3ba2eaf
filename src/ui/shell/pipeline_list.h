#pragma once

#include "pipeline/model/pipeline_detail.h"
#include "pipeline/services/pipeline_service.h"
#include "ui/kit/navigator_page_context.h"
#include "ui/shell/url_opener.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QStackedWidget;
class QVBoxLayout;

namespace plenwick {

class FloatingButton;
class OverlayLoader;
class PipelineOperator;
class ServicePack;

// The root view's theme setter ("dark", "light" or "system").
using SetThemeMode = std::function<QCoro::Task<void>(QString value)>;

// The home page: the stored pipelines of the current store. Every refresh lists them anew;
// while a listing is pending the last list stays under a 40 % black layer with a spinner. A
// failed listing shows "There was an error :(" with "Try again". The layout flag `wide`
// (width above 1000 and height / width below 0.8) is decided on every layout and written
// into the REST client. Narrow, the pipelines are tiles that open their actions, with a "+"
// button for a new one; with no pipelines, four ways to start. Stored pipelines that do not
// read are listed by their ids with Delete, and one error dialog after the listing says what
// did not read.
class PipelineList : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool wide READ isWide)
    Q_PROPERTY(bool loading READ isLoading)
    Q_PROPERTY(bool failed READ hasFailed)
public:
    PipelineList(SetThemeMode setThemeMode, QString themeMode, ServicePack &servicePack,
        ProductLinks links = {}, QWidget *parent = nullptr);
    ~PipelineList() override;

    static bool wideFor(QSize size);

    bool isWide() const { return m_wide; }
    bool isLoading() const { return m_loading; }
    bool hasFailed() const { return m_failed; }
    // The theme text as the root view read it, handed on to the settings page.
    QString themeMode() const { return m_themeMode; }
    // The last list that arrived. The tiles, their actions and the editor share these
    // objects, so an edit made anywhere shows everywhere without a reload.
    const std::vector<std::shared_ptr<PipelineDetail>> &pipelines() const { return m_pipelines; }
    // The stored pipelines of the last list that did not read.
    const std::vector<UnreadablePipeline> &unreadable() const { return m_unreadable; }

    // Lists the pipelines again; the newest request wins.
    void refresh();
    // The settings page, without waiting for it.
    void openSettings();
    // The creation flow: the name sheet, then the store, then (narrow) the editor.
    QCoro::Task<void> addPipeline();
    // Stores a copy of the first sample pipeline under a new id, then refreshes.
    QCoro::Task<void> loadSamplePipeline();
    // The actions of one listed pipeline, on this page; `refresh` redraws what shows the
    // pipeline afterwards (none: this page reloads).
    std::shared_ptr<PipelineOperator> operatorFor(
        std::shared_ptr<PipelineDetail> detail, bool valid, std::function<void()> refresh = {});

Q_SIGNALS:
    // After every listing has come back, or failed.
    void listed();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The pages of m_pages, in the order they are added.
    enum class Page { list, failure };

    QCoro::Task<void> load(int generation);
    // Deletes a pipeline that did not read, by its id, then lists again.
    QCoro::Task<void> deleteUnreadable(QString id);
    // Shows what the last listing could not read, once, when the page can show dialogs.
    QCoro::Task<void> reportDamage();
    QCoro::Task<void> openEditor(std::shared_ptr<PipelineDetail> detail);
    QCoro::Task<void> openAllSamples();
    void openTutorial();
    void openActions(std::shared_ptr<PipelineDetail> detail, bool valid);
    void logEvent(const QString &name);
    void setLoading(bool loading);
    void showPage(Page page);
    void rebuildBody();
    QWidget *listWidget();
    QWidget *narrowList();
    QWidget *landing();
    QWidget *wideList();
    QWidget *errorPage();
    QWidget *appBar();
    void placeFloatingButton();

    SetThemeMode m_setThemeMode;
    QString m_themeMode;
    ServicePack &m_servicePack;
    ProductLinks m_links;
    // Shared with running store calls, which may outlive the page.
    std::shared_ptr<NavigatorPageContext> m_context;
    std::vector<std::shared_ptr<PipelineDetail>> m_pipelines;
    std::vector<UnreadablePipeline> m_unreadable;
    // Not yet shown: the first listing comes back before the page is on the navigator.
    QString m_pendingDamage;
    bool m_wide = false;
    bool m_loading = false;
    bool m_failed = false;
    int m_generation = 0;

    OverlayLoader *m_overlay = nullptr;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_frame = nullptr;
    QWidget *m_appBarLine = nullptr;
    QVBoxLayout *m_bodyHolder = nullptr;
    QPointer<QWidget> m_body;
    FloatingButton *m_addButton = nullptr;
};

} // namespace plenwick
