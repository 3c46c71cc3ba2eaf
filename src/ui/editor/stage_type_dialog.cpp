/*
 * Lets the user choose a stage kind from a sheet of cards and reports the choice once the sheet
 * has closed. The selector builds the cards and passes on taps; the dialog wraps it in a sheet,
 * stores the tapped kind and then calls back. A shared optional carries the kind from the card's
 * click to the code after the await.
 */
#include "ui/editor/stage_type_dialog.h"

#include "pipeline/model/enum_names.h"
#include "ui/editor/custom_list_item_two.h"
#include "ui/kit/adaptive_bottom_sheet.h"
#include "ui/kit/push_widget.h"
#include "ui/models/stage_kind_texts.h"

#include <QVBoxLayout>
#include <memory>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

constexpr int sheetWidth = 400;
constexpr int cardSpacing = 10;

} // namespace

QWidget *makeStageTypeSelector(std::function<void(StageType, QWidget *card)> onTap)
{
    auto *content = new QWidget;
    content->setObjectName(u"stage_type_selector"_s);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(16, 8, 16, 16);
    layout->setSpacing(cardSpacing);
    // The index is cast straight to StageType, so the enum's values must run from 0 without gaps,
    // in the order of the names table.
    for (size_t i = 0; i < EnumNames<StageType>::names.size(); ++i) {
        const auto type = StageType(i);
        const StageKindTexts &info = stageKindTexts(type);
        auto *card = new CustomListItemTwo(QString::fromUtf16(info.picture),
            QString::fromUtf16(info.resultPicture), QString::fromUtf16(info.label), {}, content);
        card->setObjectName(u"stage_type_"_s + QString::fromLatin1(enumName(type)));
        QObject::connect(
            card, &QAbstractButton::clicked, card, [onTap, type, card] { onTap(type, card); });
        layout->addWidget(card);
    }
    layout->addStretch(1);
    return content;
}

QCoro::Task<void> selectStageTypeDialog(QWidget *context, bool wide, OnStageType onChosen)
{
    // Shared because the builder and the tap handler hold their own copies; it stays empty when
    // the sheet is dismissed.
    auto chosen = std::make_shared<std::optional<StageType>>();
    const SheetBuilder builder = [chosen](QWidget *, const Refresh &) {
        return makeStageTypeSelector([chosen](StageType type, QWidget *card) {
            *chosen = type;
            // The kind is stored first, since closing the route is what lets the waiting coroutine
            // go on and read it.
            closeRoute(card);
        });
    };
    SheetOptions options;
    options.width = sheetWidth;
    options.showDragHandle = true;
    options.isScrollControlled = true;
    options.showHeader = false;
    options.expand = false;
    co_await showAdaptiveBottomSheet(builder, context, wide, std::move(options));
    if (onChosen)
        onChosen(*chosen);
}

} // namespace plenwick
