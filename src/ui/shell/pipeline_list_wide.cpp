#include "ui/shell/pipeline_list_wide.h"

#include "pipeline/services/pipeline_service.h"
#include "pipeline/services/service_pack.h"
#include "ui/editor/pipeline_edit.h"
#include "ui/kit/buttons.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/icons.h"
#include "ui/kit/loader_dialog.h"
#include "ui/kit/navigator_page_context.h"
#include "ui/kit/theme.h"
#include "ui/run/run_picker.h"
#include "ui/shell/landing.h"
#include "ui/shell/pipeline_operator.h"
#include "ui/shell/pipeline_validity.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

constexpr int paneMaxWidth = 500;

QToolButton *tileButton(
    const QString &key, const QString &icon, const QString &tooltip, bool enabled, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(key);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    button->setIcon(kitIcon(icon, QColor::fromRgba(currentColorScheme().onSurfaceVariant)));
    button->setIconSize({ 22, 22 });
    button->setEnabled(enabled);
    return button;
}

// A tile of the left pane; a tap selects it.
class WideTile : public QFrame {
public:
    std::function<void()> onTap;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
            && onTap)
            onTap();
    }
};

QCoro::Task<void> runFromTile(
    QPointer<QWidget> context, ServicePack *pack, std::shared_ptr<PipelineOperator> actions)
{
    const OnPicked onPicked
        = [actions](QWidget *picked, QString, std::shared_ptr<ProcessorService> processor) {
              return actions->run(picked, processor);
          };
    co_await selectRun(context, true, *pack, true, onPicked);
}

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
    if (!m_options.pipelines.empty())
        row->addWidget(leftPane());
    auto *right = new QFrame(this);
    right->setObjectName(u"editor_pane"_s);
    right->setFrameShape(QFrame::NoFrame);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    if (m_options.pipelines.empty()) {
        rightLayout->addWidget(emptyState());
    } else {
        QPointer self(this);
        m_editor = new PipelineEdit({
            .detail = m_options.pipelines.front(),
            .servicePack = m_options.servicePack,
            .title = std::nullopt,
            .wide = true,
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
    scroll->setMaximumWidth(paneMaxWidth);
    scroll->setMinimumWidth(320);
    auto *content = new QWidget;
    m_tiles = new QVBoxLayout(content);
    m_tiles->setContentsMargins(0, 0, 0, 0);
    m_tiles->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 8, 16, 8);
    auto *title = new QLabel(u"Pipelines"_s, content);
    QFont font = title->font();
    font.setPixelSize(22);
    title->setFont(font);
    header->addWidget(title, 1);
    auto *add = makeButton(u"+ Add"_s, ButtonVariant::filled, content);
    add->setObjectName(u"add_pipeline"_s);
    add->setAccessibleName(u"Add"_s);
    connect(add, &QPushButton::clicked, this,
        [this] { addThenChanged(m_options.addPipeline, m_options.onChanged); });
    header->addWidget(add);
    m_tiles->addLayout(header);
    for (int i = 0; i < int(m_options.pipelines.size()); ++i) {
        QWidget *tile = tileFor(i);
        m_tiles->addWidget(tile);
        m_tileWidgets.push_back(tile);
    }
    m_tiles->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

QWidget *PipelineListWide::tileFor(int index)
{
    PipelineDetail &detail = *m_options.pipelines[size_t(index)];
    const bool valid = listedPipelineValid(detail, m_options.servicePack, true);
    auto *tile = new WideTile;
    tile->setObjectName(u"wide_tile_"_s + detail.id);
    tile->setProperty("valid", valid);
    tile->setProperty("selected", index == m_selected);
    tile->setAutoFillBackground(true);
    if (index == m_selected) {
        QPalette palette = tile->palette();
        QColor tint = QColor::fromRgba(themeSeedColour);
        tint.setAlphaF(0.08);
        palette.setColor(QPalette::Window, tint);
        tile->setPalette(palette);
    }
    tile->onTap = [this, index] { select(index); };
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(16, 8, 8, 8);
    if (!valid) {
        auto *error = new QLabel(u"\u26A0"_s, tile);
        error->setObjectName(u"invalid_icon"_s);
        error->setStyleSheet(
            u"color: %1;"_s.arg(QColor::fromRgba(currentColorScheme().error).name()));
        row->addWidget(error);
    }
    auto *texts = new QVBoxLayout;
    auto *name = new QLabel(detail.name, tile);
    name->setObjectName(u"tile_name"_s);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    texts->addWidget(name);
    if (!detail.description.isEmpty()) {
        auto *description = new ElidedLabel(detail.description, 4, tile);
        description->setObjectName(u"tile_description"_s);
        texts->addWidget(description);
    }
    row->addLayout(texts, 1);
    ServicePack *pack = m_options.servicePack;
    const auto actions = m_options.operatorFor(detail, valid);
    QPointer self(this);
    auto *run = tileButton(u"run_button"_s, u"play"_s, u"Run pipeline"_s, valid, tile);
    connect(run, &QToolButton::clicked, this,
        [self, pack, actions] { runFromTile(self.data(), pack, actions); });
    auto *rename = tileButton(u"rename_button"_s, u"title"_s, u"Edit pipeline"_s, true, tile);
    connect(rename, &QToolButton::clicked, this, [self, actions] { actions->rename(self); });
    auto *share = tileButton(
        u"share_button"_s, u"share"_s, u"Share pipeline(Login required)"_s, pack->loggedIn(), tile);
    connect(share, &QToolButton::clicked, this, [self, actions] { actions->share(self); });
    auto *remove = tileButton(u"delete_button"_s, u"delete"_s, u"Delete pipeline"_s, true, tile);
    connect(remove, &QToolButton::clicked, this, [this, index] { deletePipeline(index); });
    for (QToolButton *button : { run, rename, share, remove })
        row->addWidget(button);
    return tile;
}

void PipelineListWide::select(int index)
{
    if (index < 0 || index >= int(m_options.pipelines.size()))
        return;
    m_selected = index;
    if (m_editor)
        m_editor->setDetail(m_options.pipelines[size_t(index)]);
    syncTiles();
}

void PipelineListWide::syncTiles()
{
    if (!m_tiles)
        return;
    // Tiles are small and hold no focus worth keeping; the editor pane is what stays.
    for (size_t i = 0; i < m_tileWidgets.size(); ++i) {
        QWidget *fresh = tileFor(int(i));
        m_tiles->replaceWidget(m_tileWidgets[i], fresh);
        m_tileWidgets[i]->deleteLater();
        m_tileWidgets[i] = fresh;
    }
}

QCoro::Task<void> PipelineListWide::deletePipeline(int index)
{
    QPointer self(this);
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
    onChanged();
    if (failure && !failure->isEmpty() && self)
        co_await showError(self, *failure);
}

QWidget *PipelineListWide::emptyState()
{
    return makeLanding(u"wide_landing"_s,
        { .createKey = u"add_pipeline"_s,
            .create = [this] { addThenChanged(m_options.addPipeline, m_options.onChanged); },
            .openTutorial = m_options.openTutorial,
            .loadSample = m_options.loadSample,
            .openAllSamples = m_options.openAllSamples,
            .logEvent = m_options.logEvent });
}

} // namespace plenwick
