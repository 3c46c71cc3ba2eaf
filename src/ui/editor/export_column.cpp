/*
 * Builds one column's card with all its widgets up front; sync then fills them and shows those
 * that fit the column's state. The card does not edit its setting on a click: it passes the column
 * id to an action, and the owner changes the data and calls sync again. The exception is sync
 * itself, which may settle a format and locale into the setting it is given before it draws the
 * sample.
 */
#include "ui/editor/export_column.h"

#include "ui/kit/buttons.h"
#include "ui/kit/icons.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/switch_button.h"
#include "ui/kit/theme.h"
#include "ui/models/export_working_copy.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

QString typeName(ColumnType type)
{
    switch (type) {
    case ColumnType::number:
        return u"number"_s;
    case ColumnType::date:
        return u"date"_s;
    // Types other than number and date are labelled as text.
    default:
        return u"text"_s;
    }
}

} // namespace

ExportColumn::ExportColumn(QString columnId, ExportColumnActions actions, QWidget *parent) :
    QFrame(parent), m_columnId(std::move(columnId)), m_actions(std::move(actions))
{
    setObjectName(u"export_column_"_s + m_columnId);
    // Without this a child widget does not paint its Window colour, and the palette set below
    // would not show.
    setAutoFillBackground(true);
    const ColorScheme &scheme = currentColorScheme();
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(scheme.surfaceContainerLow));
    setPalette(palette);
    setFrameShape(QFrame::NoFrame);

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(4, 4, 12, 4);
    outer->setSpacing(4);
    auto *handle = new QLabel(this);
    handle->setObjectName(u"drag_handle"_s);
    handle->setPixmap(
        kitIcon(u"drag_handle"_s, QColor::fromRgba(scheme.onSurfaceVariant)).pixmap(24, 24));
    handle->setCursor(Qt::OpenHandCursor);
    handle->setToolTip(u"Drag to reorder"_s);
    handle->setAccessibleName(u"Drag to reorder"_s);
    handle->setFixedSize(32, 32);
    // A label takes no focus by default; this lets Tab reach it so that it can receive keys.
    handle->setFocusPolicy(Qt::TabFocus); // Up and Down move the card
    handle->setAccessibleDescription(u"Up and Down move the column"_s);
    handle->setAlignment(Qt::AlignCenter);
    m_handle = handle;
    outer->addWidget(handle, 0, Qt::AlignTop);

    auto *rows = new QVBoxLayout;
    rows->setSpacing(0);
    auto *top = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    m_name = plainLabel({}, this);
    m_name->setObjectName(u"export_column_name"_s);
    QFont bold = m_name->font();
    bold.setWeight(QFont::Medium);
    m_name->setFont(bold);
    m_type = new QLabel(this);
    m_type->setObjectName(u"export_column_type"_s);
    // Palettes, not style sheets: a page holds hundreds of cards.
    QPalette muted = m_type->palette();
    muted.setColor(QPalette::WindowText, QColor::fromRgba(scheme.onSurfaceVariant));
    m_type->setPalette(muted);
    texts->addWidget(m_name);
    texts->addWidget(m_type);
    top->addLayout(texts, 1);
    m_switch = new SwitchButton(this);
    m_switch->setObjectName(u"export_switch"_s);
    m_switch->setCheckable(true);
    top->addWidget(m_switch);
    m_delete = makeIconButton(u"export_column_delete"_s, u"delete"_s, u"Delete"_s, this);
    top->addWidget(m_delete);
    rows->addLayout(top);

    // The row is its own widget so that sync can hide label and button together.
    m_formatRow = new QWidget(this);
    auto *formatLayout = new QHBoxLayout(m_formatRow);
    formatLayout->setContentsMargins(0, 0, 0, 0);
    formatLayout->addWidget(new QLabel(u"Output format:"_s, m_formatRow), 1);
    m_sample = new QPushButton(m_formatRow);
    m_sample->setObjectName(u"output_format"_s);
    m_sample->setAccessibleName(u"Output format:"_s);
    setButtonVariant(m_sample, ButtonVariant::text, true);
    m_sample->setCursor(Qt::PointingHandCursor);
    formatLayout->addWidget(m_sample);
    rows->addWidget(m_formatRow);
    outer->addLayout(rows, 1);

    connect(m_delete, &QToolButton::clicked, this, [this] {
        if (m_actions.onDelete)
            m_actions.onDelete(m_columnId);
    });
    connect(m_switch, &QAbstractButton::toggled, this, [this](bool on) {
        // The focused field loses focus before the change is reported, so its focus-out handling
        // runs ahead of whatever the action does.
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        if (m_actions.onExportedChanged)
            m_actions.onExportedChanged(m_columnId, on);
    });
    connect(m_sample, &QPushButton::clicked, this, [this] {
        if (m_actions.onOutputFormat)
            m_actions.onOutputFormat(m_columnId);
    });
}

void ExportColumn::sync(ExportColumnConfig &setting, const ColumnPtr &column)
{
    const ColorScheme &scheme = currentColorScheme();
    const bool missing = column == nullptr;
    // Switch and delete button exclude each other: a present column can be switched, a missing one
    // can be removed.
    m_switch->setVisible(!missing);
    m_delete->setVisible(missing);
    m_type->setVisible(!missing);
    setProperty("missing", missing);
    // Style sheets are parsed on every set: only a change of state sets one.
    if (missing != m_shownMissing) {
        // The flag starts false, like the unstyled label, so a card whose column is there from the
        // start sets no style sheet.
        m_shownMissing = missing;
        m_name->setStyleSheet(
            missing ? u"color: %1;"_s.arg(QColor::fromRgba(scheme.error).name()) : QString());
    }
    // A missing column returns before the setting is touched, so its format, locale and switch
    // value are still there if the column comes back.
    if (missing) {
        m_name->setText(u"Unknown column"_s);
        m_formatRow->hide();
        return;
    }
    m_name->setText(column->name);
    m_type->setText(typeName(column->type));
    m_switch->setAccessibleName(column->name);
    {
        // A changed value would emit toggled and report the program's own update as a user's
        // choice; on the export page that would start a refresh inside a refresh.
        const QSignalBlocker blocker(m_switch);
        m_switch->setChecked(setting.exported);
    }
    const bool formatted = column->type == ColumnType::date || column->type == ColumnType::number;
    m_formatRow->setVisible(formatted);
    if (!formatted)
        return;
    // Settling comes first because the sample is made from the setting it fills in.
    settleColumnFormat(setting, *column);
    m_sample->setText(columnFormatSample(setting, *column));
}

} // namespace plenwick
