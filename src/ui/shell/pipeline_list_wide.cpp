/*
 * Shows the pipelines as a pane of tiles beside one editor and keeps the two in step. A tap sets
 * m_selected, and resync() then hands that pipeline to the editor and redraws the tiles; an edit
 * made in the editor comes back through syncTiles() alone. Tiles, operators and pipelines are
 * matched by index. Adding and deleting do not change this widget: they call onChanged, and the
 * owner lists again and builds a new one.
 */
#include "ui/shell/pipeline_list_wide.h"

#include "pipeline/services/pipeline_service.h"
#include "pipeline/services/service_pack.h"
#include "ui/editor/pipeline_edit.h"
#include "ui/kit/buttons.h"
#include "ui/kit/divider.h"
#include "ui/kit/loader_dialog.h"
#include "ui/kit/navigator_page_context.h"
#include "ui/kit/theme.h"
#include "ui/kit/theme_metrics.h"
#include "ui/run/run_picker.h"
#include "ui/shell/landing.h"
#include "ui/shell/pipeline_operator.h"
#include "ui/shell/pipeline_validity.h"
#include "ui/shell/unreadable_pipeline_tile.h"
#include "ui/shell/wide_pipeline_tile.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <optional>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

// The pane's entries are at most 500 wide; this leaves the editor most of the window.
constexpr int paneWidth = 400;

QCoro::Task<void> runFromTile(
    QPointer<QWidget> context, ServicePack *pack, std::shared_ptr<PipelineOperator> actions)
{
    // A named local, because it must live through the wait in selectRun(). It also keeps the
    // operator alive until the choice is made.
    const OnPicked onPicked
        = [actions](QWidget *picked, QString, std::shared_ptr<ProcessorService> processor) {
              return actions->run(picked, processor);
          };
    co_await selectRun(context, *pack, { .wide = true, .allowEmpty = true }, onPicked);
}

// In the wide layout the page's addPipeline() neither opens an editor nor refreshes after an
// ordinary save, so onChanged() is what brings the new pipeline into the list. Both functions are
// taken by value: the widget whose options they come from may be replaced while the sheet is open.
QCoro::Task<void> addThenChanged(
    std::function<QCoro::Task<void>()> addPipeline, std::function<void()> onChanged)
{
    co_await addPipeline();
    onChanged();
}

} // namespace

PipelineListWide::PipelineListWide(PipelineListWideOptions options, QWidget *parent) :
    QWidget(parent), m_options(std::move(options))
{
    setObjectName(u"pipeline_list_wide"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // With only unreadable pipelines the pane still appears, and the empty state takes the
    // editor's place. leftPane() runs syncTiles() before m_editor is set, so syncTiles() must not
    // use the editor.
    if (!m_options.pipelines.empty() || !m_options.unreadable.empty()) {
        row->addWidget(leftPane());
        row->addWidget(makeDivider(this, { .orientation = Qt::Vertical }));
    }
    auto *right = new QFrame(this);
    right->setObjectName(u"editor_pane"_s);
    right->setFrameShape(QFrame::NoFrame);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    if (m_options.pipelines.empty()) {
        rightLayout->addWidget(emptyState());
    } else {
        QPointer self(this);
        // The editor starts on the first pipeline each time this widget is built, so a reload does
        // not keep an earlier selection.
        m_editor = new PipelineEdit({
            .detail = m_options.pipelines.front(),
            .servicePack = m_options.servicePack,
            .title = std::nullopt,
            .wide = true,
            // The editor has refreshed itself; the tiles follow.
            .refresh =
                [self] {
                    if (self)
                        self->syncTiles();
                },
        });
        rightLayout->addWidget(m_editor);
    }
    row->addWidget(right, 1);
}

QWidget *PipelineListWide::leftPane()
{
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(u"pipeline_pane"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFixedWidth(paneWidth);
    // The keyboard stops at the tiles, which scroll into sight; the area is no stop.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 8, 16, 8);
    auto *title = new QLabel(u"Pipelines"_s, content);
    QFont font = title->font();
    font.setPixelSize(listTitlePixelSize);
    title->setFont(font);
    header->addWidget(title, 1);
    // Without a readable pipeline the four ways to start stand beside the pane, with their
    // own "add_pipeline".
    if (!m_options.pipelines.empty()) {
        auto *add = makeButton(u"+ Add"_s, ButtonVariant::filled, content);
        add->setObjectName(u"add_pipeline"_s);
        add->setAccessibleName(u"Add"_s);
        connect(add, &QPushButton::clicked, this, [this] {
            startDetached(
                addThenChanged(m_options.addPipeline, m_options.onChanged), showFailureOn(this));
        });
        header->addWidget(add);
    }
    column->addLayout(header);
    for (int i = 0; i < int(m_options.pipelines.size()); ++i) {
        // tileFor() appends one operator and the next lines append its tile, so entry i of
        // m_operators, m_tileWidgets and the pipelines belongs together. syncTiles() relies on
        // that; unreadable tiles are left out of it.
        WidePipelineTile *tile = tileFor(i);
        column->addWidget(tile);
        m_tileWidgets.push_back(tile);
    }
    for (UnreadablePipelineTile *tile :
        makeUnreadableTiles(m_options.unreadable, m_options.deleteUnreadable))
        column->addWidget(tile);
    column->addStretch(1);
    scroll->setWidget(content);
    // The tiles are created without any content, and this first sync fills them.
    syncTiles();
    return scroll;
}

WidePipelineTile *PipelineListWide::tileFor(int index)
{
    const std::shared_ptr<PipelineDetail> &detail = m_options.pipelines[size_t(index)];
    QPointer self(this);
    // The tile's actions share the listed pipeline, so a rename shows here and in the pane;
    // afterwards only this list redraws, keeping the selection and the pane.
    const auto actions = m_options.operatorFor(
        detail, listedPipelineValid(*detail, m_options.servicePack, true), [self] {
            if (self)
                self->resync();
        });
    m_operators.push_back(actions);
    auto *tile = new WidePipelineTile;
    ServicePack *pack = m_options.servicePack;
    connect(tile, &WidePipelineTile::tapped, this, [this, index] { select(index); });
    connect(tile, &WidePipelineTile::runPressed, this, [self, pack, actions] {
        startDetached(runFromTile(self.data(), pack, actions), showFailureOn(self));
    });
    connect(tile, &WidePipelineTile::renamePressed, this,
        [self, actions] { startDetached(actions->rename(self), showFailureOn(self)); });
    connect(tile, &WidePipelineTile::sharePressed, this,
        [self, actions] { startDetached(actions->share(self), showFailureOn(self)); });
    // Deleting goes through this list rather than the operator, since it needs onChanged to have
    // the whole list read again.
    connect(tile, &WidePipelineTile::deletePressed, this,
        [this, index] { startDetached(deletePipeline(index), showFailureOn(this)); });
    return tile;
}

void PipelineListWide::select(int index)
{
    if (index < 0 || index >= int(m_options.pipelines.size()))
        return;
    m_selected = index;
    resync();
}

void PipelineListWide::resync()
{
    // The editor is set again even when the selection has not moved, so that a rename made from a
    // tile shows there too.
    if (m_editor && !m_options.pipelines.empty())
        m_editor->setDetail(m_options.pipelines[size_t(m_selected)]);
    syncTiles();
}

void PipelineListWide::syncTiles()
{
    ++m_syncCount;
    ServicePack *pack = m_options.servicePack;
    for (size_t i = 0; i < m_tileWidgets.size(); ++i) {
        PipelineDetail &detail = *m_options.pipelines[i];
        // Worked out anew on each sync and given to both operator and tile, so the actions and the
        // look of a tile follow the same verdict.
        const bool valid = listedPipelineValid(detail, pack, true);
        m_operators[i]->setValid(valid);
        m_tileWidgets[i]->sync(detail,
            { .valid = valid, .selected = int(i) == m_selected, .signedIn = pack->loggedIn() });
    }
}

QCoro::Task<void> PipelineListWide::deletePipeline(int index)
{
    QPointer self(this);
    // The id, the store and the callback are taken before the wait, because this widget may be
    // replaced while the store works and its members would go with it.
    const QString id = m_options.pipelines[size_t(index)]->id;
    const auto store = m_options.servicePack->sharedPipelineService();
    const auto onChanged = m_options.onChanged;
    NavigatorPageContext context(this);
    std::optional<QString> failure;
    try {
        LoaderGuard loader(this);
        co_await store->deletePipeline(context, id);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // Called after a failure as well, and without testing self: the copy lives in this frame and
    // checks the page on its own. It only starts a reload, which may later remove this widget, so
    // self is tested before the dialog.
    onChanged();
    if (failure && !failure->isEmpty() && self)
        co_await showError(self, *failure);
}

QWidget *PipelineListWide::emptyState()
{
    // Only create is wrapped, to add the onChanged() call; the other actions are passed on as the
    // owner gave them.
    return makeLanding(u"wide_landing"_s,
        { .createKey = u"add_pipeline"_s,
            .create =
                [this] {
                    startDetached(addThenChanged(m_options.addPipeline, m_options.onChanged),
                        showFailureOn(this));
                },
            .openTutorial = m_options.openTutorial,
            .loadSample = m_options.loadSample,
            .openAllSamples = m_options.openAllSamples,
            .logEvent = m_options.logEvent });
}

} // namespace plenwick
