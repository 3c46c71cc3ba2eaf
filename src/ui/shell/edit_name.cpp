#include "ui/shell/edit_name.h"

#include "pipeline/services/pipeline_service.h"
#include "pipeline/services/service_pack.h"
#include "ui/kit/adaptive_bottom_sheet.h"
#include "ui/kit/loader_dialog.h"
#include "ui/kit/navigator_page_context.h"
#include "ui/kit/outlined_text_field.h"
#include "ui/kit/push_widget.h"

#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <memory>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

// What the sheet edits, shared by its fields, its Save and the share-code import.
struct NameSheet
{
    QString name;
    QString description;
    bool importing = false;
};

QCoro::Task<void> saveName(std::shared_ptr<NameSheet> sheet, NameSave onSave)
{
    co_await onSave(sheet->name, sheet->description, false);
}

QCoro::Task<void> importShare(QPointer<QWidget> form, std::shared_ptr<NameSheet> sheet,
    ServicePack *servicePack, QString code, NameSave onSave)
{
    sheet->importing = true;
    NavigatorPageContext context(form);
    std::optional<QString> failure;
    try {
        LoaderGuard loader(form);
        const auto store = servicePack->sharedPipelineService();
        co_await store->createFromShare(context, code);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (failure) {
        // The sheet stays open, so another name can be typed.
        sheet->importing = false;
        if (form)
            co_await showError(form, *failure);
        co_return;
    }
    onSave(QString(), QString(), true);
    if (form)
        closeRoute(form);
}

} // namespace

std::optional<QString> shareCodeOf(const QString &name)
{
    // Anchored as a whole: "$" alone would also accept a final line break.
    static const QRegularExpression shareCodeRegex(
        QRegularExpression::anchoredPattern(u"@([a-z0-9]{5})"_s));
    const QRegularExpressionMatch match = shareCodeRegex.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

QCoro::Task<QVariant> editName(QWidget *context, bool wide, ServicePack &servicePack, QString name,
    QString description, bool isNew, NameSave onSave)
{
    auto sheet = std::make_shared<NameSheet>(NameSheet { name, description });
    ServicePack *pack = &servicePack;
    const SheetBuilder builder = [sheet, pack, isNew, onSave](QWidget *, const Refresh &refresh) {
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 8, 0, 0);
        column->setSpacing(12);
        auto *nameField
            = new OutlinedTextField({ u"Name"_s, {}, false, 1, 1, pipelineNameMaxLength }, content);
        nameField->setObjectName(u"pipeline_name_input"_s);
        nameField->setText(sheet->name);
        auto *descriptionField = new OutlinedTextField(
            { u"Description"_s, {}, true, 1, 6, pipelineDescriptionMaxLength }, content);
        descriptionField->setObjectName(u"pipeline_desc_input"_s);
        descriptionField->setText(sheet->description);
        column->addWidget(nameField);
        column->addWidget(descriptionField);
        column->addStretch(1);
        QObject::connect(nameField, &OutlinedTextField::textChanged, content,
            [sheet, pack, isNew, onSave, refresh, content](const QString &text) {
                sheet->name = text;
                if (isNew && pack->loggedIn() && !sheet->importing) {
                    if (const auto code = shareCodeOf(text))
                        importShare(content, sheet, pack, *code, onSave);
                }
                refresh();
            });
        QObject::connect(descriptionField, &OutlinedTextField::textChanged, content,
            [sheet](const QString &text) { sheet->description = text; });
        return content;
    };
    SheetOptions options;
    options.isScrollControlled = true;
    options.showDragHandle = true;
    options.savable = [sheet] { return !sheet->name.isEmpty(); };
    options.onSave
        = [sheet, onSave](QWidget *, const Refresh &) { return saveName(sheet, onSave); };
    co_return co_await showAdaptiveBottomSheet(builder, context, wide, std::move(options));
}

} // namespace plenwick
