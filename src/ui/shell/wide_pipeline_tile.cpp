/*
 * Draws one pipeline as a row with its texts and four action buttons, and reports what the user
 * does through signals. The constructor builds the fixed parts once and leaves them without
 * content; `sync` then fills them in and can be called again whenever the pipeline or its state
 * changes. The error icon is the one part that comes and goes, made and deleted by `sync`. The
 * tile changes nothing itself: selection, for instance, shows only after the receiver of `tapped`
 * calls `sync` with the new state.
 */
#include "ui/shell/wide_pipeline_tile.h"

#include "pipeline/model/pipeline_detail.h"
#include "ui/kit/buttons.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/icons.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/pressable.h"
#include "ui/kit/theme.h"
#include "ui/shell/pipeline_tile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

constexpr int descriptionLines = 4;
// Opacity of the selection colour: 0.08 lets 92 percent of what lies behind show through.
constexpr double selectedTint = 0.08;

} // namespace

WidePipelineTile::WidePipelineTile(QWidget *parent) : QFrame(parent)
{
    makePressable(this, [this] { Q_EMIT tapped(); });
    // Without this the `Window` colour that `sync` sets would not be painted and the selection
    // would stay invisible.
    setAutoFillBackground(true);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(16, 8, 8, 8);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_name = plainLabel({}, this);
    m_name->setObjectName(u"tile_name"_s);
    QFont bold = m_name->font();
    bold.setBold(true);
    m_name->setFont(bold);
    // A long name wraps within the pane instead of widening it past its buttons; a word too
    // long for a line is cut at the pane's edge.
    m_name->setWordWrap(true);
    // An ignored width hint stops the longest name from setting the row's minimum width.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(m_name);
    m_description = new ElidedLabel(QString(), descriptionLines, this);
    m_description->setObjectName(u"tile_description"_s);
    QPalette palette = m_description->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(currentColorScheme().onSurfaceVariant));
    m_description->setPalette(palette);
    texts->addWidget(m_description);
    // The stretch of 1 gives the texts all spare width, so the buttons keep their size at the
    // right.
    m_row->addLayout(texts, 1);
    // Run and share are members because `sync` enables and disables them; the other two buttons
    // stay enabled and need no pointer later.
    m_run = makeIconButton(u"run_button"_s, u"play"_s, u"Run pipeline"_s, this);
    auto *rename = makeIconButton(u"rename_button"_s, u"title"_s, u"Edit pipeline"_s, this);
    m_share
        = makeIconButton(u"share_button"_s, u"share"_s, u"Share pipeline(Login required)"_s, this);
    auto *remove = makeIconButton(u"delete_button"_s, u"delete"_s, u"Delete pipeline"_s, this);
    connect(m_run, &QToolButton::clicked, this, &WidePipelineTile::runPressed);
    connect(rename, &QToolButton::clicked, this, &WidePipelineTile::renamePressed);
    connect(m_share, &QToolButton::clicked, this, &WidePipelineTile::sharePressed);
    connect(remove, &QToolButton::clicked, this, &WidePipelineTile::deletePressed);
    for (QToolButton *button : { m_run, rename, m_share, remove })
        m_row->addWidget(button);
}

void WidePipelineTile::sync(const PipelineDetail &detail, WidePipelineTileState state)
{
    const bool valid = state.valid;
    const bool selected = state.selected;
    const bool signedIn = state.signedIn;
    setObjectName(u"wide_tile_"_s + detail.id);
    setAccessibleName(detail.name);
    setAccessibleDescription(detail.description);
    m_name->setText(detail.name);
    m_description->setText(detail.description);
    // An empty description is hidden, so that it leaves no gap under the name.
    m_description->setVisible(!detail.description.isEmpty());
    m_run->setEnabled(valid);
    m_share->setEnabled(signedIn);
    // Acts only when validity and icon disagree, so repeated calls with the same state neither
    // stack icons nor rebuild one. Deleting the widget also takes it out of the layout, and index
    // 0 puts a new one before the texts.
    if (valid && m_errorIcon) {
        delete m_errorIcon;
        m_errorIcon = nullptr;
    } else if (!valid && !m_errorIcon) {
        m_errorIcon = makeInvalidPipelineIcon(this);
        m_row->insertWidget(0, m_errorIcon);
    }
    m_valid = valid;
    QPalette palette = this->palette();
    QColor tint = QColor::fromRgba(themeSeedColour);
    // The colour is set in both states, with zero opacity when not selected; that is what removes
    // an earlier tint.
    tint.setAlphaF(selected ? selectedTint : 0.0);
    palette.setColor(QPalette::Window, tint);
    setPalette(palette);
    m_selected = selected;
}

// A left release counts only inside the tile, so the user can cancel by dragging out before
// letting go. Clicks on the icon buttons are handled by those buttons and do not arrive here as
// taps.
void WidePipelineTile::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

} // namespace plenwick
