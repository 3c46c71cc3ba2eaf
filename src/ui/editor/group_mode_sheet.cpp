/*
 * Builds a sheet with one card per group mode and writes the tapped mode into the shared config.
 * The cards come from a fixed table, and the outline is decided from the config's mode while the
 * content is built. A tap changes the config first and then closes the route, which lets the
 * awaiting coroutine finish. The caller gets no result value and reads the mode from the config
 * afterwards.
 */
#include "ui/editor/group_mode_sheet.h"

#include "pipeline/model/enum_names.h"
#include "ui/kit/adaptive_bottom_sheet.h"
#include "ui/kit/list_tile.h"
#include "ui/kit/push_widget.h"
#include "ui/kit/theme.h"
#include "ui/kit/theme_metrics.h"

#include <QFrame>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

constexpr int sheetWidth = 450;
constexpr int narrowMaxHeight = 700;
// QRgb keeps alpha in the top byte, so the leading FF means fully opaque.
constexpr QRgb lightBlue = 0xFF90CAF9;

// Plain pointers to UTF-16 literals keep the table constexpr; they become QString when the cards
// are built.
struct ModeText {
    GroupMode mode;
    const char16_t *title;
    const char16_t *description;
};

// The modes in the order the sheet lists them.
constexpr ModeText modeTexts[] = {
    { GroupMode::aggregation, u"Aggregation mode",
        u"This mode will group rows with identical values, Within each group, calculations are "
        u"performed using operators. Each group is then represented by a single row. Columns "
        u"not involved in the grouping or aggregation are removed for a clear and focused "
        u"view." },
    { GroupMode::topn, u"TopN mode",
        u"This mode focuses on preserving the top n rows within each group of your table, "
        u"while maintaining its original structure. To ensure meaningful results, it's often "
        u"combined with a sorting stage beforehand." },
    { GroupMode::expand, u"Expand mode",
        u"Add n new rows to each group. Values in grouped columns will be copied to the new "
        u"rows, while other columns will remain empty. Original rows won't change. For "
        u"example, with a spreadsheet of 5 user names, grouping by name and expanding by 3 "
        u"creates 15 rows with usernames repeated and other data blank." },
};

} // namespace

QCoro::Task<void> showGroupModeSheet(
    QWidget *context, bool wide, std::shared_ptr<GroupConfig> config)
{
    // The builder and the click handlers hold the config by shared pointer, so it lives as long as
    // they do, whatever the caller does with its own reference.
    const SheetBuilder builder = [config](QWidget *, const Refresh &) -> QWidget * {
        auto *content = new QWidget;
        content->setObjectName(u"group_mode_sheet"_s);
        auto *layout = new QVBoxLayout(content);
        layout->setContentsMargins(12, 8, 12, 12);
        layout->setSpacing(10);
        for (const ModeText &text : modeTexts) {
            // The enum name serves twice: alone as the tile's object name and, with a prefix, as
            // the card's.
            const QString key = QString::fromLatin1(enumName(text.mode));
            auto *card = new QFrame(content);
            card->setObjectName(u"mode_card_"_s + key);
            const bool current = config->mode == text.mode;
            card->setProperty("current", current);
            const QColor border = current ? QColor::fromRgba(lightBlue)
                                          : QColor::fromRgba(currentColorScheme().outlineVariant);
            // Selecting by object name keeps the border on this card; a bare QFrame rule would
            // also reach child widgets derived from QFrame, labels among them. For topn as the
            // current mode the rule begins QFrame#mode_card_topn with a border of 2px solid
            // #90caf9, while the other cards get 1px in the theme's outline colour.
            card->setStyleSheet(u"QFrame#%1 { border: %2px solid %3; border-radius: %4px; }"_s
                                    .arg(card->objectName())
                                    .arg(current ? 2 : 1)
                                    .arg(border.name())
                                    .arg(cardRadius));
            auto *cardLayout = new QVBoxLayout(card);
            cardLayout->setContentsMargins(0, 0, 0, 0);
            auto *tile = new ListTile(QString::fromUtf16(text.title),
                QString::fromUtf16(text.description), nullptr, nullptr, card);
            tile->setObjectName(key);
            tile->setAccessibleName(QString::fromUtf16(text.title));
            // Copied for the handler, because the loop's reference is gone by the time a tap
            // arrives.
            const GroupMode mode = text.mode;
            QObject::connect(tile, &ListTile::clicked, content, [config, mode, content] {
                // Set before closing, so code that resumes when the sheet is gone already sees the
                // new mode. Closing the sheet in another way leaves the mode as it was.
                config->mode = mode;
                closeRoute(content);
            });
            cardLayout->addWidget(tile);
            layout->addWidget(card);
        }
        return content;
    };
    SheetOptions options;
    options.width = sheetWidth;
    options.bsheetmaxHeight = narrowMaxHeight;
    options.showDragHandle = true;
    options.isScrollControlled = true;
    options.showHeader = false;
    options.expand = false;
    co_await showAdaptiveBottomSheet(builder, context, wide, std::move(options));
}

} // namespace plenwick
