/*
 * Edits a column's value or the way it is produced: a constant, a formula, a date, a web-hook or
 * an AI prompt. The constructor builds the controls for one InputType, and sync() copies the
 * record into them. Typed text goes straight into the shared record, while the other edits are
 * wrapped in a closure and handed to the owner's update function. The web-hook and prompt pages
 * work on a clone of the stored config, so the record keeps its old one until they save.
 */
#include "ui/editor/column_value.h"

#include "ui/editor/formula_input.h"
#include "ui/editor/value_editor_pages.h"
#include "ui/kit/adaptive_bottom_sheet.h"
#include "ui/kit/date_filter.h"
#include "ui/kit/icons.h"
#include "ui/kit/navigator_page_context.h"
#include "ui/kit/outlined_text_field.h"
#include "ui/kit/segmented_button.h"
#include "ui/kit/switch_button.h"
#include "ui/kit/tap_field.h"
#include "ui/kit/theme.h"
#include "ui/kit/theme_metrics.h"
#include "ui/models/formula_display.h"
#include "ui/models/value_type_choice.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

// Space between the parts, in the units of the layout.
constexpr int modeToPrompt = 20;
constexpr int promptToContext = 10;
constexpr int contextToNote = 5;
constexpr int noteToHint = 15;
constexpr int wideBottom = 5;
constexpr int narrowBottom = 50;
constexpr int detailsWidth = 450;

void dropKeyboardFocus()
{
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
}

QLabel *wrapped(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

QString promptText(const TableColumn &column, const StageContext &ctx)
{
    // The text prompt is looked at first, so an image prompt is shown only for a record without
    // autofill. With neither, the field is empty.
    if (column.autofill)
        return displayColumnAwareInput(column.autofill->prompt, ctx);
    if (column.imagen)
        return displayColumnAwareInput(column.imagen->prompt, ctx);
    return {};
}

} // namespace

// This is markup, shown by showDetails() in a label set to rich text, so a literal < or & added to
// it has to be escaped.
QString contextDetailsText()
{
    return u"<p>Imagine you're playing a guessing game with a friend. They think of a word and "
           "give you hints one at a time. Each hint only makes sense together with the ones "
           "before it: that memory of what came before is the context.</p>"
           "<p>Large language models such as Gemini need context too. Asked a question on its "
           "own, a model knows nothing of what was asked and answered a moment earlier, so "
           "its answer can miss what the question was really about.</p>"
           "<p>With \"Save context\" on, this stage keeps what it sent to the model and what "
           "came back for each row, and the AI prompts of later stages are built with that "
           "history in front of them.</p>"
           "<h4>Benefits:</h4>"
           "<ul><li><b>More Accurate Results:</b> columns whose values depend on each other "
           "(a summary, then a title for that summary) get answers that fit together.</li></ul>"
           "<h4>Things to Consider:</h4>"
           "<ul><li><b>Token Consumption:</b> every saved prompt and answer is sent again with "
           "the later prompts, so each request uses more tokens.</li></ul>"_s;
}

// Builds only the controls of the given type, after the layout they go into. Code that runs later
// must not touch another type's controls, which is why sync() switches on m_type.
ColumnValue::ColumnValue(
    InputType type, StageContext ctx, ColumnPtr column, ValueUpdate update, QWidget *parent) :
    QWidget(parent),
    m_type(type), m_ctx(std::move(ctx)), m_column(std::move(column)), m_update(std::move(update))
{
    setObjectName(u"column_value"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignTop);
    QPointer self(this);
    switch (m_type) {
    case InputType::text:
        buildField(u"Value"_s, u"text_fields"_s, false);
        break;
    case InputType::number:
        buildField(u"Value"_s, u"numbers"_s, true);
        break;
    case InputType::formula:
        m_tapField = new TapField(u"Formula"_s, u"functions"_s, this);
        m_tapField->setObjectName(u"formula_input_text_field"_s);
        connect(m_tapField, &TapField::tapped, this, &ColumnValue::openFormula);
        layout->addWidget(m_tapField);
        break;
    case InputType::date: {
        // The callback takes copies of the record and the update function and does not refer to
        // this widget. The closure it passes on holds the record as well, so it stays usable if
        // the owner runs it later.
        const ColumnPtr record = m_column;
        const ValueUpdate update = m_update;
        m_date = new DateFilter(
            m_column->value,
            [record, update](
                const QString &formula) { update([record, formula] { record->value = formula; }); },
            u"Date value"_s, this);
        layout->addWidget(m_date);
        break;
    }
    case InputType::api:
        m_tapField = new TapField(u"Webhook"_s, u"webhook"_s, this);
        m_tapField->setObjectName(u"webhook_input_text_field"_s);
        connect(m_tapField, &TapField::tapped, this, &ColumnValue::openWebhook);
        layout->addWidget(m_tapField);
        break;
    case InputType::ai:
        buildAi();
        break;
    }
    sync();
}

void ColumnValue::buildField(const QString &label, const QString &icon, bool number)
{
    m_field = new OutlinedTextField({ .label = label }, this);
    m_field->setObjectName(u"value_input_text_field"_s);
    QLineEdit *edit = m_field->lineEdit();
    edit->setAccessibleName(label);
    edit->addAction(kitIcon(icon, QColor::fromRgba(currentColorScheme().onSurfaceVariant)),
        QLineEdit::LeadingPosition);
    if (number) {
        // Digits and the point only: the value is a constant, and a sign is not offered.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9.]*"_s), edit));
        edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    }
    // Filled before the connection is made, so loading the value is not taken for an edit.
    m_field->setText(m_column->value);
    const ColumnPtr record = m_column;
    // Typing writes to the record directly and does not go through m_update, so the owner is not
    // called for each key.
    connect(m_field, &OutlinedTextField::textChanged, this,
        [record](const QString &text) { record->value = text; });
    layout()->addWidget(m_field);
}

void ColumnValue::buildAi()
{
    // Relies on the constructor having installed a QVBoxLayout before it calls this method;
    // another layout class there would make the cast invalid.
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    m_mode = new SegmentedButton(
        { { u"ai_mode_text"_s, u"Text"_s, {}, {} }, { u"ai_mode_image"_s, u"Image"_s, {}, {} } },
        true, this);
    m_mode->setObjectName(u"ai_mode"_s);
    auto *modeRow = new QHBoxLayout;
    modeRow->addWidget(m_mode);
    modeRow->addStretch(1);
    layout->addLayout(modeRow);
    connect(m_mode, &SegmentedButton::currentChanged, this, [this](int index) {
        // The button's index is read as an AiMode, and sync() converts the other way, so the order
        // of the buttons above must follow the values of the enum.
        const bool image = AiMode(index) == AiMode::image;
        // Nothing to do when the record is in that mode already; the owner is called for a real
        // change only.
        if (image == imageMode(*m_column))
            return;
        const ColumnPtr record = m_column;
        m_update([record, image] { chooseAiMode(*record, image); });
    });
    layout->addSpacing(modeToPrompt);

    // The owner makes a new editor when the mode changes, so the label is read once.
    const QString mode = imageMode(*m_column) ? u"Image"_s : u"Text"_s;
    m_tapField = new TapField(mode + u" Prompt"_s, u"robot"_s, this);
    m_tapField->setObjectName(u"ai_input_text_field"_s);
    connect(m_tapField, &TapField::tapped, this, &ColumnValue::openPrompt);
    layout->addWidget(m_tapField);

    m_contextBox = new QWidget(this);
    auto *box = new QVBoxLayout(m_contextBox);
    box->setContentsMargins(0, promptToContext, 0, 0);
    box->setSpacing(0);
    auto *line = new QHBoxLayout;
    auto *title = new QLabel(u"Save row context"_s, m_contextBox);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * titleTextScale);
    titleFont.setWeight(QFont::Medium);
    title->setFont(titleFont);
    line->addWidget(title, 1);
    m_saveContext = new SwitchButton(m_contextBox);
    m_saveContext->setObjectName(u"enable_context"_s);
    m_saveContext->setAccessibleName(u"Save row context"_s);
    m_saveContext->setCheckable(true);
    line->addWidget(m_saveContext);
    box->addLayout(line);
    connect(m_saveContext, &QAbstractButton::toggled, this, [this](bool on) {
        dropKeyboardFocus();
        const ColumnPtr record = m_column;
        // Autofill is tested when the closure runs, not when the switch is flipped. The flag is
        // part of the autofill config, so a record without one has no place for it and is left
        // unchanged.
        m_update([record, on] {
            if (record->autofill)
                record->autofill->saveContext = on;
        });
    });
    box->addSpacing(contextToNote);
    auto *note = wrapped(
        u"If enabled, subsequent stages will use the input and output data from this stage to "
        "construct their prompts. This can lead to more accurate results, especially for "
        "context-related columns, but will also consume more tokens. "_s,
        m_contextBox);
    box->addWidget(note);
    auto *details = new QPushButton(u"Details"_s, m_contextBox);
    details->setObjectName(u"context_details"_s);
    details->setFlat(true);
    details->setCursor(Qt::PointingHandCursor);
    details->setStyleSheet(u"QPushButton { color: %1; border: none; padding: 0; }"_s.arg(
        QColor::fromRgba(currentColorScheme().primary).name()));
    connect(details, &QPushButton::clicked, this, &ColumnValue::showDetails);
    auto *detailsRow = new QHBoxLayout;
    detailsRow->addWidget(details);
    detailsRow->addStretch(1);
    box->addLayout(detailsRow);
    box->addSpacing(noteToHint);
    box->addWidget(
        wrapped(u"Columns also support context. Enable it in the prompt editor."_s, m_contextBox));
    layout->addWidget(m_contextBox);

    // A widget of its own, outside m_contextBox, so the space at the bottom stays when image mode
    // hides the box.
    m_bottomSpace = new QWidget(this);
    m_bottomSpace->setFixedHeight(m_ctx.wide ? wideBottom : narrowBottom);
    layout->addWidget(m_bottomSpace);
}

// Brings the controls in line with the record. It is run at the end of the constructor too, which
// is how the tap fields and the AI controls get their first content.
void ColumnValue::sync()
{
    // A text that already matches is left alone, so the cursor stays where the user is typing.
    if (m_field && m_field->text() != m_column->value)
        m_field->setText(m_column->value);
    switch (m_type) {
    case InputType::formula:
        // The stored formula has one leading character that is not displayed, and mid(1) cuts it
        // off. For an empty value the result is empty too.
        m_tapField->setText(displayFormulaInput(m_column->value.mid(1), m_ctx));
        break;
    case InputType::api:
        m_tapField->setText(m_column->webhook ? m_column->webhook->url : QString());
        break;
    case InputType::ai: {
        const bool image = imageMode(*m_column);
        {
            // Without the blocker, setting the index could come back through currentChanged as
            // though the user had picked a mode. The inner braces limit the blocking to this one
            // call.
            const QSignalBlocker blocker(m_mode);
            m_mode->setCurrentIndex(int(image ? AiMode::image : AiMode::text));
        }
        m_tapField->setText(promptText(*m_column, m_ctx));
        // Saving context is a setting of the text prompt's config, so the whole box is hidden in
        // image mode.
        m_contextBox->setVisible(!image);
        const QSignalBlocker blocker(m_saveContext);
        // A record without autofill shows the switch as off. The blocker above keeps this from
        // being sent to the owner as an edit.
        m_saveContext->setChecked(m_column->autofill && m_column->autofill->saveContext);
        break;
    }
    // Text and number were dealt with by the field check above. Naming the types instead of using
    // a default lets the compiler warn when InputType gains a value.
    case InputType::text:
    case InputType::number:
    case InputType::date:
        break;
    }
}

void ColumnValue::openFormula()
{
    // The input runs detached and may save after this widget is gone, so the callback holds its
    // own copies of the record and the update function. openWebhook() and openPrompt() do the
    // same.
    const ColumnPtr record = m_column;
    const ValueUpdate update = m_update;
    startDetached(openFormulaInput(this,
                      { .columns = m_ctx.columns,
                          .variables = m_ctx.variables,
                          .wide = m_ctx.wide,
                          .formula = m_column->value.mid(1) },
                      [record, update](const QString &formula) {
                          // The formula is stored exactly as it arrives. As reading cuts off the
                          // first character, the input has to hand it back with that character in
                          // front.
                          update([record, formula] { record->value = formula; });
                      }),
        showFailureOn(this));
}

void ColumnValue::openWebhook()
{
    const ColumnPtr record = m_column;
    const ValueUpdate update = m_update;
    // The page gets a clone, so leaving it without saving does not alter the record. A column with
    // no web-hook yet starts from the default one.
    WebhookConfig config
        = m_column->webhook ? m_column->webhook->clone() : WebhookConfig::defaultNew();
    startDetached(openWebhookPage(this, m_ctx, std::move(config),
                      [record, update](const WebhookConfig &saved) {
                          // Saving replaces the whole web-hook config, or sets the first one if
                          // the record had none.
                          update([record, saved] { record->webhook = saved; });
                      }),
        showFailureOn(this));
}

void ColumnValue::openPrompt()
{
    const ColumnPtr record = m_column;
    const ValueUpdate update = m_update;
    // The mode at the time of the tap decides which page opens and which config is cloned. The
    // image branch returns, so just one page is opened per tap.
    if (imageMode(*m_column)) {
        ImagenConfig config = m_column->imagen ? m_column->imagen->clone() : ImagenConfig();
        startDetached(openImagenPage(this, m_ctx, std::move(config),
                          [record, update](const ImagenConfig &saved) {
                              update([record, saved] { record->imagen = saved; });
                          }),
            showFailureOn(this));
        return;
    }
    // A first prompt starts from an empty config. It reaches the record only on save, so opening
    // the page does not by itself give the column an autofill.
    AutofillConfig config = m_column->autofill ? m_column->autofill->clone() : AutofillConfig();
    startDetached(openPromptPage(this, m_ctx, std::move(config),
                      [record, update](const AutofillConfig &saved) {
                          update([record, saved] { record->autofill = saved; });
                      }),
        showFailureOn(this));
}

void ColumnValue::showDetails()
{
    const bool wide = m_ctx.wide;
    // The builder captures nothing: the text is fixed, so the sheet depends on neither the record
    // nor this widget's state.
    const SheetBuilder builder = [](QWidget *, const Refresh &) -> QWidget * {
        auto *text = new QLabel(contextDetailsText());
        text->setObjectName(u"context_details_text"_s);
        text->setWordWrap(true);
        text->setTextFormat(Qt::RichText);
        text->setContentsMargins(0, 10, 0, 0);
        text->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        auto *scroll = new QScrollArea;
        scroll->setObjectName(u"context_details_sheet"_s);
        // Lets the label take the width of the viewport, so its word wrap follows the sheet and a
        // long text scrolls downwards.
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        // The scroll area takes ownership of the label here, so returning the scroll area hands
        // over both.
        scroll->setWidget(text);
        return scroll;
    };
    SheetOptions options;
    options.width = detailsWidth;
    options.isScrollControlled = true;
    options.showDragHandle = true;
    options.saveText = u"Done"_s;
    options.cancelText = QString();
    options.expand = !wide;
    // There is nothing to store, so Done, which takes the place of Save, does no more than close
    // the sheet.
    options.onSave = [](QWidget *, const Refresh &) -> QCoro::Task<SaveResult> {
        co_return SaveResult::close;
    };
    startDetached(
        showAdaptiveBottomSheet(builder, this, wide, std::move(options)), showFailureOn(this));
}

} // namespace plenwick
