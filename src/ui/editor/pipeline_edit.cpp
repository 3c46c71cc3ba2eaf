/*
 * Shows one pipeline in three tabs that change the shared document in place. Edits inside a tab
 * come back through changed(), while the page's add actions open a dialog or page whose save runs
 * saveNew. Both end in refresh(), which derives the context and the validity flags anew and passes
 * them to the titles, actions and tabs. The test file in m_testCtx is dropped on a change of tab
 * or pipeline. Callbacks hold the page by QPointer, since dialogs and store calls can outlast it.
 */
#include "ui/editor/pipeline_edit.h"

#include "pipeline/model/enum_names.h"
#include "pipeline/model/random_id.h"
#include "pipeline/services/analytics_service.h"
#include "pipeline/services/service_pack.h"
#include "ui/editor/column_edit_sheet.h"
#include "ui/editor/export_config_page.h"
#include "ui/editor/load_file_columns.h"
#include "ui/editor/pipeline_input.h"
#include "ui/editor/pipeline_output.h"
#include "ui/editor/pipeline_stages.h"
#include "ui/editor/stage_config_widget.h"
#include "ui/editor/store_change.h"
#include "ui/kit/adaptive_scaffold.h"
#include "ui/kit/icons.h"
#include "ui/kit/list_tile.h"
#include "ui/kit/loader_dialog.h"
#include "ui/kit/navigator_page_context.h"
#include "ui/kit/pressable.h"
#include "ui/kit/push_widget.h"
#include "ui/kit/tab_controller.h"
#include "ui/kit/theme.h"
#include "ui/models/column_edit_model.h"
#include "ui/models/editor_chain.h"
#include "ui/run/run_picker.h"

#include <QApplication>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

constexpr int bannerAnimationMs = 200;
constexpr QRgb bannerTint = 0xFFFFF59D;

// The page's add flows run here rather than in a lambda: a lambda's captures go with it
// while the store answers, this frame's parameters do not.
QCoro::Task<void> saveNewOn(QPointer<PipelineEdit> page, QWidget *context,
    std::function<void()> change, std::optional<StageType> addedStage)
{
    // With the page gone, the change is neither applied nor stored.
    if (!page)
        co_return;
    co_await page->saveNew(context, change, addedStage);
}

// The document comes as its own argument rather than from the page, so the columns go to the
// pipeline that was open when loading began, even if setDetail has since shown another.
QCoro::Task<void> loadColumnsInto(QPointer<PipelineEdit> page, bool wide, ServicePack *pack,
    std::shared_ptr<PipelineDetail> detail, QPointer<QWidget> picked,
    std::shared_ptr<ProcessorService> processor)
{
    // The picker's sheet may be gone by now; the page stays.
    const QPointer<QWidget> context = page ? QPointer<QWidget>(page.data()) : picked;
    const OnFileColumns onColumns = [page, pack, detail, context](ColumnList columns) {
        // The merge happens here, so storeChange below is given an empty change, and the refresh
        // shows the new columns before the store answers.
        detail->input.columns = mergeLoadedColumns(detail->input.columns, std::move(columns));
        if (page)
            page->refresh();
        // Not awaited: the user goes on while the store answers.
        startDetached(
            storeChange(context, *pack, detail, {}, { .loader = false }), showFailureOn(context));
    };
    co_await loadFileColumns(context, wide, processor, onColumns);
}

} // namespace

PipelineEdit::PipelineEdit(PipelineEditOptions options, QWidget *parent) :
    QWidget(parent), m_options(std::move(options))
{
    setObjectName(u"pipeline_edit"_s);
    // Both are dereferenced from here on. Q_ASSERT checks them in debug builds only.
    Q_ASSERT(m_options.detail && m_options.servicePack);
    m_tabController = new TabController(3, this);
    // The chain comes before the tabs because their constructors take m_ctx.
    auto chain = rebuildEditorChain(*m_options.detail, m_options.wide, m_options.servicePack);
    m_ctx = chain.ctx;

    m_tabs = new QStackedWidget;
    m_tabs->setObjectName(u"editor_tabs"_s);
    m_input = new pages::PipelineInput(
        m_options.detail, *m_options.servicePack,
        [self = QPointer(this)] {
            if (self)
                self->changed();
        },
        m_ctx);
    // The pages are added in the order of EditorTab, so that int(tab) is the page's index in the
    // stack; setDetail relies on it.
    m_tabs->addWidget(m_input);
    m_stages = makeStages();
    m_tabs->addWidget(m_stages);
    m_output = makeOutput();
    m_tabs->addWidget(m_output);

    m_banner = new QFrame;
    m_banner->setObjectName(u"test_file_banner"_s);
    // A plain child widget does not paint its palette's window colour unless this is set, and the
    // tint would not show.
    m_banner->setAutoFillBackground(true);
    QPalette palette = m_banner->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(bannerTint));
    palette.setColor(QPalette::WindowText, Qt::black);
    m_banner->setPalette(palette);
    auto *shadow = new QGraphicsDropShadowEffect(m_banner);
    shadow->setBlurRadius(6);
    shadow->setOffset(0, 3);
    m_banner->setGraphicsEffect(shadow);
    auto *bannerLayout = new QVBoxLayout(m_banner);
    bannerLayout->setContentsMargins(0, 0, 0, 0);
    auto *remove = new QToolButton;
    remove->setObjectName(u"test_file_delete"_s);
    remove->setToolTip(u"Remove test file"_s);
    remove->setAccessibleName(u"Remove test file"_s);
    remove->setAutoRaise(true);
    remove->setIcon(kitIcon(u"delete"_s, Qt::black));
    m_bannerTile = new ListTile(QString(), QString(), nullptr, remove);
    // The banner tells; only its remove button acts.
    makeUnpressable(m_bannerTile);
    bannerLayout->addWidget(m_bannerTile);
    // Removal takes the same path as a new test file, so the refresh also tells the Stages tab
    // that it is gone.
    connect(remove, &QToolButton::clicked, this, [this] { setStageTrial(std::nullopt); });
    // Hidden at height 0 is the state from which syncBanner unfolds it.
    m_banner->setMaximumHeight(0);
    m_banner->hide();

    // The back button needs both a title and the narrow layout: openPipelineEditor gives a title
    // with wide false and gets one, a pane without a title does not.
    m_scaffold = new AdaptiveScaffold({
        .wide = m_options.wide,
        .tabs = { u"Input"_s, u"Stages"_s, u"Output"_s },
        .body = m_tabs,
        .actions = actionsOf(EditorTab::input),
        .title = m_options.title.value_or(QString()),
        .tabController = m_tabController,
        .tabBarElevation = 0,
        .banner = m_banner,
        .showBack = m_options.title.has_value() && !m_options.wide,
    });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scaffold);
    // The tab strip settles on an index before the actions follow it.
    connect(m_tabController, &TabController::indexChanged, this, [this](int index) {
        m_tabs->setCurrentIndex(index);
        // Leaving a tab drops the test file, so coming back to Stages shows no banner. m_tabIndex
        // must be set before refresh(), which chooses the actions by it.
        m_testCtx.reset();
        m_tabIndex = index;
        refresh();
    });
    // So far only m_ctx was taken from the chain; this call sets the validity flags and the title
    // colours.
    refresh();
}

PipelineEdit::~PipelineEdit() = default;

// Empty without a test file. Unlike the title in the banner, this stem is not shortened to the
// width.
QString PipelineEdit::bannerStem() const
{
    return m_testCtx ? splitFileName(m_testCtx->fileName).stem : QString();
}

QString PipelineEdit::bannerExtension() const
{
    return m_testCtx ? splitFileName(m_testCtx->fileName).extension : QString();
}

// The comparison is by pointer. The same object may have been changed in place, for which a
// refresh is enough; another object needs new tabs, as each tab is built around its document.
void PipelineEdit::setDetail(std::shared_ptr<PipelineDetail> detail)
{
    if (detail == m_options.detail) {
        refresh();
        return;
    }
    // Leaving a pipeline whose last change the store refused sends it once more.
    startDetached(storeUnsaved(this, *m_options.servicePack, m_options.detail, { .loader = false }),
        showFailureOn(this));
    // Replaced only after storeUnsaved above was given the former pipeline.
    m_options.detail = std::move(detail);
    m_testCtx.reset();
    // The tabs hold the pipeline they show; the input tab keeps only its list choice.
    const int current = m_tabs->currentIndex();
    auto *oldInput = m_input;
    m_input = new pages::PipelineInput(
        m_options.detail, *m_options.servicePack,
        [self = QPointer(this)] {
            if (self)
                self->changed();
        },
        m_ctx);
    // The new page goes in before the old one comes out, so the others end at their places: Stages
    // moves from 1 to 2 and back to 1. removeWidget does not delete the page, hence deleteLater,
    // which waits for the event loop in case a handler of the old tab is still running.
    m_tabs->insertWidget(int(EditorTab::input), m_input);
    m_tabs->removeWidget(oldInput);
    oldInput->deleteLater();
    for (const EditorTab tab : { EditorTab::stages, EditorTab::output }) {
        const int i = int(tab);
        // At index i until the new page is inserted there, so it has to be fetched first.
        QWidget *old = m_tabs->widget(i);
        QWidget *fresh = nullptr;
        if (tab == EditorTab::stages) {
            m_stages = makeStages();
            fresh = m_stages;
        } else {
            m_output = makeOutput();
            fresh = m_output;
        }
        m_tabs->insertWidget(i, fresh);
        m_tabs->removeWidget(old);
        old->deleteLater();
    }
    m_tabs->setCurrentIndex(current);
    // The new tabs were built with the former pipeline's m_ctx; this call derives the right one
    // and syncs them with it.
    refresh();
}

// A value sets or replaces the test file, nullopt removes it.
void PipelineEdit::setStageTrial(std::optional<StageTrial> testCtx)
{
    m_testCtx = std::move(testCtx);
    refresh();
}

// Only derives and displays: it neither stores the document nor calls the opener's refresh. m_ctx
// has to be assigned before the syncs, which hand it to the Input and Output tabs.
void PipelineEdit::refresh()
{
    EditorChain chain
        = rebuildEditorChain(*m_options.detail, m_options.wide, m_options.servicePack);
    m_ctx = std::move(chain.ctx);
    m_stagesInvalid = chain.stagesInvalid;
    m_outputsInvalid = chain.outputsInvalid;
    const QColor red = QColor::fromRgba(currentColorScheme().error);
    // A default QColor is an invalid colour, not black; it is passed when there is nothing to
    // report.
    m_scaffold->setTabTitleColor(int(EditorTab::stages), m_stagesInvalid ? red : QColor());
    m_scaffold->setTabTitleColor(int(EditorTab::output), m_outputsInvalid ? red : QColor());
    m_scaffold->setActions(actionsOf(EditorTab(m_tabIndex)));
    m_input->sync(m_ctx);
    m_output->sync(m_ctx);
    m_stages->sync(m_testCtx);
    syncBanner();
}

// Used by the constructor and by setDetail, so a replaced tab is wired like the first one.
PipelineOutput *PipelineEdit::makeOutput()
{
    return new PipelineOutput(
        m_options.detail, *m_options.servicePack, m_ctx, [self = QPointer(this)] {
            if (self)
                self->changed();
        });
}

void PipelineEdit::syncBanner()
{
    // A test file alone is not enough: the banner belongs to the Stages tab.
    const bool shown
        = EditorTab(m_tabController->index()) == EditorTab::stages && m_testCtx.has_value();
    if (shown) {
        const FileNameParts parts = splitFileName(m_testCtx->fileName);
        // Only the stem is shortened, so the extension stays readable. It gets the page's width
        // less 140, but at least 80: 260 pixels on a page 400 wide, and 80 rather than 60 on one
        // 200 wide.
        const QString stem
            = fontMetrics().elidedText(parts.stem, Qt::ElideRight, std::max(80, width() - 140));
        m_bannerTile->setTitle(stem + parts.extension);
        m_bannerTile->setAccessibleName(m_testCtx->fileName);
    }
    // isVisibleTo ignores whether the page itself is on screen, so this also works before it is
    // shown. A banner already up returns here with its new text set and does not unfold again.
    if (shown == m_banner->isVisibleTo(this))
        return;
    if (!shown) {
        // Back to height 0 at once, so that the next showing unfolds from the start.
        m_banner->setMaximumHeight(0);
        m_banner->hide();
        return;
    }
    m_banner->show();
    // Owned by the banner and deleted when it stops. The end value becomes the banner's lasting
    // maximum height.
    auto *animation = new QPropertyAnimation(m_banner, "maximumHeight", m_banner);
    animation->setDuration(bannerAnimationMs);
    animation->setStartValue(0);
    animation->setEndValue(m_bannerTile->sizeHint().height());
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

PipelineStages *PipelineEdit::makeStages()
{
    QPointer self(this);
    return new PipelineStages({
        .detail = m_options.detail,
        .onChanged =
            [self] {
                if (self)
                    self->changed();
            },
        .servicePack = m_options.servicePack,
        .wide = m_options.wide,
        .onStageTrial =
            [self](StageTrial testCtx) {
                if (self)
                    self->setStageTrial(std::move(testCtx));
            },
    });
}

// Called by the tabs after an edit. The page's own add flows go through saveNew, which refreshes
// the page but does not call the opener's refresh.
void PipelineEdit::changed()
{
    refresh();
    if (m_options.refresh)
        m_options.refresh();
}

std::vector<ScaffoldAction> PipelineEdit::actionsOf(EditorTab tab)
{
    QPointer self(this);
    // Turns a member function into an action that does nothing once the page is gone. addEntry
    // takes a second argument, so its two actions have lambdas of their own.
    const auto act = [self](void (PipelineEdit::*flow)(QWidget *)) {
        return [self, flow](QWidget *context) {
            if (self)
                (self->*flow)(context);
        };
    };
    switch (tab) {
    case EditorTab::input:
        return {
            { u"Add column"_s,
                [self](QWidget *context) {
                    if (self)
                        self->addEntry(context, false);
                } },
            { u"Add variable"_s,
                [self](QWidget *context) {
                    if (self)
                        self->addEntry(context, true);
                } },
            { u"Load columns from file"_s, act(&PipelineEdit::loadColumns) },
        };
    case EditorTab::stages:
        return { { u"Add stage"_s, act(&PipelineEdit::addStage) } };
    case EditorTab::output:
        // Output leaves the switch for the return below it, which gives the function a result on
        // every path.
        break;
    }
    return { { u"Add output"_s, act(&PipelineEdit::addOutput) } };
}

// The pack and the document are copied into the frame before the wait, so storing does not depend
// on the page, which may be destroyed or show another pipeline meanwhile.
QCoro::Task<void> PipelineEdit::saveNew(
    QWidget *context, std::function<void()> change, std::optional<StageType> addedStage)
{
    QPointer self(this);
    ServicePack *pack = m_options.servicePack;
    const auto detail = m_options.detail;
    // Losing the focus makes a line edit emit editingFinished, so text still being typed can be
    // taken over before the change is stored.
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    std::function<void()> logged = change;
    // The event is tied to the change itself and so is logged only if storeChange runs it. It is
    // detached, so that logging does not hold up the save.
    if (addedStage) {
        logged = [pack, change, type = *addedStage] {
            startDetached(pack->analyticsService().logEvent(
                              u"StageAdded"_s, { { u"type"_s, enumText(type) } }),
                logFailure(u"logging a usage event"_s));
            change();
        };
    }
    co_await storeChange(context, *pack, detail, logged);
    // The page may have closed during the wait, so it is tested again.
    if (self)
        self->refresh();
}

void PipelineEdit::addEntry(QWidget *context, bool variable)
{
    // The new entry has no name, the type text and a fresh id, and is not yet in the document; a
    // dialog left without saving changes nothing there. On saving, this same object is appended,
    // with whatever the dialog has set in it.
    auto column = std::make_shared<TableColumn>(QString(), ColumnType::text, randomId());
    QPointer self(this);
    const auto detail = m_options.detail;
    const ColumnSave save = [self, detail, column, variable](QWidget *sheet) {
        return saveNewOn(
            self, sheet,
            [detail, column, variable] {
                (variable ? detail->input.variables : detail->input.columns).push_back(column);
            },
            std::nullopt);
    };
    showEditDialog(context, m_ctx, column, variable ? EditKind::variable : EditKind::column, save);
}

// Two steps follow each other: selectRun lets the user pick a file, then loadColumnsInto asks how
// to read its header and merges the result. Layout, pack and document are taken now, so the later
// steps need not ask the page.
void PipelineEdit::loadColumns(QWidget *context)
{
    QPointer self(this);
    const bool wide = m_options.wide;
    ServicePack *pack = m_options.servicePack;
    const auto detail = m_options.detail;
    const OnPicked onPicked = [self, wide, pack, detail](QWidget *picked, QString,
                                  std::shared_ptr<ProcessorService> processor) {
        return loadColumnsInto(self, wide, pack, detail, picked, processor);
    };
    startDetached(selectRun(context, *pack, { .wide = wide }, onPicked), showFailureOn(context));
}

void PipelineEdit::addStage(QWidget *context)
{
    // Logged when the settings open, whether or not a stage is saved; saveNew logs "StageAdded"
    // for the save.
    startDetached(m_options.servicePack->analyticsService().logEvent(u"AddingStage"_s),
        logFailure(u"logging a usage event"_s));
    QPointer self(this);
    const auto detail = m_options.detail;
    // The main context: a save-as name clashes with every side table and the main table.
    startDetached(
        openStageSettings(context, nullptr, m_ctx, StageSettingsMode::add,
            [self, detail](QWidget *page, PipelineStage stage) {
                // Passing the type makes saveNew log the addition; columns, variables and outputs
                // pass nullopt and are not logged there.
                const StageType type = stage.type;
                return saveNewOn(
                    self, page, [detail, stage] { detail->stages.push_back(stage); }, type);
            }),
        showFailureOn(context));
}

// The output joins the document only in the save callback, so settings closed without saving leave
// it as it was.
void PipelineEdit::addOutput(QWidget *context)
{
    QPointer self(this);
    const auto detail = m_options.detail;
    startDetached(openExportSettings(context, m_options.wide, m_ctx, std::nullopt,
                      [self, detail](QWidget *page, ExportConfig output) {
                          return saveNewOn(
                              self, page, [detail, output] { detail->exports.push_back(output); },
                              std::nullopt);
                      }),
        showFailureOn(context));
}

// The page edits the caller's own document, so the caller's pointer shows the changes when the
// task completes. The pack is held by address and must outlive the task.
QCoro::Task<void> openPipelineEditor(
    QWidget *context, ServicePack &pack, std::shared_ptr<PipelineDetail> detail)
{
    auto *page = new PipelineEdit({
        .detail = detail,
        .servicePack = &pack,
        .title = detail->name,
        .wide = false,
    });
    // The opener can be destroyed while the editor is open; the last store is then skipped, as it
    // has no context to run on.
    QPointer<QWidget> opener(context);
    co_await pushWidget(context, false, page);
    // Left with a change the store refused: it is sent once more before the list reloads.
    if (opener)
        co_await storeUnsaved(opener, pack, detail);
}

} // namespace plenwick
