/*
 * Draws the rows of the formula editor's suggestion list, turns mouse releases on them into
 * signals, and shows the help sheet for one option. Painting and hit testing share helpButtonRect,
 * so the area that reacts is the area that was drawn. Nothing is stored between calls: text, icon,
 * header flag and help flag are read from the model row each time. The signals carry only the row
 * number, so the receiver looks up the option itself.
 */
#include "ui/editor/formula_suggestion.h"

#include "ui/kit/adaptive_bottom_sheet.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"
#include "ui/kit/theme_metrics.h"
#include "ui/models/formula_suggestion_model.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

// Pixel sizes shared by the painting and the hit test. An icon of 18 in a row of 34 gets 8 above
// and below.
constexpr int tileHeight = 34;
constexpr int sidePadding = 16;
constexpr int iconSize = 18;

} // namespace

// A 28 by 28 square, centred vertically and set in from the right edge. For a row at 0,0 of 200 by
// 34, right() is 199, so the square starts at x = 199 - 16 - 28 = 155 and y = (34 - 28) / 2 = 3.
QRect FormulaSuggestion::helpButtonRect(const QRect &rect)
{
    return QRect(rect.right() - sidePadding - 28, rect.top() + (rect.height() - 28) / 2, 28, 28);
}

void FormulaSuggestion::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const ColorScheme &scheme = currentColorScheme();
    const QString text = index.data(Qt::DisplayRole).toString();
    // Pairs with a restore on both ways out, the header's early return included, so font, pen and
    // render hints do not leak into the next row.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (index.data(FormulaSuggestionModel::IsHeaderRole).toBool()) {
        QFont font = option.font;
        font.setPointSizeF(font.pointSizeF() * noteTextScale);
        font.setWeight(QFont::DemiBold);
        painter->setFont(font);
        painter->setPen(QColor(scheme.onSurfaceVariant));
        painter->drawText(option.rect.adjusted(sidePadding, 0, -sidePadding, 0),
            Qt::AlignVCenter | Qt::AlignLeft, text);
        painter->restore();
        return;
    }
    if (option.state & (QStyle::State_MouseOver | QStyle::State_Selected)) {
        QColor hover(scheme.onSurface);
        // Selection wins over hover: a row that is both gets 0.12, not 0.06.
        hover.setAlphaF(option.state & QStyle::State_Selected ? 0.12 : 0.06);
        painter->fillRect(option.rect, hover);
    }
    const QRect iconRect(option.rect.left() + sidePadding,
        option.rect.top() + (option.rect.height() - iconSize) / 2, iconSize, iconSize);
    kitIcon(
        index.data(FormulaSuggestionModel::IconRole).toString(), QColor(scheme.onSurfaceVariant))
        .paint(painter, iconRect);
    // The text starts 16 + 18 + 14 = 48 pixels from the row's left edge, clear of the icon.
    QRect textRect = option.rect.adjusted(sidePadding + iconSize + 14, 0, -sidePadding, 0);
    const bool hasHelp = index.data(FormulaSuggestionModel::HasHelpRole).toBool();
    if (hasHelp) {
        const QRect help = helpButtonRect(option.rect);
        // Ends the text 8 pixels before the button, so a long name is elided there instead of
        // running under the icon.
        textRect.setRight(help.left() - 8);
        kitIcon(u"help"_s, QColor(scheme.primary)).paint(painter, help.adjusted(4, 4, -4, -4));
    }
    painter->setFont(option.font);
    painter->setPen(QColor(scheme.onSurface));
    painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
        option.fontMetrics.elidedText(text, Qt::ElideRight, textRect.width()));
    painter->restore();
}

QSize FormulaSuggestion::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return { 200, tileHeight };
}

bool FormulaSuggestion::editorEvent(QEvent *event, QAbstractItemModel *,
    const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // Only a release acts; other events are reported as unhandled.
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    // A header swallows the release without a signal, so it can never be picked.
    if (index.data(FormulaSuggestionModel::IsHeaderRole).toBool())
        return true;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (index.data(FormulaSuggestionModel::HasHelpRole).toBool()
        && helpButtonRect(option.rect).contains(mouse->position().toPoint()))
        Q_EMIT helpRequested(index.row());
    else
        Q_EMIT tapped(index.row());
    return true;
}

QCoro::Task<void> showFormulaHelp(QWidget *context, const FormulaInputOption &option, bool wide)
{
    // The builder captures this copy by value, so it does not depend on the caller's option still
    // existing when the sheet is built. An option without help gives a sheet with blank values.
    const HelpInfo help = option.help.value_or(HelpInfo {});
    const SheetBuilder builder = [help](QWidget *, const Refresh &) {
        auto *content = new QWidget;
        content->setObjectName(u"formula_help"_s);
        auto *layout = new QVBoxLayout(content);
        layout->setContentsMargins(16, 8, 16, 100);
        layout->setSpacing(25);
        QFont title = content->font();
        title.setPointSizeF(title.pointSizeF() * titleTextScale);
        title.setWeight(QFont::Medium);
        auto addLine = [&](const QString &text, const QString &name, Qt::TextFormat format) {
            auto *label = new QLabel;
            label->setObjectName(name);
            label->setTextFormat(format);
            label->setText(text);
            label->setWordWrap(true);
            label->setFont(title);
            label->setTextInteractionFlags(Qt::TextSelectableByMouse);
            layout->addWidget(label);
        };
        // Only the description is read as Markdown. The examples are plain text, so a character
        // such as * in them is shown as typed.
        addLine(help.description, u"formula_help_description"_s, Qt::MarkdownText);
        addLine(u"Example input: "_s + help.example, u"formula_help_example"_s, Qt::PlainText);
        addLine(
            u"Example output: "_s + help.exampleOutput, u"formula_help_output"_s, Qt::PlainText);
        layout->addStretch(1);
        return content;
    };
    SheetOptions options;
    options.width = 400;
    options.maxHeight = 450;
    options.bsheetmaxHeight = 450;
    options.showDragHandle = true;
    options.showHeader = false;
    options.expand = false;
    options.cancelText = QString();
    options.saveText = QString();
    co_await showAdaptiveBottomSheet(builder, context, wide, std::move(options));
}

} // namespace plenwick
