/*
 * Builds a form over a shared web-hook draft. Each control writes its own value into the draft,
 * and those that affect other parts of the form then call sync, which brings labels, visibility,
 * header rows and the body field in line with the draft. Header sheets finish later, so their
 * callbacks hold the draft themselves and refresh the form only if it still exists. The
 * constructor makes all the fixed widgets before its first sync, since sync uses nearly all of
 * them.
 */
#include "ui/editor/webhook_settings.h"

#include "pipeline/model/enum_names.h"
#include "ui/editor/chips/chips_input_editing_controller.h"
#include "ui/editor/column_aware_text_field.h"
#include "ui/editor/text_with_formula_input.h"
#include "ui/editor/webhook_header_sheets.h"
#include "ui/kit/buttons.h"
#include "ui/kit/icons.h"
#include "ui/kit/outlined_dropdown.h"
#include "ui/kit/outlined_text_field.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/switch_button.h"
#include "ui/kit/theme.h"
#include "ui/kit/theme_metrics.h"
#include "ui/models/webhook_settings_model.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

constexpr int fieldSpacing = 16;
constexpr int bodyMaxHeight = 500;

// Gives both the order in the drop-down and the methods a chosen name is matched against, so a
// method left out here cannot be picked.
constexpr std::array methods { WebhookMethod::get, WebhookMethod::post, WebhookMethod::put,
    WebhookMethod::patch, WebhookMethod::delete_ };
constexpr std::array valueTypes { WebhookValueType::statusCode, WebhookValueType::content,
    WebhookValueType::statusAndContent, WebhookValueType::jsonPath };

QLabel *largeTitle(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    // Scales the label's own font, so the title follows the application's font size.
    font.setPointSizeF(font.pointSizeF() * sectionTitleScale);
    label->setFont(font);
    return label;
}

// Used to fill the list, to match the chosen name and to show the current type. The three must
// agree, or a choice would match no type and leave the draft unchanged.
QString valueTypeName(WebhookValueType type)
{
    return QString::fromLatin1(enumName(type));
}

} // namespace

WebhookSettings::WebhookSettings(WebhookDraftPtr draft, StageContext ctx, QWidget *parent) :
    QWidget(parent), m_draft(std::move(draft)), m_ctx(std::move(ctx))
{
    setObjectName(u"webhook_settings"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(fieldSpacing);

    m_method = new OutlinedDropdown(u"Request Method"_s, this);
    m_method->setObjectName(u"webhook_method"_s);
    m_method->setAccessibleName(u"Request Method"_s);
    QStringList methodNames;
    for (WebhookMethod method : methods)
        methodNames.append(webhookMethodName(method).toUpper());
    m_method->setItems(methodNames);
    // The drop-down reports a name, so the method is found by building the same upper-case names
    // again. The sync that follows shows or hides the body for the new method.
    connect(m_method, &OutlinedDropdown::chosen, this, [this](const QString &name) {
        for (WebhookMethod method : methods) {
            if (webhookMethodName(method).toUpper() == name)
                m_draft->pickMethod(method);
        }
        sync();
    });
    layout->addWidget(m_method);

    const WebhookConfig &config = m_draft->config;
    // The URL callback holds its own copy of the draft pointer and so does not reach through this
    // widget. It needs no sync, as nothing else in the form is derived from the URL.
    const WebhookDraftPtr draftRecord = m_draft;
    m_url = new TextWithFormulaInput(
        { .columns = m_ctx.columns,
            .variables = m_ctx.variables,
            .wide = m_ctx.wide,
            .isFormula = config.url.startsWith(u'='),
            .value = config.url,
            .label = u"Request URL"_s,
            .testData = m_draft->testValues },
        [draftRecord](const QString &value, bool) { draftRecord->config.url = value; }, this);
    m_url->setObjectName(u"webhook_url"_s);
    layout->addWidget(m_url);

    m_valueType = new OutlinedDropdown(u"Cell Value"_s, this);
    m_valueType->setObjectName(u"webhook_value_type"_s);
    m_valueType->setAccessibleName(u"Cell Value"_s);
    QStringList typeNames;
    for (WebhookValueType type : valueTypes)
        typeNames.append(valueTypeName(type));
    m_valueType->setItems(typeNames);
    connect(m_valueType, &OutlinedDropdown::chosen, this, [this](const QString &name) {
        for (WebhookValueType type : valueTypes) {
            if (valueTypeName(type) == name)
                m_draft->config.valueType = type;
        }
        sync();
    });
    layout->addWidget(m_valueType);

    m_jsonPath = new OutlinedTextField({ .label = u"Json Path"_s }, this);
    m_jsonPath->setObjectName(u"webhook_json_path"_s);
    m_jsonPath->lineEdit()->setAccessibleName(u"Json Path"_s);
    m_jsonPath->setText(config.jsonPath);
    // Writes without a sync: sync sets this field's visibility from the value type, not from its
    // text.
    connect(m_jsonPath, &OutlinedTextField::textChanged, this,
        [this](const QString &text) { m_draft->config.jsonPath = text; });
    layout->addWidget(m_jsonPath);

    layout->addWidget(sliderBlock(&m_sleepText, &m_sleep, u"webhook_sleep"_s));
    // The slider counts step positions, not milliseconds: positionOf turns the stored time into a
    // position and valueAt turns a position back into a time.
    m_sleep->setRange(0, sleepSteps.positions());
    // Range and value are set before the signal is connected. Otherwise, opening the form could
    // replace a stored time that lies between steps, and would run sync while later widgets are
    // still null.
    m_sleep->setValue(sleepSteps.positionOf(config.sleep));
    m_sleep->setAccessibleName(u"Wait between requests"_s);
    connect(m_sleep, &QSlider::valueChanged, this, [this](int position) {
        m_draft->config.sleep = sleepSteps.valueAt(position);
        sync();
    });
    layout->addWidget(sliderBlock(&m_timeoutText, &m_timeout, u"webhook_timeout"_s));
    m_timeout->setRange(0, timeoutSteps.positions());
    m_timeout->setValue(timeoutSteps.positionOf(config.timeout));
    m_timeout->setAccessibleName(u"Timeout for request"_s);
    connect(m_timeout, &QSlider::valueChanged, this, [this](int position) {
        m_draft->config.timeout = timeoutSteps.valueAt(position);
        sync();
    });

    auto *stripRow = new QWidget(this);
    auto *stripLayout = new QHBoxLayout(stripRow);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    auto *stripTexts = new QVBoxLayout;
    stripTexts->addWidget(new QLabel(u"Strip HTML"_s, stripRow));
    auto *stripNote = new QLabel(u"Removes all HTML tags, styles, and scripts, resulting in a "
                                 "compact text format. This is useful when passing the data to "
                                 "AI."_s,
        stripRow);
    stripNote->setWordWrap(true);
    // The colour's name is plain #rrggbb, so any alpha in the scheme's colour is dropped here.
    stripNote->setStyleSheet(
        u"color: %1;"_s.arg(QColor::fromRgba(currentColorScheme().onSurfaceVariant).name()));
    stripTexts->addWidget(stripNote);
    stripLayout->addLayout(stripTexts, 1);
    m_strip = new SwitchButton(stripRow);
    m_strip->setObjectName(u"webhook_strip"_s);
    m_strip->setAccessibleName(u"Strip HTML"_s);
    m_strip->setCheckable(true);
    stripLayout->addWidget(m_strip);
    connect(m_strip, &QAbstractButton::toggled, this, [this](bool on) {
        m_draft->config.strip = on;
        sync();
    });
    layout->addWidget(stripRow);

    auto *headersTitle = new QHBoxLayout;
    headersTitle->addWidget(largeTitle(u"Headers"_s, this), 1);
    auto *add = makeIconButton(u"webhook_add_header"_s, u"add"_s, u"Add header"_s, this);
    connect(add, &QToolButton::clicked, this, [this] {
        // The sheet can be saved after this form is gone. The draft pointer lets the header still
        // be stored, and the guarded pointer skips the refresh in that case.
        const QPointer self(this);
        const WebhookDraftPtr draft = m_draft;
        showAddHeaderSheet(this, m_ctx, m_draft->testValues,
            [self, draft](const QString &key, const QString &value) {
                draft->config.headers.set(key, value);
                if (self)
                    self->sync();
            });
    });
    headersTitle->addWidget(add);
    layout->addLayout(headersTitle);
    // Stays empty here; syncHeaders adds the rows, so stored and newly added headers take the same
    // path.
    m_headerRows = new QVBoxLayout;
    m_headerRows->setSpacing(0);
    layout->addLayout(m_headerRows);

    // Title and frame share one box, so syncBody can hide the whole section with one call.
    m_bodyBox = new QWidget(this);
    auto *bodyLayout = new QVBoxLayout(m_bodyBox);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->addWidget(largeTitle(u"Body"_s, m_bodyBox));
    auto *frame = new QFrame(m_bodyBox);
    frame->setObjectName(u"webhook_body_frame"_s);
    frame->setMaximumHeight(bodyMaxHeight);
    frame->setStyleSheet(
        u"QFrame#webhook_body_frame { border: 1px solid %1; border-radius: 8px; }"_s.arg(
            QColor::fromRgba(currentColorScheme().outline).name()));
    m_bodyFrame = new QVBoxLayout(frame);
    m_bodyFrame->setContentsMargins(5, 5, 5, 5);
    bodyLayout->addWidget(frame);
    layout->addWidget(m_bodyBox);
    layout->addStretch(1);
    // Must stay last: it fills the slider texts, the switch, the header rows and the body from the
    // draft, and needs their widgets to exist.
    sync();
}

// Makes a text line above a slider and hands both back through the pointers, leaving range, value
// and signal to the caller. The key names the slider and, with a suffix, its text: "webhook_sleep"
// goes with "webhook_sleep_text".
QWidget *WebhookSettings::sliderBlock(QLabel **text, QSlider **slider, const QString &key)
{
    auto *block = new QWidget(this);
    auto *layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    *text = new QLabel(block);
    (*text)->setObjectName(key + u"_text"_s);
    layout->addWidget(*text);
    *slider = new QSlider(Qt::Horizontal, block);
    (*slider)->setObjectName(key);
    (*slider)->setPageStep(1);
    layout->addWidget(*slider);
    return block;
}

void WebhookSettings::sync()
{
    const WebhookConfig &config = m_draft->config;
    m_method->setCurrentText(webhookMethodName(config.method).toUpper());
    m_valueType->setCurrentText(valueTypeName(config.valueType));
    // Hiding the field leaves its text and the stored path alone, so both are there again when the
    // type is switched back.
    m_jsonPath->setVisible(config.valueType == WebhookValueType::jsonPath);
    // A stored value off the slider's steps shows as stored until the slider moves.
    m_sleepText->setText(u"Wait %1 milliseconds between requests"_s.arg(config.sleep));
    m_timeoutText->setText(u"Timeout for request: %1 milliseconds"_s.arg(config.timeout));
    {
        // Without the blocker, a changed state would emit toggled, whose handler writes the draft
        // and calls sync again from inside this one.
        const QSignalBlocker blocker(m_strip);
        m_strip->setChecked(config.strip);
    }
    syncHeaders();
    syncBody();
}

// Rows belong to positions, not to headers: the row count is matched to the entries, then each row
// gets the text of the entry at its position. With headers A, B and C, removing B leaves two rows,
// and the second one now shows C.
void WebhookSettings::syncHeaders()
{
    const auto &entries = m_draft->config.headers.entries();
    while (m_headers.size() > entries.size()) {
        delete m_headers.back();
        m_headers.pop_back();
    }
    while (m_headers.size() < entries.size()) {
        // Rows are added and dropped at the end, so a row keeps this index for life and its object
        // name stays true.
        const int index = int(m_headers.size());
        auto *row = new QWidget(this);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto *text = new QPushButton(row);
        text->setObjectName(u"webhook_header_%1"_s.arg(index));
        text->setFlat(true);
        text->setCursor(Qt::PointingHandCursor);
        text->setStyleSheet(u"QPushButton { color: %1; border: none; text-align: left; }"_s.arg(
            QColor::fromRgba(currentColorScheme().primary).name()));
        line->addWidget(text, 1);
        auto *remove = makeIconButton(
            u"webhook_delete_header_%1"_s.arg(index), u"delete"_s, u"Delete header"_s, row);
        line->addWidget(remove);
        connect(text, &QPushButton::clicked, this, [this, index] {
            // Looked up at click time, because the entry at this position may have changed since
            // the row was made.
            const auto &headers = m_draft->config.headers.entries();
            if (size_t(index) >= headers.size())
                return;
            const QPointer self(this);
            const WebhookDraftPtr draft = m_draft;
            // Key and value are references into the draft's entries; the sheet copies both before
            // this call returns, so later changes to the headers do not affect it.
            showEditHeaderSheet(this, m_ctx, m_draft->testValues, headers[size_t(index)].first,
                headers[size_t(index)].second,
                [self, draft](const QString &key, const QString &value) {
                    draft->config.headers.set(key, value);
                    if (self)
                        self->sync();
                });
        });
        connect(remove, &QToolButton::clicked, this, [this, index] {
            const auto &headers = m_draft->config.headers.entries();
            if (size_t(index) >= headers.size())
                return;
            // Copied first, because headers refers to the very entries that remove is about to
            // change.
            const QString key = headers[size_t(index)].first;
            m_draft->config.headers.remove(key);
            sync();
        });
        m_headerRows->addWidget(row);
        m_headers.push_back(row);
    }
    // Runs over old and new rows alike, since an edit changes a text without changing the count.
    for (size_t i = 0; i < entries.size(); ++i) {
        auto *text = m_headers[i]->findChild<QPushButton *>(u"webhook_header_%1"_s.arg(i));
        const QString whole = entries[i].first + u": "_s + entries[i].second;
        // The text gets the form's width less 100 pixels, but at least 120: a width of 450 gives
        // 350, while 180 gives 120 rather than 80. The tooltip and the accessible name below carry
        // the text uncut.
        text->setText(
            text->fontMetrics().elidedText(whole, Qt::ElideRight, std::max(120, width() - 100)));
        text->setToolTip(plainToolTip(whole));
        text->setAccessibleName(whole);
    }
}

// Keeps at most one body field, tied to the draft's current encoder. Going from POST to PUT keeps
// the field if the encoder is the same, going to GET drops it, and leaving GET makes a new one.
void WebhookSettings::syncBody()
{
    const bool hasBody = m_draft->config.method != WebhookMethod::get;
    m_bodyBox->setVisible(hasBody);
    // An encoder is compared by identity: if the draft now holds another one, the old field would
    // go on editing the wrong body.
    if (m_body && (m_body->encoder() != m_draft->encoder || !hasBody)) {
        // deleteLater leaves the object alive until the event loop runs, so it is hidden and
        // detached first to leave the form at once. Clearing the pointer lets the next block make
        // a successor in this same call.
        m_body->hide();
        m_body->setParent(nullptr);
        m_body->deleteLater();
        m_body = nullptr;
    }
    // Made only once shown: a body never shown stays as stored.
    if (hasBody && !m_body) {
        m_body = new ColumnAwareTextField(m_ctx, m_draft->encoder, { .minLines = 1 });
        m_body->setObjectName(u"webhook_body"_s);
        m_bodyFrame->addWidget(m_body);
    }
}

} // namespace plenwick
