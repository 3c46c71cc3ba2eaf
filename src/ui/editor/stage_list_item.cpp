/*
 * Builds, fills and paints one card of the stage list, in one of two layouts fixed at
 * construction. The constructor makes the name, description and type labels without text; sync()
 * fills them and sets the valid flag, and can be called again when the stage changes. A narrow
 * card reports a tap through openOperations, while a wide one forwards each button's click to that
 * button's callback. The callbacks receive the card itself, and an empty one is skipped. setData()
 * keeps the last test's rows, which play no part in the painting.
 */
#include "ui/editor/stage_list_item.h"

#include "ui/kit/buttons.h"
#include "ui/kit/icons.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/pressable_tile.h"
#include "ui/kit/theme.h"
#include "ui/kit/theme_metrics.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

constexpr int iconSize = 18;

} // namespace

// The callbacks are moved into m_actions before the body runs, so the body has to read m_actions
// and not the moved-from parameter. Object names count from 0 and the visible position from 1:
// index 0 gives "stage_card_0" and shows "1". m_position stays null on a wide card.
StageListItem::StageListItem(int index, bool wide, StageCardActions actions, QWidget *parent) :
    QFrame(parent), m_index(index), m_wide(wide), m_actions(std::move(actions))
{
    setObjectName(u"stage_card_"_s + QString::number(index));
    // Makes Qt repaint the card as the pointer enters or leaves, which the underMouse() fill in
    // paintEvent relies on.
    setAttribute(Qt::WA_Hover);
    const ColorScheme &scheme = currentColorScheme();

    m_name = plainLabel({}, this);
    m_name->setObjectName(u"stage_name"_s);
    QFont bold = m_name->font();
    bold.setBold(true);
    m_name->setFont(bold);
    m_description = plainLabel({}, this);
    m_description->setObjectName(u"stage_description"_s);
    m_description->setWordWrap(true);
    m_description->setStyleSheet(
        u"color: %1;"_s.arg(QColor::fromRgba(scheme.onSurfaceVariant).name()));
    m_type = new QLabel(this);
    m_type->setObjectName(u"stage_type"_s);
    m_type->setStyleSheet(u"color: %1;"_s.arg(QColor::fromRgba(scheme.onSurfaceVariant).name()));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_name);
    texts->addWidget(m_description);

    if (!wide) {
        // The card paints its own focus outline.
        makePressable(this,
            [this] {
                if (m_actions.openOperations)
                    m_actions.openOperations(this);
            },
            { .ring = false });
        setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 10, 16, 10);
        row->setSpacing(16);
        m_position = new QLabel(QString::number(index + 1), this);
        m_position->setObjectName(u"stage_position"_s);
        m_position->setFont(bold);
        row->addWidget(m_position);
        row->addLayout(texts, 1);
        row->addWidget(m_type);
        // The narrow card is complete here; going on would give the widget a second layout, which
        // Qt refuses.
        return;
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 8);
    column->setSpacing(6);
    auto *top = new QHBoxLayout;
    top->addLayout(texts, 1);
    top->addWidget(m_type, 0, Qt::AlignTop);
    column->addLayout(top);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(4);
    buttons->addWidget(
        actionButton(u"edit_stage"_s, u"Edit stage"_s, u"edit"_s, false, m_actions.edit));
    buttons->addWidget(actionButton(
        u"add_stage_below"_s, u"Add stage below"_s, u"add"_s, false, m_actions.addBelow));
    buttons->addWidget(actionButton(u"test_stage"_s, u"Test"_s, u"play"_s, false, m_actions.test));
    buttons->addWidget(
        actionButton(u"delete_stage"_s, u"Delete"_s, u"delete"_s, true, m_actions.remove));
    buttons->addStretch(1);
    column->addLayout(buttons);
}

// The click handler keeps its own copy of the callback and tests it at the click, so an empty one
// leaves a button that does nothing. The connection ends with the card, since the card is its
// receiver.
QPushButton *StageListItem::actionButton(const QString &key, const QString &text,
    const QString &icon, bool danger, const std::function<void(QWidget *)> &run)
{
    const ColorScheme &scheme = currentColorScheme();
    auto *button = makeButton(text, ButtonVariant::text, this, true);
    button->setObjectName(key);
    button->setAccessibleName(text);
    const QColor colour = QColor::fromRgba(danger ? scheme.error : scheme.primary);
    button->setIcon(kitIcon(icon, colour));
    button->setIconSize({ iconSize, iconSize });
    if (danger)
        button->setStyleSheet(u"QPushButton { color: %1; }"_s.arg(colour.name()));
    connect(button, &QPushButton::clicked, this, [this, run] {
        if (run)
            run(this);
    });
    return button;
}

// Replaces the rows; null just drops them. The worker is used only when this card is the last
// owner and the table is over the limit: 10,000 rows are released by the assignment below, 10,001
// go to the worker. With another owner left, nothing is freed here anyway.
void StageListItem::setData(std::shared_ptr<const std::vector<TableRow>> rows)
{
    // A big table of an earlier test is freed on a worker, so a new test does not stall;
    // nothing waits for that, so the future is dropped.
    if (m_data && m_data.use_count() == 1 && m_data->size() > 10'000)
        static_cast<void>(QtConcurrent::run([old = std::move(m_data)]() mutable { old.reset(); }));
    m_data = std::move(rows);
}

void StageListItem::sync(
    const QString &name, const QString &typeLabel, const QString &description, bool valid)
{
    m_valid = valid;
    m_name->setText(name);
    const QColor nameColour = valid ? QColor::fromRgba(currentColorScheme().onSurface)
                                    : QColor::fromRgba(currentColorScheme().error);
    m_name->setStyleSheet(u"color: %1;"_s.arg(nameColour.name()));
    m_description->setText(description);
    // Hidden when empty, so the label and its spacing take no room under the name.
    m_description->setVisible(!description.isEmpty());
    m_type->setText(typeLabel);
    setAccessibleName(name);
    setAccessibleDescription(description);
}

void StageListItem::mousePressEvent(QMouseEvent *event)
{
    // Taken, so the moves of a drag and the release of a tap come back to the card.
    event->accept();
}

void StageListItem::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a left release inside the card counts as a tap, so a press dragged off the card opens
    // nothing.
    if (!m_wide && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
        && m_actions.openOperations) {
        m_actions.openOperations(this);
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void StageListItem::paintEvent(QPaintEvent *)
{
    const ColorScheme &scheme = currentColorScheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = QColor::fromRgba(scheme.surface);
    if (!m_wide && underMouse())
        fill = QColor::fromRgba(scheme.surfaceContainerHigh);
    painter.setBrush(fill);
    // Focus shows as a thicker outline in the primary colour, in place of the ring switched off in
    // the constructor.
    QPen pen(QColor::fromRgba(hasFocus() ? scheme.primary : scheme.outlineVariant));
    pen.setWidthF(hasFocus() ? 2 : 1);
    painter.setPen(pen);
    // The half-pixel inset keeps the whole of a 1 wide outline inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cardRadius, cardRadius);
}

} // namespace plenwick
