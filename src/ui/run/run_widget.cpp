/*
 * Runs a pipeline in a dialog: lists its stages, drives the run in the background and then offers
 * the output files to view and save. start() hands the shared RunSession to the coroutine
 * runDetached(), whose callbacks change RunState and then call resync(), which carries that state
 * into the widgets. Because the session is shared, the run, its context and its outputs can
 * outlive the dialog, so code that goes on after a co_await checks a QPointer before it touches
 * the widget. The constructor must fill the session before buildStageRows() and the first resync()
 * read it.
 */
#include "ui/run/run_widget.h"

#include "pipeline/io/file_picker.h"
#include "pipeline/model/stage_config.h"
#include "pipeline/output/copy_output.h"
#include "pipeline/output/private_folder.h"
#include "pipeline/run/run_pipeline.h"
#include "pipeline/services/analytics_service.h"
#include "pipeline/services/service_pack.h"
#include "ui/kit/buttons.h"
#include "ui/kit/divider.h"
#include "ui/kit/icons.h"
#include "ui/kit/linear_progress.h"
#include "ui/kit/loader_dialog.h"
#include "ui/kit/navigator.h"
#include "ui/kit/navigator_page_context.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/theme.h"
#include "ui/kit/theme_metrics.h"
#include "ui/models/resync_scheduler.h"
#include "ui/run/release_rows.h"
#include "ui/run/result_table.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <exception>
#include <iostream>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

// The width is both the size hint and the maximum of the dialog; the two heights bound the scroll
// area, so longer lists scroll.
constexpr int dialogWidth = 450;
constexpr int contentMinHeight = 300;
constexpr int contentMaxHeight = 450;
constexpr int iconSize = 22;
// Written as 0xAARRGGBB, fully opaque. It stays the same in every colour scheme, unlike the other
// two row colours.
constexpr QRgb finishedGreen = 0xFF2E9D4F;

// Names a stage row when it is built and finds it again in resync(), so both must use this
// function. Row 2 becomes "RUNNER-STAGE-2".
QString stageRowKey(int row)
{
    return u"RUNNER-STAGE-%1"_s.arg(row);
}

// Scales the size in points, so base must have one: Qt reports -1 for a font whose size was set in
// pixels.
QFont titleFont(const QFont &base)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * titleTextScale);
    font.setWeight(QFont::Medium);
    return font;
}

} // namespace

// What the unawaited run holds until it ends, whether or not the dialog still exists: the
// run works on this copy of the pipeline, this context and these reporters.
struct RunSession {
    // Moved in by the RunWidget constructor once makeRunContext() has read it; the stage rows are
    // built from this copy and runPipeline() receives it.
    PipelineDetail detail;
    RunState state;
    // Must be set before a run starts, since runDetached() dereferences it without a check.
    std::unique_ptr<NavigatorPageContext> page;

    // A use count of 1 means nobody else holds the context. If the receiver of
    // RunOptions::onContext still does, the rows stay in place for it to read.
    ~RunSession()
    {
        // The run's table may hold millions of rows: the window must not wait for them.
        if (state.ctx && state.ctx.use_count() == 1)
            releaseRows(std::move(state.ctx->rows));
    }
};

namespace {

// Takes the session and the callbacks by value, so they live in the coroutine's frame for the
// whole run even if the dialog is deleted meanwhile. At the end it calls one of onFinished and
// onFailed, or neither when the run was cancelled or the dialog has gone.
QCoro::Task<void> runDetached(std::shared_ptr<RunSession> session, QPointer<RunWidget> dialog,
    std::function<void(int)> onStageDone, std::function<void()> onFinished,
    std::function<void(QString)> onFailed, bool testMode, int stageCount)
{
    // Every argument is a named local: temporaries inside an awaited expression are not
    // kept safely across the suspension.
    const OnFile onFile = [session, dialog, testMode](const QString &name, FileSaverPtr saver) {
        // A file that arrives after the dialog has gone is not recorded, as nobody is left to view
        // or save it.
        if (dialog)
            session->state.addOutput(name, std::move(saver), testMode);
    };
    // Both references stay valid across the suspension because the session parameter keeps their
    // objects alive.
    PageContext &page = *session->page;
    RuntimeContext &ctx = *session->state.ctx;
    std::optional<QString> failure;
    try {
        RunPipelineOptions options {
            .onStageDone = onStageDone,
            .onFile = onFile,
            .testMode = testMode,
            .stageCount = stageCount,
        };
        QCoro::Task<void> run
            = runPipeline(page, ctx, session->detail, session->state.run, std::move(options));
        co_await std::move(run);
    } catch (const std::exception &error) {
        // Kept until after the cancellation check, so an exception from a run that was told to
        // stop is not shown as an error.
        failure = QString::fromUtf8(error.what());
    }
    // A cancelled run ends quietly; nothing may touch a dialog that has gone.
    if (!dialog || session->state.ctx->stopRequested())
        co_return;
    // The dialog was checked just above and nothing suspends in between, so these two callbacks
    // use it without a check of their own.
    if (failure)
        onFailed(*failure);
    else
        onFinished();
}

} // namespace

// The initialisers read rows.size() and detail.name before the body moves both away. A null config
// is replaced by a default one, so *m_config is valid from here on; m_variables relies on that and
// on m_config being declared before it.
RunWidget::RunWidget(PipelineDetail detail, std::shared_ptr<RuntimeConfig> config,
    std::vector<TableRow> rows, ServicePack &pack, bool wide, RunOptions options, QWidget *parent) :
    QWidget(parent),
    m_session(std::make_shared<RunSession>()),
    m_config(config ? std::move(config) : std::make_shared<RuntimeConfig>()), m_pack(pack),
    m_awake(pack.displayWakeLock(), u"A pipeline is running"_s), m_wide(wide),
    m_testMode(options.testMode), m_rowCount(qlonglong(rows.size())), m_name(detail.name),
    m_variables(runVariablesOf(*m_config))
{
    setObjectName(u"run_dialog"_s);
    setProperty("rowCount", m_rowCount);
    setProperty("pipelineName", m_name);
    setMaximumWidth(dialogWidth);
    startDetached(m_pack.analyticsService().logEvent(u"OpenRuntime"_s),
        logFailure(u"logging a usage event"_s));

    m_scheduler = new ResyncScheduler([this] { resync(); }, this);
    RunSession &session = *m_session;
    session.page = std::make_unique<NavigatorPageContext>(this);
    QPointer<RunWidget> self(this);
    // Adds one reporter for each stage, including those past stopAt, in stage order, so that
    // run[i] belongs to row i in resync(). The reporters live in the session and may be called
    // after the dialog has gone, hence the guarded pointer.
    for (size_t i = 0; i < detail.stages.size(); ++i)
        session.state.run.emplace_back([self] {
            if (self)
                self->m_scheduler->markDirty();
        });
    // Still reads detail, so it must come before detail is moved into the session.
    session.state.ctx = makeRunContext(detail, *m_config, std::move(rows), &pack);
    // A receiver that keeps the context also keeps ~RunSession() from releasing its rows.
    if (options.onContext)
        options.onContext(session.state.ctx);
    session.detail = std::move(detail);
    // Counts the stages in session.detail because detail has been moved from. buildStageRows()
    // depends on the result, so it is set first.
    m_shown = RunState::shownStageCount(int(session.detail.stages.size()), options.stopAt);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto *title = plainLabel(m_name, this);
    title->setObjectName(u"run_dialog_title"_s);
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * pageTitleScale);
    title->setFont(font);
    column->addWidget(title);

    // The stage list and the output list are two pages of one stack inside one scroll area, and
    // resync() picks the page. Widgets made here without a parent get one when they are added.
    m_pages = new QStackedWidget;
    m_stageList = new QWidget;
    m_stageList->setObjectName(u"run_stages"_s);
    m_outputList = new QWidget;
    m_outputList->setObjectName(u"run_outputs"_s);
    m_outputLayout = new QVBoxLayout(m_outputList);
    m_outputLayout->setContentsMargins(0, 0, 8, 0);
    m_outputLayout->setSpacing(8);
    m_pages->addWidget(m_stageList);
    m_pages->addWidget(m_outputList);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(u"run_scroll"_s);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_pages);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_pages->setAutoFillBackground(false);
    m_scroll->setMinimumHeight(contentMinHeight);
    m_scroll->setMaximumHeight(contentMaxHeight);
    column->addWidget(m_scroll, 1);
    buildStageRows();

    auto *actions = new QHBoxLayout;
    actions->addStretch();
    // The key becomes the object name, and resync() shows a button only if state.actions()
    // contains that name. The buttons are made once and afterwards just shown or hidden.
    const auto action = [&](const QString &label, const QString &key, ButtonVariant variant) {
        QPushButton *button = makeButton(label, variant, this);
        button->setObjectName(key);
        button->setAccessibleName(label);
        actions->addWidget(button);
        return button;
    };
    m_cancel = action(u"Cancel"_s, u"run_cancel"_s, ButtonVariant::text);
    m_start = action(u"Start"_s, u"run_start"_s, ButtonVariant::filled);
    m_next = action(u"Next"_s, u"run_next"_s, ButtonVariant::filled);
    m_saveAll = action(u"Save all"_s, u"run_save_all"_s, ButtonVariant::text);
    m_done = action(u"Done"_s, u"run_done"_s, ButtonVariant::filled);
    column->addLayout(actions);
    connect(m_cancel, &QPushButton::clicked, this, [this] { cancel(); });
    connect(m_start, &QPushButton::clicked, this, [this] { start(); });
    connect(m_next, &QPushButton::clicked, this, [this] { next(); });
    connect(m_saveAll, &QPushButton::clicked, this,
        [this] { startDetached(saveAll(), showFailureOn(this)); });
    connect(m_done, &QPushButton::clicked, this, [this] { done(); });
    // Gives the rows their first colours and icons and hides the buttons that do not belong to the
    // opening state.
    resync();
}

RunWidget::~RunWidget()
{
    // A run still going stops as on Cancel; its reports no longer reach here.
    if (m_session->state.ctx && m_session->state.runState == RunState::Phase::running)
        m_session->state.ctx->requestStop();
}

const RunState &RunWidget::state() const
{
    return m_session->state;
}

// Returns a reference into the context, not a copy, so a running pipeline can change the rows
// behind it.
const std::vector<TableRow> &RunWidget::rows() const
{
    return m_session->state.ctx->rows;
}

int RunWidget::resyncCount() const
{
    return m_scheduler->resyncCount();
}

// Replaces the layout's preferred width with the fixed one, so a long title wraps instead of
// widening the dialog.
QSize RunWidget::sizeHint() const
{
    return { dialogWidth, QWidget::sizeHint().height() };
}

// Builds m_shown stage rows and a closing "Prepare output" row. With m_shown = 3, rows 0 to 2 show
// stages[0] to stages[2] and row 3 is the closing one; with 0 only the closing row is made. The
// position in m_rows is the index resync() uses to look up the row's state and reporter, so the
// order must hold.
void RunWidget::buildStageRows()
{
    auto *list = new QVBoxLayout(m_stageList);
    list->setContentsMargins(0, 0, 8, 0);
    list->setSpacing(14);
    const auto &stages = m_session->detail.stages;
    for (int i = 0; i <= m_shown; ++i) {
        const bool prepare = i == m_shown;
        StageRowWidgets widgets;
        widgets.row = new QWidget(m_stageList);
        widgets.row->setObjectName(prepare ? u"run_prepare_output"_s : stageRowKey(i));
        auto *rowColumn = new QVBoxLayout(widgets.row);
        rowColumn->setContentsMargins(0, 0, 0, 0);
        rowColumn->setSpacing(4);
        auto *line = new QHBoxLayout;
        const QString name = prepare ? u"Prepare output"_s : stages[size_t(i)].name;
        widgets.title = plainLabel(runRowTitle(i, name), widgets.row);
        widgets.title->setObjectName(u"run_stage_title"_s);
        widgets.title->setFont(titleFont(font()));
        widgets.title->setWordWrap(true);
        widgets.icon = new QLabel(widgets.row);
        widgets.icon->setObjectName(u"run_stage_icon"_s);
        widgets.icon->setFixedSize(iconSize, iconSize);
        line->addWidget(widgets.title, 1);
        line->addWidget(widgets.icon, 0, Qt::AlignTop);
        rowColumn->addLayout(line);
        if (!prepare) {
            // A stage may have no config; its tokens pointer then stays null, as for a stage
            // without AI, and resync() skips the label.
            const auto &config = stages[size_t(i)].config;
            if (config && config->hasAI()) {
                widgets.tokens = new QLabel(widgets.row);
                widgets.tokens->setObjectName(u"run_stage_tokens"_s);
                QFont small = font();
                small.setPointSizeF(font().pointSizeF() * smallTextScale);
                widgets.tokens->setFont(small);
                rowColumn->addWidget(widgets.tokens);
            }
            widgets.progress = new LinearProgress(widgets.row);
            widgets.progress->setObjectName(u"run_stage_progress"_s);
            widgets.progress->setValue(0);
            rowColumn->addWidget(widgets.progress);
        }
        list->addWidget(widgets.row);
        // Copies plain pointers only; the widgets belong to their Qt parents.
        m_rows.push_back(widgets);
    }
    list->addStretch();
}

// Called on each resync() while the outputs are listed, but builds the blocks on the first call
// alone, from the file list as it stands then.
void RunWidget::buildOutputs()
{
    if (m_outputsBuilt)
        return;
    m_outputsBuilt = true;
    const auto &files = m_session->state.outputs.files;
    for (size_t i = 0; i < files.size(); ++i) {
        auto *block = new QWidget(m_outputList);
        block->setObjectName(u"output_%1"_s.arg(i));
        auto *blockColumn = new QVBoxLayout(block);
        blockColumn->setContentsMargins(0, 0, 0, 0);
        blockColumn->setSpacing(6);
        auto *name = plainLabel(files[i].first, block);
        name->setObjectName(u"output_name"_s);
        name->setFont(titleFont(font()));
        name->setWordWrap(true);
        name->setTextInteractionFlags(Qt::TextSelectableByMouse);
        blockColumn->addWidget(name);
        auto *buttons = new QHBoxLayout;
        QPushButton *viewButton = makeButton(u"View"_s, ButtonVariant::outlined, block);
        viewButton->setObjectName(u"output_view"_s);
        viewButton->setAccessibleName(u"View %1"_s.arg(files[i].first));
        QPushButton *saveButton = makeButton(u"Save"_s, ButtonVariant::filled, block);
        saveButton->setObjectName(u"output_save"_s);
        saveButton->setAccessibleName(u"Save %1"_s.arg(files[i].first));
        buttons->addWidget(viewButton);
        buttons->addWidget(saveButton);
        buttons->addStretch();
        blockColumn->addLayout(buttons);
        QFrame *divider = makeDivider(block);
        divider->setObjectName(u"output_divider"_s);
        blockColumn->addWidget(divider);
        // The buttons keep the position, not a reference into the list; view() and save() check it
        // against the list when clicked.
        const int index = int(i);
        connect(viewButton, &QPushButton::clicked, this,
            [this, index] { startDetached(view(index), showFailureOn(this)); });
        connect(saveButton, &QPushButton::clicked, this,
            [this, index] { startDetached(save(index), showFailureOn(this)); });
        m_outputLayout->addWidget(block);
    }
    if (files.empty()) {
        auto *none = new QLabel(u"The run wrote no output files."_s, m_outputList);
        none->setObjectName(u"output_none"_s);
        m_outputLayout->addWidget(none);
    }
    m_outputLayout->addStretch();
}

// Callers change the run state first and then call this. It may run any number of times: it works
// from the whole state and leaves style sheets and icons alone when they have not changed.
void RunWidget::resync()
{
    const RunState &state = m_session->state;
    const ColorScheme &scheme = currentColorScheme();
    const QColor normal = QColor::fromRgba(scheme.onSurface);
    const QColor green = QColor::fromRgba(finishedGreen);
    const QColor grey = QColor::fromRgba(scheme.outline);
    for (int i = 0; i < int(m_rows.size()); ++i) {
        StageRowWidgets &widgets = m_rows[size_t(i)];
        const RowState rowState = state.rowState(i);
        const QColor colour = rowState == RowState::running ? normal
            : rowState == RowState::done                    ? green
                                                            : grey;
        // The colour name leaves out the alpha part, so a finished row gets "color: #2e9d4f;".
        const QString colourSheet = u"color: %1;"_s.arg(colour.name());
        // Setting a style sheet makes Qt restyle the widget even when the text is the same, which
        // would add up over frequent reports.
        if (widgets.title->styleSheet() != colourSheet)
            widgets.title->setStyleSheet(colourSheet);
        const QString stateName = rowStateName(rowState);
        // The property remembers the state last drawn, so the pixmap is made again only when the
        // state changes.
        if (widgets.row->property("state").toString() != stateName) {
            widgets.row->setProperty("state", stateName);
            const QString icon = rowState == RowState::done ? u"check_circle"_s : u"hourglass"_s;
            widgets.icon->setPixmap(kitIcon(icon, colour).pixmap(iconSize, iconSize));
        }
        // The closing row has no progress bar and no reporter of its own; going on would
        // dereference a null pointer.
        if (i >= m_shown)
            continue;
        const StageReporter &reporter = state.run[size_t(i)];
        widgets.row->setProperty("tokens", qlonglong(reporter.tokens));
        if (widgets.tokens) {
            widgets.tokens->setText(u"- Tokens Used: %1"_s.arg(reporter.tokens));
            if (widgets.tokens->styleSheet() != colourSheet)
                widgets.tokens->setStyleSheet(colourSheet);
        }
        // The track shows only on the running row; a finished row shows no bar at all.
        widgets.progress->setTrackColour(
            rowState == RowState::running ? QColor() : Qt::transparent);
        widgets.progress->setFillColour(rowState == RowState::done ? Qt::transparent : QColor());
        // Keeps the bar within its range: a reported 1.2 is drawn as 1.
        widgets.progress->setValue(std::clamp(reporter.progress, 0.0, 1.0));
        widgets.progress->setProperty("trackShown", rowState == RowState::running);
    }
    // The output blocks wait for this phase because the file list is filled during the run.
    if (state.runState == RunState::Phase::outputsListed) {
        buildOutputs();
        m_pages->setCurrentWidget(m_outputList);
    } else {
        m_pages->setCurrentWidget(m_stageList);
    }
    const QStringList actions = state.actions();
    for (QPushButton *button : { m_cancel, m_start, m_next, m_saveAll, m_done })
        button->setVisible(actions.contains(button->objectName()));
    m_start->setEnabled(state.startEnabled());
    // -1 means no request. An index equal to m_shown passes this test, but the closing row has
    // another object name, so the search finds nothing and the view stays put.
    if (m_scrollTo >= 0 && m_scrollTo < int(m_rows.size())) {
        QWidget *row = m_stageList->findChild<QWidget *>(stageRowKey(m_scrollTo));
        // Cleared at once so that a request scrolls a single time and later re-syncs leave the
        // user's own scroll position alone.
        m_scrollTo = -1;
        if (row) {
            // Applies pending layout changes now, because ensureWidgetVisible() works from the
            // current geometry.
            m_stageList->layout()->activate();
            m_pages->layout()->activate();
            m_scroll->ensureWidgetVisible(row, 0, 8);
        }
    }
}

// The state changes and is shown before runDetached() is called, because a QCoro task starts
// running at the call and may report before it first suspends.
void RunWidget::start()
{
    if (!m_session->state.startEnabled())
        return;
    startDetached(m_pack.analyticsService().logEvent(u"RuntimeStartRun"_s),
        logFailure(u"logging a usage event"_s));
    m_session->state.start();
    resync();
    QPointer<RunWidget> self(this);
    const std::shared_ptr<RunSession> session = m_session;
    QCoro::Task<void> run = runDetached(
        session, self,
        [self, session](int k) {
            // A stage may be reported after the dialog has gone, so this callback checks for
            // itself; runDetached() does so for the other two.
            if (!self)
                return;
            session->state.stageDone(k);
            // With k = 3 row 2 is brought into view; k = 0 gives -1, no request. It must be set
            // before resync(), which uses it up.
            self->m_scrollTo = k - 1;
            self->resync();
        },
        [self, session] {
            session->state.finish();
            self->resync();
        },
        [self, session](QString failure) {
            session->state.failure = failure;
            self->resync();
            // Started detached because this callback is a plain function and cannot await the
            // error dialog.
            startDetached(showError(self, failure), logFailure(u"showing an error"_s));
        },
        m_testMode, m_shown);
    startDetached(std::move(run), showFailureOn(this));
}

// A stage test closes its route without a result value, unlike cancel(), and never reaches the
// output page. Otherwise the phase changes first, so that resync() builds and shows the outputs.
void RunWidget::next()
{
    if (m_testMode) {
        if (auto *navigator = Navigator::of(this))
            navigator->closeRouteOf(this);
        return;
    }
    m_session->state.showOutputs();
    resync();
}

// Requests the stop before closing, so runDetached() ends without calling onFinished or onFailed.
// Closing may delete the dialog, so nothing follows it.
void RunWidget::cancel()
{
    if (m_session->state.ctx)
        m_session->state.ctx->requestStop();
    if (auto *navigator = Navigator::of(this))
        navigator->closeRouteOf(this, QVariant::fromValue(RunDialogEnd::cancelled));
}

// Keeps a fixed order: leave the pages, remove the output folder, call the callback. From the pop
// on it uses only locals. Without a navigator the pop is skipped and the other two steps still
// happen.
void RunWidget::done()
{
    Navigator *navigator = Navigator::of(this);
    // Taken before the pop, which deletes this dialog.
    const std::optional<QString> returnTo = m_config->returnTo;
    const std::function<void()> callback = m_config->callback;
    if (navigator) {
        if (returnTo)
            navigator->popUntil(*returnTo);
        else
            navigator->popUntilFirst();
    }
    try {
        // A failure here is only logged, so the callback still runs.
        removeOwnOutputFolder();
    } catch (const std::exception &error) {
        std::cerr << "cannot remove the output folder: " << error.what() << '\n';
    }
    if (callback)
        callback();
}

// What is needed after the suspension is held in locals. An index out of range and missing data
// both end it without a message.
QCoro::Task<void> RunWidget::view(int output)
{
    startDetached(m_pack.analyticsService().logEvent(u"RuntimeViewData"_s),
        logFailure(u"logging a usage event"_s));
    const auto &files = m_session->state.outputs.files;
    if (output < 0 || output >= int(files.size()))
        co_return;
    QPointer<RunWidget> self(this);
    const bool wide = m_wide;
    const FileSaverPtr saver = files[size_t(output)].second;
    std::optional<ViewData> data = co_await prepareViewData(this, wide, saver);
    if (!self || !data)
        co_return;
    // The grid lives in the coroutine's frame, so awaiting show() keeps it alive until that
    // completes.
    TableGrid grid(std::move(data->rows), std::move(data->headers), wide);
    co_await grid.show(self);
}

// Awaits the saver's process() first and asks for a folder only if that succeeded. Without a
// picker or a chosen folder nothing is copied and no error shows.
QCoro::Task<void> RunWidget::save(int output)
{
    startDetached(m_pack.analyticsService().logEvent(u"RuntimeSaveData"_s),
        logFailure(u"logging a usage event"_s));
    const auto &files = m_session->state.outputs.files;
    if (output < 0 || output >= int(files.size()))
        co_return;
    QPointer<RunWidget> self(this);
    // Keeps the session and its outputs alive if the dialog is deleted while a step is awaited.
    const std::shared_ptr<RunSession> keep = m_session;
    const QString name = files[size_t(output)].first;
    const FileSaverPtr saver = files[size_t(output)].second;
    FilePicker *picker = m_pack.filePicker();
    // C++ allows no co_await in a catch block, so the text is carried out and shown once the
    // loader's scope has ended.
    std::optional<QString> failure;
    {
        LoaderGuard loader(this);
        try {
            co_await saver->process();
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        }
        if (!failure && self && picker) {
            const std::optional<QString> folder = co_await picker->pickFolder(self);
            if (folder && self) {
                try {
                    copyOutputInto(*folder, name, *saver);
                } catch (const std::exception &error) {
                    failure = QString::fromUtf8(error.what());
                }
            }
        }
    }
    if (failure && self)
        co_await showError(self, *failure);
}

// One failing file does not stop the rest. If the second of three fails in process(), written is
// {true, false, true}: the folder is asked for once, two files are copied and one error text is
// shown at the end.
QCoro::Task<void> RunWidget::saveAll()
{
    QPointer<RunWidget> self(this);
    const std::shared_ptr<RunSession> keep = m_session;
    // A copy of the list, because the loop below suspends while going through it.
    const auto files = m_session->state.outputs.files;
    FilePicker *picker = m_pack.filePicker();
    QStringList failures;
    {
        LoaderGuard loader(this);
        std::vector<bool> written(files.size(), false);
        for (size_t i = 0; i < files.size(); ++i) {
            try {
                co_await files[i].second->process();
                written[i] = true;
            } catch (const std::exception &error) {
                failures.append(QString::fromUtf8(error.what()));
            }
        }
        if (self && picker) {
            const std::optional<QString> folder = co_await picker->pickFolder(self);
            for (size_t i = 0; folder && self && i < files.size(); ++i) {
                if (!written[i])
                    continue;
                try {
                    copyOutputInto(*folder, files[i].first, *files[i].second);
                } catch (const std::exception &error) {
                    failures.append(QString::fromUtf8(error.what()));
                }
            }
        }
    }
    if (!failures.isEmpty() && self)
        co_await showError(self, failures.join(u'\n'));
}

} // namespace plenwick
