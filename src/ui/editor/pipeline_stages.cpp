/*
 * Shows the pipeline's stages as cards that can be dragged, and runs the flows behind them: edit,
 * add below, test and delete. Card i stands for stages[i]; sync adds or drops cards at the end and
 * refreshes the rest, so the index in a card's callbacks stays true. Each flow is a detached
 * coroutine that holds the tab through a QPointer and tests it after a wait before using it.
 * Changes go into the shared detail by way of storeChange, and onChanged then lets the owner renew
 * the stage contexts and call sync. m_testCtx decides whether a test asks for a file or repeats.
 */
#include "ui/editor/pipeline_stages.h"

#include "pipeline/model/stage_context_chain.h"
#include "pipeline/services/service_pack.h"
#include "ui/editor/stage_config_widget.h"
#include "ui/editor/stage_list_item.h"
#include "ui/editor/store_change.h"
#include "ui/kit/adaptive_bottom_sheet.h"
#include "ui/kit/buttons.h"
#include "ui/kit/navigator_page_context.h"
#include "ui/kit/push_widget.h"
#include "ui/kit/reorderable_list.h"
#include "ui/kit/theme.h"
#include "ui/models/stage_kind_texts.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

constexpr int cardSpacing = 10;
constexpr int listMargin = 16;
constexpr int operationsHeight = 280;

// What a button of the operations sheet stands for. The first three are carried out after the
// sheet has closed; remove is handled in the button itself and is never left as the sheet's
// choice.
enum class StageOperation { edit, addBelow, test, remove };

// The stage's own context as the editor's chain left it; before the first chain, the input.
StageContext stageContextOf(
    const PipelineDetail &detail, const PipelineStage &stage, bool wide, ServicePack *pack)
{
    // Returned by value: a flow keeps this context while it waits, even if the chain sets a new
    // one on the stage meanwhile.
    if (stage.ctx)
        return *stage.ctx;
    return StageContext(detail.input.columns, wide, pack, detail.input.variables);
}

// Each flow runs in a frame of its own with its values, not in a lambda whose captures
// could go while it waits.
QCoro::Task<void> openThenChange(QPointer<PipelineStages> tab, QWidget *context,
    std::optional<PipelineStage> stage, StageContext ctx, StageSettingsMode mode, StageSave onSave,
    std::function<void()> onChanged)
{
    // The pointer leads into this coroutine's own frame, so it holds until the page is closed,
    // whatever happens to the stage list. Null stands for a stage that is being added. Nothing
    // here tells whether the page saved, so onChanged also follows a page that was closed without
    // a save.
    co_await openStageSettings(context, stage ? &*stage : nullptr, std::move(ctx), mode, onSave);
    if (tab && onChanged)
        onChanged();
}

QCoro::Task<void> deleteThenChange(QPointer<PipelineStages> tab, QWidget *context,
    ServicePack *pack, std::shared_ptr<PipelineDetail> detail, int index,
    std::function<void()> onChanged)
{
    // A named change: a lambda made inside the awaited call would be destroyed twice.
    const std::function<void()> change = [detail, index] {
        // Tested when the change runs, not when the flow starts, since the list may have become
        // shorter in between. An index out of range erases nothing.
        if (index >= 0 && index < int(detail->stages.size()))
            detail->stages.erase(detail->stages.begin() + index);
    };
    co_await storeChange(context, *pack, detail, change);
    if (tab && onChanged)
        onChanged();
}

QCoro::Task<void> deleteThenClose(QPointer<PipelineStages> tab, QPointer<QWidget> sheet,
    ServicePack *pack, std::shared_ptr<PipelineDetail> detail, int index,
    std::function<void()> onChanged)
{
    // The sheet serves as the context of the store, so it stays open until the answer is there,
    // and onChanged runs before it closes. If the store throws, closeRoute is not reached and the
    // sheet stays. It may also have been closed by hand during the wait, hence the test.
    co_await deleteThenChange(tab, sheet, pack, detail, index, onChanged);
    if (sheet)
        closeRoute(sheet);
}

QCoro::Task<void> showRows(
    QPointer<StageListItem> card, QWidget *context, StageTrialOutcome outcome, bool wide)
{
    if (!outcome.rows)
        co_return;
    // The card gets the rows before the result is opened, so it has them while the result is still
    // on screen. A card that has gone is skipped, and the result is shown all the same.
    if (card)
        card->setData(outcome.rows);
    co_await showTestResult(context, outcome.rows, outcome.headers, wide);
}

// A first test: the new test file is run, its result shown and closed, and only then the
// editor keeps it (a failed build keeps nothing).
QCoro::Task<void> firstTest(QPointer<PipelineStages> tab, QPointer<StageListItem> card,
    QWidget *context, StageTrial fresh, StageContext stageCtx, int index, PipelineDetail detail,
    std::function<void(StageTrial)> onStageTrial)
{
    QPointer<QWidget> page(context);
    // Shared with the run, so that after it *testCtx is the trial as the run left it; that one is
    // handed on at the end, not the parameter.
    auto testCtx = std::make_shared<StageTrial>(fresh);
    const StageTrialOutcome outcome
        = co_await StageTrial::run(testCtx, context, stageCtx, index, detail);
    // With the page gone there is nowhere to show a result, and the trial is not kept either.
    if (!page)
        co_return;
    if (outcome.rows)
        co_await showRows(card, page, outcome, stageCtx.wide);
    // Depends on built, not on rows: a trial that was built but gave no rows shows nothing and is
    // still kept. The page is not needed any more, only the tab.
    if (outcome.built && tab && onStageTrial)
        onStageTrial(*testCtx);
}

// Runs a copy of the trial the tab already keeps. The copy is not handed back, so the tab goes on
// with the same trial, and a run without rows simply ends. The detail comes by value, which fixes
// the stage list for the length of the run.
QCoro::Task<void> repeatTest(QPointer<StageListItem> card, QWidget *context, StageTrial kept,
    StageContext stageCtx, int index, PipelineDetail detail)
{
    QPointer<QWidget> page(context);
    auto testCtx = std::make_shared<StageTrial>(kept);
    const StageTrialOutcome outcome
        = co_await StageTrial::run(testCtx, context, stageCtx, index, detail);
    if (page && outcome.rows)
        co_await showRows(card, page, outcome, stageCtx.wide);
}

QCoro::Task<void> operationsSheet(QPointer<PipelineStages> tab, QWidget *context, int index,
    ServicePack *pack, std::shared_ptr<PipelineDetail> detail, std::function<void()> onChanged)
{
    // On the heap because the builder and the buttons' connections write to it while this
    // coroutine waits. It stays empty when the sheet is dismissed.
    auto chosen = std::make_shared<std::optional<StageOperation>>();
    const SheetBuilder builder = [tab, chosen, index, pack, detail, onChanged](
                                     QWidget *, const Refresh &) {
        auto *content = new QWidget;
        content->setObjectName(u"stage_operations"_s);
        auto *layout = new QVBoxLayout(content);
        layout->setContentsMargins(16, 8, 16, 16);
        layout->setSpacing(10);
        const std::pair<QString, StageOperation> entries[] = {
            { u"Edit stage"_s, StageOperation::edit },
            { u"Add stage below"_s, StageOperation::addBelow },
            { u"Test"_s, StageOperation::test },
            { u"Delete"_s, StageOperation::remove },
        };
        // Object names, paired with the entries above by position: both arrays must keep the same
        // order and length.
        const char *keys[]
            = { "stage_op_edit", "stage_op_add_below", "stage_op_test", "stage_op_delete" };
        for (size_t i = 0; i < std::size(entries); ++i) {
            auto *button = makeButton(entries[i].first, ButtonVariant::outlined, content);
            button->setObjectName(QString::fromLatin1(keys[i]));
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            const StageOperation operation = entries[i].second;
            QObject::connect(button, &QPushButton::clicked, content,
                [tab, chosen, operation, content, index, pack, detail, onChanged] {
                    if (operation == StageOperation::remove) {
                        // Deleted first; the sheet closes once the store has answered.
                        startDetached(deleteThenClose(tab, content, pack, detail, index, onChanged),
                            showFailureOn(tab));
                        // Leaves chosen empty, so when the sheet has closed the coroutine ends
                        // without starting a second operation.
                        return;
                    }
                    *chosen = operation;
                    closeRoute(content);
                });
            layout->addWidget(button);
        }
        layout->addStretch(1);
        return static_cast<QWidget *>(content);
    };
    SheetOptions options;
    options.bsheetmaxHeight = operationsHeight;
    options.showHeader = false;
    options.expand = false;
    options.showDragHandle = true;
    // The layout flag is a fixed false, not the tab's wide option, so the sheet is asked for in
    // the same form at every width.
    co_await showAdaptiveBottomSheet(builder, context, false, std::move(options));
    // From here on the tab serves as the context, since the widget that opened the sheet may have
    // gone during the wait. The index may be out of date as well; each of the three methods tests
    // it again.
    if (!tab || !*chosen)
        co_return;
    switch (**chosen) {
    case StageOperation::edit:
        tab->editStage(tab, index);
        break;
    case StageOperation::addBelow:
        tab->addStageBelow(tab, index);
        break;
    case StageOperation::test:
        tab->testStage(tab, index);
        break;
    case StageOperation::remove:
        break;
    }
}

} // namespace

PipelineStages::PipelineStages(PipelineStagesOptions options, QWidget *parent) :
    QWidget(parent), m_options(std::move(options))
{
    setObjectName(u"stages_tab"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    m_empty = new QLabel(m_options.wide ? QString() : u"Tap + to add a new stage"_s, this);
    m_empty->setObjectName(u"stages_empty"_s);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(
        u"color: %1;"_s.arg(QColor::fromRgba(currentColorScheme().onSurfaceVariant).name()));
    layout->addWidget(m_empty, 1);

    // Made without a parent; the scroll area takes ownership in setWidget.
    m_list = new ReorderableList;
    m_list->setSpacing(cardSpacing);
    m_list->setContentsMargins(listMargin, listMargin, listMargin, listMargin);
    m_list->setProxyDecorator(&PipelineStages::proxyDecorator);
    connect(m_list, &ReorderableList::reordered, this, &PipelineStages::moveStage);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(u"stages_scroll"_s);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidget(m_list);
    layout->addWidget(m_scroll, 1);
    // Comes last because sync uses the label, the list and the scroll area. It starts without a
    // trial, so the first test asks for a file.
    sync(std::nullopt);
}

// Null if the item at that place is not a StageListItem. sync relies on the list holding nothing
// else and uses the result untested.
StageListItem *PipelineStages::card(int index) const
{
    return qobject_cast<StageListItem *>(m_list->itemAt(index));
}

void PipelineStages::sync(std::optional<StageTrial> testCtx)
{
    // Replaces the kept trial whatever is passed: a caller that wants to keep it must hand it in
    // again, as moveStage does, and std::nullopt forgets it.
    m_testCtx = std::move(testCtx);
    const std::vector<PipelineStage> &stages = m_options.detail->stages;
    const int count = int(stages.size());
    m_empty->setVisible(count == 0);
    m_scroll->setVisible(count > 0);
    m_list->truncate(count);
    QPointer self(this);
    for (int i = m_list->count(); i < count; ++i) {
        // Turns a method of the tab into a card callback: the card passes itself as the context,
        // and the position is fixed here. The QPointer makes a late call do nothing once the tab
        // is gone.
        const auto act = [self, i](void (PipelineStages::*operation)(QWidget *, int)) {
            return [self, i, operation](QWidget *card) {
                if (self)
                    (self->*operation)(card, i);
            };
        };
        m_list->appendItem(new StageListItem(i, m_options.wide,
            {
                .openOperations = act(&PipelineStages::stageOp),
                .edit = act(&PipelineStages::editStage),
                .addBelow = act(&PipelineStages::addStageBelow),
                .test = act(&PipelineStages::testStage),
                .remove = act(&PipelineStages::deleteStage),
            }));
    }
    for (int i = 0; i < count; ++i) {
        const PipelineStage &stage = stages[size_t(i)];
        // A stage without a context counts as not valid, so the contexts should be set before sync
        // is called. They are only read here, not worked out.
        const bool valid = stage.ctx && stage.valid(*stage.ctx);
        card(i)->sync(stage.name,
            stage.config ? QString::fromUtf16(stageKindTexts(stage.type).label) : QString(),
            stage.description, valid);
    }
}

// dropPosition names a gap between cards, from 0 to count, and is counted while the dragged card
// is still in its place. Taking the card out moves later gaps down by one: in A, B, C, D, moving 1
// to gap 3 gives to = 2 and the order A, C, B, D. Gaps 1 and 2 both mean that B stays where it is,
// so nothing is stored.
void PipelineStages::moveStage(int from, int dropPosition)
{
    std::vector<PipelineStage> &stages = m_options.detail->stages;
    const int count = int(stages.size());
    if (from < 0 || from >= count || dropPosition < 0 || dropPosition > count)
        return;
    const int to = from < dropPosition ? dropPosition - 1 : dropPosition;
    if (to == from)
        return;
    PipelineStage moved = std::move(stages[size_t(from)]);
    stages.erase(stages.begin() + from);
    stages.insert(stages.begin() + to, std::move(moved));
    // The chain follows the new order at once: validity, the title and the contexts.
    if (m_options.onChanged)
        m_options.onChanged();
    else
        sync(m_testCtx);
    // Not awaited and without a loader: the user goes on dragging while the store answers.
    startDetached(
        storeChange(this, *m_options.servicePack, m_options.detail, {}, { .loader = false }),
        showFailureOn(this));
}

// Does not test the index; that is left to the operation chosen in the sheet.
void PipelineStages::stageOp(QWidget *context, int index)
{
    startDetached(operationsSheet(this, context, index, m_options.servicePack, m_options.detail,
                      m_options.onChanged),
        showFailureOn(this));
}

void PipelineStages::editStage(QWidget *context, int index)
{
    const auto &stages = m_options.detail->stages;
    if (index < 0 || index >= int(stages.size()))
        return;
    const PipelineStage &stage = stages[size_t(index)];
    ServicePack *pack = m_options.servicePack;
    const auto detail = m_options.detail;
    // Only stores. Unlike a delete, the notification does not follow the store directly but comes
    // from openThenChange once the settings page is closed. The index is tested again because the
    // list may be shorter by the time of the save.
    const StageSave save = [pack, detail, index](QWidget *page, PipelineStage saved) {
        return storeChange(page, *pack, detail, [detail, index, saved] {
            if (index < int(detail->stages.size()))
                detail->stages[size_t(index)] = saved;
        });
    };
    // stage is a reference into the vector; the coroutine takes it as an optional by value, so the
    // page works on a copy and later changes to the list do not reach it.
    startDetached(
        openThenChange(this, context, stage, stageContextOf(*detail, stage, m_options.wide, pack),
            StageSettingsMode::edit, save, m_options.onChanged),
        showFailureOn(this));
}

void PipelineStages::addStageBelow(QWidget *context, int index)
{
    const auto &stages = m_options.detail->stages;
    if (index < 0 || index >= int(stages.size()))
        return;
    const PipelineStage &stage = stages[size_t(index)];
    ServicePack *pack = m_options.servicePack;
    const auto detail = m_options.detail;
    // The new stage starts from what the stage above it leaves behind, not from what that stage
    // itself receives.
    StageContext below = contextBelow(stage, stageContextOf(*detail, stage, m_options.wide, pack));
    const StageSave save = [pack, detail, index](QWidget *page, PipelineStage added) {
        return storeChange(page, *pack, detail,
            [detail, index, added] {
                // Normally one past the stage it was opened from: index 1 gives 2. If the list has
                // shrunk to one stage while the page was open, min(2, 1) gives 1 and the new stage
                // goes to the end instead of past it.
                const auto at = std::min(size_t(index) + 1, detail->stages.size());
                detail->stages.insert(detail->stages.begin() + qsizetype(at), added);
            },
            { .loader = false });
    };
    startDetached(openThenChange(this, context, std::nullopt, std::move(below),
                      StageSettingsMode::add, save, m_options.onChanged),
        showFailureOn(this));
}

// Takes any index, since the change tests the range itself; the store and onChanged follow even
// when nothing was erased.
void PipelineStages::deleteStage(QWidget *context, int index)
{
    startDetached(deleteThenChange(this, context, m_options.servicePack, m_options.detail, index,
                      m_options.onChanged),
        showFailureOn(this));
}

void PipelineStages::testStage(QWidget *context, int index)
{
    const auto &stages = m_options.detail->stages;
    if (index < 0 || index >= int(stages.size()))
        return;
    const PipelineStage &stage = stages[size_t(index)];
    const StageContext stageCtx
        = stageContextOf(*m_options.detail, stage, m_options.wide, m_options.servicePack);
    // Taken now and guarded, because the card can be deleted while a file is picked or a test
    // runs.
    QPointer<StageListItem> item(card(index));
    // With a trial kept, the test runs at once with the tab as its context. Without one, the file
    // picker opens on the widget that was passed in, and firstTest follows when a file is ready.
    if (m_testCtx) {
        startDetached(repeatTest(item, this, *m_testCtx, stageCtx, index, *m_options.detail),
            showFailureOn(this));
        return;
    }
    QPointer<PipelineStages> self(this);
    const auto onStageTrial = m_options.onStageTrial;
    const OnTrialReady onReady
        = [self, item, stageCtx, index, onStageTrial](QWidget *page, StageTrial fresh) {
              // The pipeline is copied when the file is ready, so edits made during the picking
              // count, whereas stageCtx is the one from the start of the test. The lambda is not a
              // coroutine itself: it passes its values to firstTest, whose frame holds them, so
              // the lambda may go while the test runs.
              PipelineDetail current = self ? *self->m_options.detail : PipelineDetail();
              return firstTest(self, item, page, fresh, stageCtx, index, current, onStageTrial);
          };
    startDetached(
        pickTestFile(context, *m_options.detail, stageCtx, onReady), showFailureOn(context));
}

double PipelineStages::proxyScale(double animation)
{
    return ReorderableList::easedScale(animation, liftedScale);
}

// Draws the dragged card enlarged into a new pixmap. Sizes are worked out in logical pixels and
// turned into device pixels only for the pixmap: a card of 300 by 80 at a ratio of 2, scaled by
// 1.05, becomes 315 by 84 and takes 630 by 168 device pixels. The index is not used.
QPixmap PipelineStages::proxyDecorator(const QPixmap &card, int, double animation)
{
    const double scale = proxyScale(animation);
    // A null pixmap has no size to scale and cannot be painted on, so it is returned unchanged.
    if (card.isNull())
        return card;
    const QSizeF size = card.deviceIndependentSize() * scale;
    QPixmap scaled(QSize(qRound(size.width() * card.devicePixelRatio()),
        qRound(size.height() * card.devicePixelRatio())));
    // Set before the painter is opened, so that the target rectangle is in logical pixels. The
    // source rectangle stays in the card's device pixels.
    scaled.setDevicePixelRatio(card.devicePixelRatio());
    // A new pixmap has undefined content; without the fill, transparent parts of the card would
    // show it.
    scaled.fill(Qt::transparent);
    QPainter painter(&scaled);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QRectF(QPointF(0, 0), size), card, QRectF(card.rect()));
    return scaled;
}

} // namespace plenwick
