/*
 * Lets the user write a text in which columns and variables appear as chips, keeping the encoder's
 * text in step with the controller's. The first show loads the encoder, fills the controller and
 * only then connects textListener, which from there on copies each change to the encoder and lays
 * out the cells anew. An "@" right before the cursor queues a picker sheet, and the choice made
 * there replaces the "@" with a one-character code. Tapping a chip looks up its column by that
 * code and opens its test-value sheet.
 */
#include "ui/editor/column_aware_text_field.h"

#include "ui/editor/chips/chip_text_field.h"
#include "ui/editor/chips/formula_input_chip.h"
#include "ui/kit/adaptive_bottom_sheet.h"
#include "ui/kit/icons.h"
#include "ui/kit/navigator_page_context.h"
#include "ui/kit/push_widget.h"
#include "ui/kit/snack_bar.h"
#include "ui/kit/theme.h"
#include "ui/models/formula_display.h"

#include <QListWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

// A picker row shows only a name; these roles carry the id and the column-or-variable flag that
// pickReference needs.
constexpr int idRole = Qt::UserRole + 1;
constexpr int isVarRole = Qt::UserRole + 2;

QString instanceName(const void *owner)
{
    // The counter keeps names distinct within the process even when a new encoder lands on the
    // address of a destroyed one.
    static quint64 counter = 0;
    return u"column-aware-"_s + QString::number(++counter) + u'-'
        + QString::number(quintptr(owner), 16);
}

} // namespace

QString ColumnAwareTextField::hintFor(const QString &hint)
{
    const QString fixed = u"Type an at sign(@) to use columns and variables."_s;
    return hint.isEmpty() ? fixed : hint + u' ' + fixed;
}

ColumnAwareTextField::ColumnAwareTextField(
    StageContext ctx, ColumnAwareEncoderPtr encoder, Options options, QWidget *parent) :
    QWidget(parent),
    m_ctx(std::move(ctx)), m_encoder(std::move(encoder)), m_options(std::move(options))
{
    // A controller made here is a child of this widget and goes with it; one passed in keeps its
    // own parent.
    m_controller = m_options.controller ? m_options.controller
                                        : new ChipsInputEditingController(QString(), {}, this);
    ChipFieldHooks hooks;
    // The hooks capture the encoder pointer rather than this widget, so calling them touches none
    // of its members.
    const ColumnAwareEncoderPtr shared = m_encoder;
    hooks.isChip = [shared](char16_t code) { return shared->placeholders.hasEntry(code); };
    hooks.storedForm = [shared](const QString &text) { return shared->storedTextOf(text); };
    hooks.readStored = [shared](const QString &stored) { return shared->displayTextOf(stored); };
    hooks.instance = instanceName(m_encoder.get());
    m_field = new ChipTextField(m_controller, std::move(hooks));
    m_field->setObjectName(u"column_aware_input"_s);
    m_field->setFrameShape(QFrame::NoFrame);
    m_field->setPlaceholderText(hintFor(m_options.hint));
    m_field->setAccessibleName(hintFor(m_options.hint));
    if (m_options.minLines)
        m_field->setLineRange(*m_options.minLines, 0);
    else {
        // No line range: the field takes the height its parent gives it.
        m_field->setLineRange(0, 0);
        m_field->setMinimumHeight(0);
        m_field->setMaximumHeight(QWIDGETSIZE_MAX);
        m_field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_field);
    connect(m_field, &ChipTextField::chipTapped, this, &ColumnAwareTextField::openChip);
}

ColumnAwareTextField::~ColumnAwareTextField()
{
    // The controller may be the owner's: stop listening, do not release it.
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
}

void ColumnAwareTextField::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Runs on the first show only, so later shows keep the user's edits. Text put into a passed-in
    // controller before then is replaced by the encoder's.
    if (!m_loaded)
        load();
}

void ColumnAwareTextField::load()
{
    m_loaded = true;
    m_encoder->load();
    if (m_encoder->isReadOnly()) {
        // More ids than there are chips: shown readable, kept as stored.
        m_field->setReadOnly(true);
        m_controller->setValue(displayColumnAwareInput(m_encoder->text, m_ctx), 0, 0);
        // Leaves before textListener is connected, so the readable text does not overwrite the
        // encoder's.
        return;
    }
    m_controller->setInitialText(m_encoder->text);
    // The cells come from the encoder's text, not the controller's, so they can be in place before
    // setValue announces the text. The second redraw signals them again once the controller holds
    // it.
    redraw();
    m_controller->setValue(
        m_encoder->text, int(m_encoder->text.size()), int(m_encoder->text.size()));
    redraw();
    // Connected after the fill, so loading a text that ends in "@" does not open the picker.
    connect(m_controller, &ChipsInputEditingController::changed, this,
        &ColumnAwareTextField::textListener);
    if (m_options.autofocus)
        m_field->setFocus(Qt::OtherFocusReason);
}

void ColumnAwareTextField::redraw()
{
    m_controller->setSpans(columnAwareCells(*m_encoder, m_ctx));
}

void ColumnAwareTextField::textListener()
{
    const QString &text = m_controller->text();
    const CollapsedFields collapsed = collapseTypedFields(text, m_controller->base());
    if (collapsed.changed) {
        // The controller notifies again with the collapsed text.
        m_controller->setValue(collapsed.text, collapsed.cursor, collapsed.cursor);
        // The nested call made during setValue has already stored the new text and redrawn.
        return;
    }
    // Must come before redraw, which builds the cells from the encoder.
    m_encoder->text = text;
    redraw();
    const int cursor = m_controller->base();
    // With "a@" and the cursor at 2, the character at 1 is the "@". Moving the cursor behind an
    // existing "@" counts too, as changed() also reports moves; m_pickerOpen stops a second picker
    // from being queued meanwhile.
    if (cursor > 0 && cursor <= text.size() && text.at(cursor - 1) == u'@' && !m_pickerOpen) {
        m_pickerOpen = true;
        // Opened from the event loop, so the keystroke that typed "@" has finished.
        QMetaObject::invokeMethod(this, &ColumnAwareTextField::openPicker, Qt::QueuedConnection);
    }
}

void ColumnAwareTextField::openPicker()
{
    QPointer self(this);
    const StageContext ctx = m_ctx;
    const SheetBuilder builder = [self, ctx](QWidget *, const Refresh &) {
        auto *list = new QListWidget;
        list->setObjectName(u"column_picker"_s);
        list->setAccessibleName(u"Columns and variables"_s);
        list->setFrameShape(QFrame::NoFrame);
        list->setIconSize(QSize(18, 18));
        const ColorScheme &scheme = currentColorScheme();
        list->setStyleSheet(
            u"QListWidget { background: transparent; }"
            u"QListWidget::item { padding: 8px 6px; border-radius: 8px; color: %1; }"
            u"QListWidget::item:selected { background: %2; color: %3; }"_s.arg(
                QColor(scheme.onSurface).name(), QColor(scheme.secondaryContainer).name(),
                QColor(scheme.onSecondaryContainer).name()));
        const QColor iconColour(currentColorScheme().onSurfaceVariant);
        auto add = [&](const ColumnList &columns, bool isVar) {
            for (const ColumnPtr &column : columns) {
                // A variable gets the text or the number icon; the calendar is left to columns
                // that are neither text nor number.
                const QString icon = column->type == ColumnType::text ? u"text_fields"_s
                    : column->type == ColumnType::number || isVar     ? u"numbers"_s
                                                                      : u"calendar"_s;
                auto *item = new QListWidgetItem(kitIcon(icon, iconColour), column->name, list);
                item->setData(idRole, column->id);
                item->setData(isVarRole, isVar);
            }
        };
        add(ctx.columns, false);
        add(ctx.variables, true);
        auto pickItem = [self, list](QListWidgetItem *item) {
            // Both values are read before closeRoute, because the item belongs to the list being
            // closed.
            const QString id = item->data(idRole).toString();
            const bool isVar = item->data(isVarRole).toBool();
            closeRoute(list);
            if (self)
                self->pickReference(id, isVar);
        };
        QObject::connect(list, &QListWidget::itemClicked, list, pickItem);
        QObject::connect(list, &QListWidget::itemActivated, list, pickItem);
        auto *content = new QWidget;
        content->setObjectName(u"column_picker_sheet"_s);
        auto *layout = new QVBoxLayout(content);
        layout->setContentsMargins(10, 10, 10, ctx.wide ? 10 : 25);
        layout->addWidget(list);
        content->setMaximumHeight(550);
        list->setFocus();
        if (list->count() > 0)
            list->setCurrentRow(0);
        return content;
    };
    SheetOptions options;
    options.width = 300;
    options.bsheetmaxHeight = 450;
    options.maxHeight = 450;
    options.showDragHandle = true;
    options.showHeader = false;
    options.expand = false;
    options.isScrollControlled = true;
    options.saveText = QString();
    options.cancelText = QString();
    // Captures nothing: the closure dies when openPicker returns, while parameters are kept in the
    // coroutine's frame until the sheet has closed. The QPointer tells whether the field still
    // exists by then.
    const auto pick = [](QPointer<ColumnAwareTextField> self, QWidget *context, bool wide,
                          SheetBuilder builder, SheetOptions options) -> QCoro::Task<void> {
        co_await showAdaptiveBottomSheet(builder, context, wide, std::move(options));
        if (!self)
            co_return;
        // Redrawing after the picker is no cursor move, so it does not open again.
        self->m_pickerOpen = false;
        // If nothing was picked the "@" stays in the text, and the next change that leaves the
        // cursor right after it opens the picker again.
        self->redraw();
        self->m_field->setFocus(Qt::OtherFocusReason);
    };
    startDetached(pick(self, this, m_ctx.wide, builder, std::move(options)), showFailureOn(this));
}

void ColumnAwareTextField::pickReference(const QString &id, bool isVar)
{
    const std::optional<QChar> code = m_encoder->placeholderFor(id, isVar);
    if (!code) {
        showSnackBar(this, u"A text can refer to at most 40 columns and variables"_s);
        return;
    }
    QString text = m_encoder->text;
    // Read afresh, since text and cursor may have moved since the picker was queued. Without an
    // "@" before the cursor nothing is inserted.
    const int cursor = m_controller->base();
    if (cursor <= 0 || cursor > text.size() || text.at(cursor - 1) != u'@')
        return;
    // One character replaces one, so the cursor keeps its number: in "a@b" with the cursor at 2,
    // the code takes index 1 and the cursor stands right after the chip.
    text.replace(cursor - 1, 1, QString(*code));
    m_encoder->text = text;
    // Emits changed(), through which textListener redraws the cells with the new chip.
    m_controller->setValue(text, cursor, cursor);
}

void ColumnAwareTextField::openChip(int position)
{
    if (position < 0 || position >= m_controller->text().size())
        return;
    const char16_t code = m_controller->text().at(position).unicode();
    // The empty callback becomes a no-op in tap(); edits reach the encoder's test values directly.
    FormulaInputChip chip(
        columnAwareChipColumn(*m_encoder, m_ctx, code), m_encoder->testValues, {}, m_ctx.wide);
    startDetached(chip.tap(this), showFailureOn(this));
}

} // namespace plenwick
