/*
 * Builds the scrolling column of tappable rows used by the format pickers, and opens the sheet
 * around such content. The owner passes the texts and one tap callback, then addresses rows by
 * their position in that list to change a title or a mark. The custom row gets its arrow on
 * construction and keeps it.
 */
#include "ui/editor/picker_rows.h"

#include "ui/kit/icons.h"
#include "ui/kit/list_tile.h"
#include "ui/kit/theme.h"
#include "ui/models/format_pickers.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

constexpr int markSize = 24;

// The trailing mark of a row (key "row_mark"); the icon's name is kept in its "icon"
// property.
QLabel *makeRowMark()
{
    auto *label = new QLabel;
    label->setObjectName(u"row_mark"_s);
    label->setFixedSize(markSize, markSize);
    return label;
}

void setRowMark(QWidget *mark, const QString &icon) // "check", "chevron_right" or ""
{
    auto *label = qobject_cast<QLabel *>(mark);
    // An unset property reads as an empty string, so clearing a fresh mark returns here too.
    if (!label || label->property("icon").toString() == icon)
        return;
    label->setProperty("icon", icon);
    const QRgb colour
        = icon == u"check"_s ? currentColorScheme().primary : currentColorScheme().onSurfaceVariant;
    label->setPixmap(icon.isEmpty()
            ? QPixmap()
            : kitIcon(icon, QColor::fromRgba(colour)).pixmap(markSize, markSize));
}

} // namespace

PickerRows::PickerRows(const QString &keyPrefix, const QStringList &options,
    std::function<void(int index)> onTap, QWidget *parent) :
    QScrollArea(parent),
    m_options(options)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int i = 0; i < options.size(); ++i) {
        auto *tile = new ListTile(options[i], QString(), nullptr, makeRowMark());
        // The name ends in the zero-based index: with the prefix "number_preset_" the third row is
        // "number_preset_2".
        tile->setObjectName(keyPrefix + QString::number(i));
        if (options[i] == customFormatRow)
            setRowMark(tile->trailing(), u"chevron_right"_s);
        tile->setAccessibleName(options[i]);
        connect(tile, &ListTile::clicked, this, [onTap, i] {
            if (onTap)
                onTap(i);
        });
        column->addWidget(tile);
        m_rows.push_back(tile);
    }
    // The stretch takes the spare height, so a few rows stay together at the top.
    column->addStretch(1);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setWidget(content);
}

// Changes only what is shown. m_options keeps the original text, by which setChecked still
// recognises the custom row.
void PickerRows::setTitle(int index, const QString &title)
{
    ListTile *tile = row(index);
    tile->setTitle(title);
    tile->setAccessibleName(title);
}

void PickerRows::setChecked(int index, bool checked)
{
    // The index must be within the options; neither this lookup nor row() checks it.
    if (m_options[index] == customFormatRow)
        return;
    ListTile *tile = row(index);
    tile->setProperty("checked", checked);
    setRowMark(tile->trailing(), checked ? u"check"_s : QString());
}

QCoro::Task<void> showPickerSheet(SheetBuilder builder, QWidget *context, bool wide)
{
    // No onSave is set, because the rows act on the tap itself.
    SheetOptions options;
    options.width = 450;
    options.maxHeight = 500;
    options.isScrollControlled = true;
    options.showDragHandle = !wide;
    options.saveText = u"Done"_s;
    options.cancelText = QString();
    co_await showAdaptiveBottomSheet(std::move(builder), context, wide, std::move(options));
}

} // namespace plenwick
