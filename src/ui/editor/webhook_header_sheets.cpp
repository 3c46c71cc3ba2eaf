/*
 * Both public calls go through one helper, which differs by whether an existing key is passed. The
 * helper puts key and value into a shared entry that the fields write to as the user types, and
 * the save step hands that entry to the caller's callback. The sheet runs detached, so whatever it
 * needs later is captured by value.
 */
#include "ui/editor/webhook_header_sheets.h"

#include "ui/editor/text_with_formula_input.h"
#include "ui/kit/adaptive_bottom_sheet.h"
#include "ui/kit/navigator_page_context.h"
#include "ui/kit/outlined_text_field.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

constexpr int sheetWidth = 450;
constexpr int addHeight = 200;
constexpr int editHeight = 150;

// The working copy behind one sheet. The builder and the save step share it, so typed text reaches
// the callback without any look-up of widgets.
struct HeaderEntry {
    QString key;
    QString value;
};

void showHeaderSheet(QWidget *context, const StageContext &ctx, TestValuesPtr testValues,
    std::optional<QString> editedKey, const QString &value, HeaderSave onSave)
{
    auto entry
        = std::make_shared<HeaderEntry>(HeaderEntry { editedKey.value_or(QString()), value });
    // Judged by the optional, not by the text: a stored header with an empty key is still edited,
    // not added.
    const bool adding = !editedKey;
    // ctx comes in by reference but is copied here, because the sheet can be built after the
    // caller has returned.
    const SheetBuilder builder
        = [entry, adding, ctx, testValues](QWidget *, const Refresh &) -> QWidget * {
        auto *content = new QWidget;
        content->setObjectName(u"header_sheet"_s);
        auto *layout = new QVBoxLayout(content);
        layout->setContentsMargins(0, 10, 0, 0);
        layout->setSpacing(16);
        if (adding) {
            auto *key = new OutlinedTextField({ .label = u"Key"_s }, content);
            key->setObjectName(u"header_key_input"_s);
            key->lineEdit()->setAccessibleName(u"Key"_s);
            QObject::connect(key, &OutlinedTextField::textChanged, content,
                [entry](const QString &text) { entry->key = text; });
            layout->addWidget(key);
        }
        auto *valueInput = new TextWithFormulaInput(
            { .columns = ctx.columns,
                .variables = ctx.variables,
                .wide = ctx.wide,
                .isFormula = entry->value.startsWith(u'='),
                .value = entry->value,
                .label = u"Value"_s,
                .testData = testValues },
            [entry](const QString &changed, bool) { entry->value = changed; }, content);
        valueInput->setObjectName(u"header_value_input"_s);
        layout->addWidget(valueInput);
        layout->addStretch(1);
        return content;
    };
    SheetOptions options;
    options.width = sheetWidth;
    options.maxHeight = adding ? addHeight : editHeight;
    options.showDragHandle = true;
    options.isScrollControlled = true;
    // A coroutine lambda's captures live in the lambda object, not in the coroutine frame. They
    // are used here before any suspension, so keep them ahead of any co_await added later.
    options.onSave = [entry, onSave](QWidget *, const Refresh &) -> QCoro::Task<SaveResult> {
        onSave(entry->key, entry->value);
        co_return SaveResult::close;
    };
    startDetached(showAdaptiveBottomSheet(builder, context, ctx.wide, std::move(options)),
        showFailureOn(context));
}

} // namespace

void showAddHeaderSheet(
    QWidget *context, const StageContext &ctx, TestValuesPtr testValues, HeaderSave onSave)
{
    showHeaderSheet(
        context, ctx, std::move(testValues), std::nullopt, QString(), std::move(onSave));
}

void showEditHeaderSheet(QWidget *context, const StageContext &ctx, TestValuesPtr testValues,
    const QString &key, const QString &value, HeaderSave onSave)
{
    showHeaderSheet(context, ctx, std::move(testValues), key, value, std::move(onSave));
}

} // namespace plenwick
