/*
 * Keeps the home page in step with the store and starts the flows that change what is stored.
 * refresh() shows the loader and starts load() under a new generation number; the listing that
 * still carries the newest number replaces the shared pipeline objects, picks the page and has
 * rebuildBody() make a wide, narrow or landing body. Stored changes are not patched into the list
 * but followed by another refresh(). The flows are coroutines that hold the page by QPointer and
 * test it before touching the page again, because it can be destroyed while they wait.
 */
#include "ui/shell/pipeline_list.h"

#include "pipeline/model/random_id.h"
#include "pipeline/model/shared_pipeline.h"
#include "pipeline/services/analytics_service.h"
#include "pipeline/services/api_client.h"
#include "pipeline/services/pipeline_service.h"
#include "pipeline/services/service_pack.h"
#include "ui/editor/pipeline_edit.h"
#include "ui/kit/buttons.h"
#include "ui/kit/divider.h"
#include "ui/kit/floating_button.h"
#include "ui/kit/loader_dialog.h"
#include "ui/kit/navigator.h"
#include "ui/kit/navigator_page_context.h"
#include "ui/kit/overlay_loader.h"
#include "ui/kit/push_widget.h"
#include "ui/kit/theme.h"
#include "ui/kit/theme_metrics.h"
#include "ui/shell/beginner_tutorial.h"
#include "ui/shell/demo_list.h"
#include "ui/shell/demo_pipelines.h"
#include "ui/shell/edit_name.h"
#include "ui/shell/landing.h"
#include "ui/shell/pipeline_list_wide.h"
#include "ui/shell/pipeline_operator.h"
#include "ui/shell/pipeline_tile.h"
#include "ui/shell/pipeline_validity.h"
#include "ui/shell/session.h"
#include "ui/shell/settings.h"
#include "ui/shell/unreadable_pipeline_tile.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <memory>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

constexpr int wideMinimumWidth = 1000;
constexpr double wideMaximumRatio = 0.8;
constexpr int floatingMargin = 16;

// The state of one creation flow, shared by the flow and the name sheet's save.
struct CreationFlow {
    // Stays false when the sheet is cancelled or no try to save succeeded.
    bool saved = false;
    // In a share import, detail holds nothing but the id made for it, so the editor must not be
    // opened on it.
    bool shareImport = false;
    PipelineDetail detail;
};

// One try at saving, made from the name sheet. The parameters are taken by value so that they live
// in the coroutine's frame: the page may be gone before the store answers, and references to the
// caller's strings could dangle.
QCoro::Task<SaveResult> saveNewPipeline(QPointer<PipelineList> page, ServicePack *servicePack,
    std::shared_ptr<NavigatorPageContext> context, std::shared_ptr<CreationFlow> flow, QString name,
    QString description, bool isShareImport)
{
    if (isShareImport) {
        // The service has copied the shared pipeline already.
        flow->saved = true;
        flow->shareImport = true;
        if (page)
            page->refresh();
        co_return SaveResult::close;
    }
    flow->detail.name = name;
    flow->detail.description = description;
    // Optional rather than a plain string, since an empty message still means that the create
    // failed and the sheet must stay open. It also carries the error out of the catch block, where
    // C++ allows no co_await.
    std::optional<QString> failure;
    try {
        // Scoped to the try block, so the guard is gone before an error dialog opens.
        LoaderGuard loader(page);
        const auto store = servicePack->sharedPipelineService();
        co_await store->create(*context, flow->detail);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (failure) {
        // An empty text follows the store's own error dialog.
        if (page && !failure->isEmpty())
            co_await showError(page, *failure);
        // The sheet stays open for another try, or Cancel.
        co_return SaveResult::stayOpen;
    }
    flow->saved = true;
    // Not awaited, so the sheet closes without waiting for the event to be sent.
    startDetached(servicePack->analyticsService().logEvent(u"PipelineCreated"_s),
        logFailure(u"logging a usage event"_s));
    co_return SaveResult::close;
}

// A function rather than a coroutine lambda: a lambda's captures go with the lambda object, while
// this parameter stays in the coroutine's frame. With the page gone the task simply finishes.
QCoro::Task<void> addOn(QPointer<PipelineList> page)
{
    if (page)
        co_await page->addPipeline();
}

QCoro::Task<void> addThenRefresh(QPointer<PipelineList> page)
{
    // Waits for the whole flow, including the editor if one opens, and then lists again even when
    // the sheet was cancelled.
    co_await page->addPipeline();
    if (page)
        page->refresh();
}

} // namespace

// The service pack is kept by reference and must outlive the page. The first refresh() comes last
// because it uses the page stack and the overlay.
PipelineList::PipelineList(SetThemeMode setThemeMode, QString themeMode, ServicePack &servicePack,
    ProductLinks links, QWidget *parent) :
    QWidget(parent),
    m_setThemeMode(std::move(setThemeMode)), m_themeMode(std::move(themeMode)),
    m_servicePack(servicePack), m_links(std::move(links)),
    m_context(pageContextFor(this, servicePack))
{
    setObjectName(u"pipeline_list"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget;
    m_frame = new QWidget;
    auto *frameLayout = new QVBoxLayout(m_frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->setSpacing(0);
    frameLayout->addWidget(appBar());
    m_appBarLine = makeDivider();
    frameLayout->addWidget(m_appBarLine);
    m_bodyHolder = new QVBoxLayout;
    m_bodyHolder->setContentsMargins(0, 0, 0, 0);
    frameLayout->addLayout(m_bodyHolder, 1);
    // No layout holds this button; placeFloatingButton() puts it over the body.
    m_addButton = new FloatingButton(m_frame);
    m_addButton->setObjectName(u"add_pipeline"_s);
    m_addButton->setToolTip(u"Increment"_s);
    // No refresh is needed here: the button shows only in the narrow layout, where a newly saved
    // pipeline opens in the editor and openEditor() refreshes once that closes.
    connect(m_addButton, &QPushButton::clicked, this,
        [this] { startDetached(addPipeline(), showFailureOn(this)); });
    // The order gives index 0 to Page::list and 1 to Page::failure, which showPage() casts
    // straight to an index.
    m_pages->addWidget(m_frame);
    m_pages->addWidget(errorPage());
    m_overlay = new OverlayLoader(m_pages);
    outer->addWidget(m_overlay);
    refresh();
}

PipelineList::~PipelineList() = default;

// Both limits are exclusive: 1200 by 900 gives 0.75 and is wide, 1200 by 960 gives exactly 0.8 and
// is not, and a width of 1000 is never wide. The width test comes first, so a width of 0 does not
// reach the division.
bool PipelineList::wideFor(QSize size)
{
    return size.width() > wideMinimumWidth
        && double(size.height()) / size.width() < wideMaximumRatio;
}

// Each call outdates the ones still running. If listing 3 comes back after listing 4 was started,
// load() drops it without touching the page, and the loader stays until 4 is done.
void PipelineList::refresh()
{
    setLoading(true);
    startDetached(load(++m_generation), showFailureOn(this));
}

QCoro::Task<void> PipelineList::load(int generation)
{
    QPointer self(this);
    const auto context = m_context;
    const auto store = m_servicePack.sharedPipelineService();
    std::optional<PipelineListing> listing;
    QString failure;
    try {
        listing = co_await store->listPipelines(*context);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // A newer refresh has its own result coming.
    if (!self || generation != m_generation)
        co_return;
    // From here on this is the newest listing and the page still exists. A failed listing leaves
    // m_pipelines and m_unreadable as they were, so the old list is back under the loader as soon
    // as a retry starts.
    m_failed = !listing;
    m_pendingDamage.clear();
    if (listing) {
        // Only the list's own references go. An open editor or action sheet holds its
        // PipelineDetail by shared_ptr and carries on with the old object.
        m_pipelines.clear();
        for (PipelineDetail &detail : listing->pipelines)
            m_pipelines.push_back(std::make_shared<PipelineDetail>(std::move(detail)));
        m_unreadable = std::move(listing->unreadable);
        for (const UnreadablePipeline &unreadable : m_unreadable)
            qWarning("stored pipeline %s does not read: %s", qUtf8Printable(unreadable.id),
                qUtf8Printable(unreadable.error));
        m_pendingDamage = unreadableListingText(listing->listUnreadable, m_unreadable);
    } else {
        qWarning("listing the pipelines failed: %s", qUtf8Printable(failure));
    }
    setLoading(false);
    showPage(m_failed ? Page::failure : Page::list);
    rebuildBody();
    Q_EMIT listed();
    // Comes last, since the dialog may stay open for long and listed() should not wait for it.
    // Nothing of the page is used afterwards.
    co_await reportDamage();
}

QCoro::Task<void> PipelineList::reportDamage()
{
    // Once per listing, over the list as it now shows.
    if (m_pendingDamage.isEmpty() || !m_context->isAlive())
        co_return;
    const auto context = m_context;
    // The text is taken out before the wait, so a show event while the dialog is open finds it
    // empty and no second dialog follows. When the check above returns early, the text stays for
    // the next showEvent().
    co_await context->showError(std::exchange(m_pendingDamage, QString()));
}

QCoro::Task<void> PipelineList::deleteUnreadable(QString id)
{
    QPointer self(this);
    const auto context = m_context;
    const auto store = m_servicePack.sharedPipelineService();
    QString failure;
    try {
        LoaderGuard loader(this);
        co_await store->deletePipeline(*context, id);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    // Lists again after a failure too, so the page shows what the store really holds. It starts
    // before the error dialog and does not wait for it to be closed.
    refresh();
    // An empty text follows the store's own error dialog.
    if (!failure.isEmpty())
        co_await showError(this, failure);
}

void PipelineList::setLoading(bool loading)
{
    // Starting to load also leaves the error page, so that the loader lies over the last list.
    // When loading ends, load() chooses the page.
    m_loading = loading;
    if (loading)
        showPage(Page::list);
    m_overlay->setLoading(loading);
}

void PipelineList::showPage(Page page)
{
    m_pages->setCurrentIndex(int(page));
}

void PipelineList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool wide = wideFor(size());
    // The sign-in page that the REST client opens takes the layout of this moment.
    m_servicePack.apiClient().setWide(wide);
    // The body is rebuilt only when the layout flips, not on every resize, because a rebuild loses
    // what its widgets hold, such as the scroll position and the selected pipeline.
    if (wide != m_wide) {
        m_wide = wide;
        rebuildBody();
    }
    placeFloatingButton();
}

void PipelineList::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A text that reportDamage() had to hold back gets another chance here; with none pending the
    // call returns at once.
    startDetached(reportDamage(), showFailureOn(this));
}

void PipelineList::placeFloatingButton()
{
    // For a size hint of 56 by 56 on a page of 400 by 700 the button goes to x = 400 - 56 - 16 =
    // 328 and y = 700 - 56 - 16 = 628.
    const QSize hint = m_addButton->sizeHint();
    m_addButton->resize(hint);
    // The frame fills the page but takes its new size only after this page's resize.
    m_addButton->move(
        width() - hint.width() - floatingMargin, height() - hint.height() - floatingMargin);
    // A body added after the button is stacked above it and would cover it.
    m_addButton->raise();
}

void PipelineList::rebuildBody()
{
    if (m_body) {
        // A control inside the old body may still be handling its click, so the body is deleted
        // later, from the event loop. Hidden, it takes no room beside the new one until then.
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = listWidget();
    m_bodyHolder->addWidget(m_body);
    m_appBarLine->setVisible(m_wide);
    m_addButton->setVisible(!m_wide);
    // The wide list has its own "add_pipeline"; the key names the control the user sees.
    m_addButton->setObjectName(m_wide ? QString() : u"add_pipeline"_s);
    // A new body joins the end of the window's Tab order; the floating button, drawn over
    // the list's end, comes after the list's last control, as it is read.
    // (Qt orders only widgets that take the focus.)
    QWidget *last = nullptr;
    // Follows the Tab chain from the body through its descendants and stops where the chain leaves
    // it. Widgets without Qt::TabFocus, such as plain labels, are passed over, so last is the
    // final real stop, or null if there is none.
    for (QWidget *next = m_body->nextInFocusChain(); next != m_body && m_body->isAncestorOf(next);
         next = next->nextInFocusChain()) {
        if (next->focusPolicy() & Qt::TabFocus)
            last = next;
    }
    if (last)
        QWidget::setTabOrder(last, m_addButton);
    placeFloatingButton();
}

QWidget *PipelineList::listWidget()
{
    // The wide list brings its own empty state. The narrow landing needs both lists to be empty:
    // with only unreadable pipelines left, their tiles must still show so that they can be
    // deleted.
    if (m_wide)
        return wideList();
    return m_pipelines.empty() && m_unreadable.empty() ? landing() : narrowList();
}

QWidget *PipelineList::narrowList()
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"pipeline_list_view"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The keyboard stops at the tiles, which scroll into sight; the area is no stop.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    // The bottom margin leaves free space below the last row, where the floating button lies over
    // the list.
    column->setContentsMargins(0, 0, 0, 88);
    column->setSpacing(0);
    for (const std::shared_ptr<PipelineDetail> &detail : m_pipelines) {
        // Judged once per build and captured by the click handler. The shared detail follows later
        // edits, but this verdict changes only with the next rebuild.
        const bool valid = listedPipelineValid(*detail, &m_servicePack, m_wide);
        auto *tile = new PipelineTile(*detail, valid);
        connect(
            tile, &ListTile::clicked, this, [this, detail, valid] { openActions(detail, valid); });
        column->addWidget(tile);
        column->addWidget(makeDivider());
    }
    QPointer self(this);
    const auto onDelete = [self](QString id) {
        if (self)
            startDetached(self->deleteUnreadable(std::move(id)), showFailureOn(self));
    };
    for (UnreadablePipelineTile *tile : makeUnreadableTiles(m_unreadable, onDelete)) {
        column->addWidget(tile);
        column->addWidget(makeDivider());
    }
    column->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

QWidget *PipelineList::landing()
{
    // Create goes through addThenRefresh(), so unlike the floating button it lists again even
    // after a cancelled sheet.
    return makeLanding(u"pipeline_landing"_s,
        { .createKey = u"add_pipeline_l"_s,
            .create = [this] { startDetached(addThenRefresh(this), showFailureOn(this)); },
            .openTutorial = [this] { openTutorial(); },
            .loadSample = [this] { startDetached(loadSamplePipeline(), showFailureOn(this)); },
            .openAllSamples = [this] { startDetached(openAllSamples(), showFailureOn(this)); },
            .logEvent = [this](const QString &event) { logEvent(event); } });
}

QWidget *PipelineList::wideList()
{
    // The callbacks hold the page by QPointer because the wide list copies some of them into
    // coroutines that can outlive both widgets. The pipelines passed on are the same shared
    // objects as in m_pipelines.
    QPointer self(this);
    return new PipelineListWide({
        .pipelines = m_pipelines,
        .unreadable = m_unreadable,
        .deleteUnreadable =
            [self](QString id) {
                if (self)
                    startDetached(self->deleteUnreadable(std::move(id)), showFailureOn(self));
            },
        .servicePack = &m_servicePack,
        .addPipeline = [self]() -> QCoro::Task<void> { return addOn(self); },
        .onChanged =
            [self] {
                if (self)
                    self->refresh();
            },
        .operatorFor = [self](std::shared_ptr<PipelineDetail> detail, bool valid,
                           std::function<void()> refresh) -> std::shared_ptr<PipelineOperator> {
            if (!self)
                return nullptr;
            return self->operatorFor(std::move(detail), valid, std::move(refresh));
        },
        .logEvent =
            [self](const QString &event) {
                if (self)
                    self->logEvent(event);
            },
        .openTutorial =
            [self] {
                if (self)
                    self->openTutorial();
            },
        .loadSample =
            [self] {
                if (self)
                    startDetached(self->loadSamplePipeline(), showFailureOn(self));
            },
        .openAllSamples =
            [self] {
                if (self)
                    startDetached(self->openAllSamples(), showFailureOn(self));
            },
    });
}

QWidget *PipelineList::errorPage()
{
    auto *page = new QWidget;
    page->setObjectName(u"pipeline_list_failed"_s);
    auto *column = new QVBoxLayout(page);
    column->addStretch(1);
    auto *text = new QLabel(u"There was an error :("_s, page);
    text->setObjectName(u"list_error"_s);
    QFont font = text->font();
    font.setPixelSize(24);
    text->setFont(font);
    column->addWidget(text, 0, Qt::AlignHCenter);
    auto *retry = makeButton(u"Try again"_s, ButtonVariant::text, page);
    retry->setObjectName(u"retry_button"_s);
    // refresh() switches back to the list page at once, so this button is out of sight while the
    // retry runs.
    connect(retry, &QPushButton::clicked, this, [this] { refresh(); });
    column->addWidget(retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

QWidget *PipelineList::appBar()
{
    auto *bar = new QWidget;
    bar->setObjectName(u"app_bar"_s);
    bar->setFixedHeight(56);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 8, 0);
    // Made before the spacer on the other side, which takes its width from this button's size
    // hint.
    auto *settings = makeIconButton(u"settings_button"_s, u"settings"_s, u"Settings"_s, bar, 28);
    connect(settings, &QToolButton::clicked, this, [this] { openSettings(); });
    // As wide as the button, so the title stays centred.
    auto *balance = new QWidget(bar);
    balance->setFixedWidth(settings->sizeHint().width());
    auto *title = new QLabel(u"Plenwick"_s, bar);
    title->setObjectName(u"app_bar_title"_s);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPixelSize(listTitlePixelSize);
    title->setFont(titleFont);
    row->addWidget(balance);
    row->addWidget(title, 1, Qt::AlignCenter);
    row->addWidget(settings);
    return bar;
}

void PipelineList::logEvent(const QString &name)
{
    // Not awaited: a slow or failing event must not hold up the page.
    startDetached(
        m_servicePack.analyticsService().logEvent(name), logFailure(u"logging a usage event"_s));
}

QCoro::Task<void> PipelineList::addPipeline()
{
    QPointer self(this);
    logEvent(u"CreatePipeline"_s);
    auto flow = std::make_shared<CreationFlow>();
    // Chosen before the sheet opens, so that every try to save in this flow uses the same id.
    flow->detail.id = randomId();
    // Read once, before the wait: resizing the window while the sheet is open does not change how
    // the flow ends.
    const bool wide = m_wide;
    ServicePack *servicePack = &m_servicePack;
    const auto context = m_context;
    // Held here: a temporary inside the awaited call would not outlive the suspension.
    const NameSave onSave = [self, servicePack, context, flow](
                                QString name, QString description, bool isShareImport) {
        return saveNewPipeline(self, servicePack, context, flow, name, description, isShareImport);
    };
    // Named, not a braced temporary in the co_await: GCC 12 mishandles such a
    // temporary holding strings, and the heap is corrupted once the sheet closes.
    EditNameOptions start { .wide = wide, .isNew = true };
    co_await editName(this, m_servicePack, std::move(start), onSave);
    if (!self)
        co_return;
    // The wide layout has its editor in a pane, and its caller lists again. A share import was
    // refreshed in saveNewPipeline(). Only a narrow, newly created pipeline is opened here, as a
    // copy of what was stored.
    if (flow->saved && !flow->shareImport && !wide)
        co_await openEditor(std::make_shared<PipelineDetail>(flow->detail));
}

QCoro::Task<void> PipelineList::loadSamplePipeline()
{
    QPointer self(this);
    const auto context = m_context;
    const auto store = m_servicePack.sharedPipelineService();
    QString failure;
    try {
        // Read inside the try block, so an exception from the sample document ends in the same
        // error dialog as one from the store.
        const std::string document = etlDemos().front().document().toStdString();
        SharedPipeline sample = SharedPipeline::fromJsonText(document);
        // Its share settings stay behind: the copy is the user's own pipeline.
        sample.detail.id = randomId();
        LoaderGuard loader(this);
        co_await store->create(*context, sample.detail);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    // An empty text means success, or an error that the store has already shown. The list is
    // refreshed in each case, after the dialog if there is one.
    if (!failure.isEmpty()) {
        co_await showError(this, failure);
        if (!self)
            co_return;
    }
    refresh();
}

QCoro::Task<void> PipelineList::openEditor(std::shared_ptr<PipelineDetail> detail)
{
    QPointer self(this);
    // The detail stays alive in this coroutine's frame while the editor is open, even if a refresh
    // drops it from m_pipelines.
    co_await openPipelineEditor(this, m_servicePack, detail);
    if (self)
        refresh();
}

QCoro::Task<void> PipelineList::openAllSamples()
{
    QPointer self(this);
    // Held here: a temporary inside the awaited call would not outlive the suspension.
    const std::function<void()> onDone = [self] {
        if (self)
            self->refresh();
    };
    // Copied into the frame, since the page and its member may go while the sample list is open.
    const ProductLinks links = m_links;
    co_await openDemoList(this, m_wide, m_servicePack, onDone, links);
}

void PipelineList::openSettings()
{
    // The refresh finds the list that is home when it runs: a theme chosen on the page
    // replaces this one, and a sign-out must reach the new one.
    QPointer<Navigator> navigator = Navigator::of(this);
    SettingsConfig config {
        .setThemeMode = m_setThemeMode,
        .themeMode = m_themeMode,
        .pack = &m_servicePack,
        .refresh = [navigator] { refreshHomeList(navigator); },
        .wide = m_wide,
        .version = QCoreApplication::applicationVersion(),
        .pages = m_links.pages,
        .urlOpener = m_links.opener,
    };
    startDetached(pushWidget(this, m_wide, new Settings(std::move(config))), showFailureOn(this));
}

void PipelineList::openTutorial()
{
    // The variant follows the list that asked: the wide text names the wide list's buttons.
    openBeginnerTutorial(this, beginnerTutorialText(m_wide, m_links.pages.tutorialsPage));
}

std::shared_ptr<PipelineOperator> PipelineList::operatorFor(
    std::shared_ptr<PipelineDetail> detail, bool valid, std::function<void()> refresh)
{
    QPointer self(this);
    // The default holds the page weakly, because an operation may finish after the page is gone.
    if (!refresh) {
        refresh = [self] {
            if (self)
                self->refresh();
        };
    }
    return PipelineOperator::create({
        .detail = std::move(detail),
        .valid = valid,
        .pack = &m_servicePack,
        .refresh = std::move(refresh),
        .wide = m_wide,
        .parentContext = this,
        .pageContext = m_context,
    });
}

void PipelineList::openActions(std::shared_ptr<PipelineDetail> detail, bool valid)
{
    Navigator *navigator = Navigator::of(this);
    // Without a navigator around the page there is nowhere to push the sheet, so the tap does
    // nothing.
    if (!navigator)
        return;
    RouteOptions options;
    options.kind = RouteKind::bottomSheet;
    options.showDragHandle = true;
    // The sheet's tiles hold the operator; running operations keep it alive after that.
    startDetached(
        navigator->push(operatorFor(std::move(detail), valid)->makeActionsSheet(), options),
        showFailureOn(this));
}

} // namespace plenwick
