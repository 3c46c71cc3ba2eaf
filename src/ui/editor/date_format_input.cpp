/*
 * Edits a date format as text in which each field is a single placeholder character shown as a
 * chip. DateFormatInputState holds the meaning of those characters, while the controller holds the
 * text and cursor. Text changes flow from the controller through textListener into the state, and
 * showState then pushes chips, sample and scaffold back out. Picking a variant changes the state
 * directly and calls showState itself. Group numbers are indexes into dateFormatOptions()
 * throughout, for the suggestion rows as well as the variant sheet.
 */
#include "ui/editor/date_format_input.h"

#include "format/date_replace_map.h"
#include "ui/kit/adaptive_bottom_sheet.h"
#include "ui/kit/adaptive_scaffold.h"
#include "ui/kit/list_tile.h"
#include "ui/kit/navigator.h"
#include "ui/kit/navigator_page_context.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/pressable_tile.h"
#include "ui/kit/push_widget.h"
#include "ui/kit/snack_bar.h"
#include "ui/kit/theme.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

// Room under the suggestions, so the last ones can scroll above a narrow keyboard.
constexpr int suggestionsRoom = 350;

// The counter keeps names distinct even when a new editor gets the address of a destroyed one. The
// address is written in hex: a first call for address 0x1f gives "date-format-1-1f".
QString instanceName(const void *owner)
{
    static quint64 counter = 0;
    return u"date-format-"_s + QString::number(++counter) + u'-'
        + QString::number(quintptr(owner), 16);
}

// Makes one cell per character of the display text, so element i must describe character i; the
// lookup by index relies on both having the same length. A chip whose placeholder belongs to no
// field group is marked as an error.
ChipSpans cellsOf(const DateFormatInputState &state)
{
    ChipSpans cells;
    const QString &text = state.displayText();
    const std::vector<FtCharBlock> elements = state.elements();
    cells.reserve(elements.size());
    for (size_t i = 0; i < elements.size(); ++i) {
        CharBlock cell;
        cell.text = text.at(qsizetype(i));
        if (elements[i].isChip()) {
            const char16_t code = elements[i].placeholder.unicode();
            cell.isChip = true;
            cell.label = state.chipLabel(code);
            cell.chipError = !state.groupOf(code).has_value();
        }
        cells.push_back(cell);
    }
    return cells;
}

} // namespace

DtChipsInput::DtChipsInput(
    DtChipsInputEditingController *controller, ChipFieldHooks hooks, QWidget *parent) :
    ChipsInput(controller, std::move(hooks), parent)
{
    setObjectName(u"format_input"_s);
    setAccessibleName(u"Date format"_s);
}

FormatSuggestion::FormatSuggestion(const QString &group, const QString &sample, QWidget *parent) :
    QWidget(parent)
{
    setObjectName(u"format_suggestion_"_s + group);
    setAccessibleName(group);
    // A tap leaves the focus in the field; Tab still reaches the row.
    makePressable(this, [this] { Q_EMIT tapped(); }, { .focus = Qt::TabFocus });
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->addWidget(new QLabel(group), 1);
    m_sample = plainLabel(sample);
    m_sample->setObjectName(u"suggestion_sample"_s);
    m_sample->setStyleSheet(u"color: grey;"_s);
    row->addWidget(m_sample);
}

void FormatSuggestion::setSample(const QString &sample)
{
    m_sample->setText(sample);
}

void FormatSuggestion::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the row does not count, so a press can be cancelled by dragging off it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
    QWidget::mouseReleaseEvent(event);
}

DateFormatInput::DateFormatInput(bool wide, const QString &startTemplate, const QString &locale,
    DateFormatSaved onSave, QWidget *parent) :
    QWidget(parent),
    m_state(startTemplate, locale), m_wide(wide), m_onSave(std::move(onSave))
{
    setObjectName(u"date_format_input"_s);
    m_controller = new DtChipsInputEditingController(m_state.displayText(), {}, this);
    // Base and cursor are both set to the end, so typing continues after the start template with
    // nothing selected. This happens before the change signal is connected below, so textListener
    // does not run for it.
    const int end = int(m_state.displayText().size());
    m_controller->setValue(m_state.displayText(), end, end);
    m_controller->setSpans(cellsOf(m_state));

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(6);
    // The hooks let the field tell chips from typed characters and convert between the display
    // text, with its placeholders, and the template form. They read m_state at call time, so they
    // follow later edits.
    ChipFieldHooks hooks;
    hooks.isChip = [this](char16_t code) { return m_state.isChip(code); };
    hooks.storedForm = [this](const QString &text) { return m_state.templateOf(text); };
    hooks.readStored = [this](const QString &stored) -> std::optional<QString> {
        return m_state.displayTextOf(stored);
    };
    hooks.instance = instanceName(this);
    m_field = new DtChipsInput(m_controller, std::move(hooks));
    auto *fieldRow = new QVBoxLayout;
    fieldRow->setContentsMargins(16, 0, 16, 0);
    fieldRow->addWidget(m_field);
    column->addLayout(fieldRow);

    m_sample = plainLabel();
    m_sample->setObjectName(u"format_sample"_s);
    m_sample->setContentsMargins(16, 0, 16, 4);
    m_sample->setStyleSheet(u"color: grey;"_s);
    m_sample->setWordWrap(true);
    column->addWidget(m_sample);

    auto *suggestions = new QWidget;
    auto *rows = new QVBoxLayout(suggestions);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    const auto options = dateFormatOptions();
    for (int group = 0; group < int(options.size()); ++group) {
        auto *row = new FormatSuggestion(
            QString::fromUtf16(options[size_t(group)].group), m_state.groupSample(group));
        // `group` is captured by value because the loop variable is gone by the time of a tap.
        connect(row, &FormatSuggestion::tapped, this, [this, group] { insertField(group); });
        rows->addWidget(row);
    }
    rows->addSpacing(suggestionsRoom);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"format_suggestions"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Keeps the focus in the text field when the suggestions are scrolled or clicked.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(suggestions);
    column->addWidget(scroll, 1);

    ScaffoldOptions frame;
    frame.wide = wide;
    frame.asDialog = true;
    frame.showSaveCancel = true;
    frame.body = body;
    frame.dialogWidth = 600;
    frame.dialogMaxHeight = 800;
    frame.saveText = u"Save"_s;
    frame.popOnSave = true;
    frame.savable = [this] { return m_state.savable(); };
    // The callback gets the template before the result asks the scaffold to close. The coroutine
    // has no co_await, so it finishes without the captured `this` having to outlast a wait.
    frame.onSave = [this](QWidget *) -> QCoro::Task<SaveResult> {
        if (m_onSave)
            m_onSave(m_state.saveTemplate(), m_state.locale());
        co_return SaveResult::close;
    };
    m_scaffold = new AdaptiveScaffold(std::move(frame));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scaffold);

    // Connected only now, when the sample label and the scaffold that showState uses exist. The
    // explicit showState call below fills them for the start template.
    connect(
        m_controller, &ChipsInputEditingController::changed, this, &DateFormatInput::textListener);
    connect(m_field, &ChipTextField::chipTapped, this, &DateFormatInput::openChip);
    showState();
}

// m_state is destroyed before the QObject base deletes the child controller and widgets. A change
// signalled during that teardown would otherwise run textListener on a dead state.
DateFormatInput::~DateFormatInput()
{
    // The field goes before its controller's listeners do.
    disconnect(m_controller, nullptr, this, nullptr);
}

QString DateFormatInput::sample() const
{
    return m_state.sample();
}

void DateFormatInput::textListener()
{
    // The state has to take the new text first, since showState derives the chips, the sample and
    // the savable answer from it.
    m_state.setDisplayText(m_controller->text());
    showState();
}

void DateFormatInput::showState()
{
    m_controller->setSpans(cellsOf(m_state));
    m_sample->setText(m_state.sample());
    m_scaffold->refresh();
}

void DateFormatInput::insertField(int group)
{
    // Where a selection was begun: the selected text stays.
    const int at = m_controller->base();
    // The state works out the new text and cursor; an empty result means the field was refused,
    // and the controller is left as it was.
    const std::optional<DateFormatInputState::Edit> edit = m_state.insertField(group, at);
    if (!edit) {
        showSnackBar(this, u"A date format can hold at most 40 fields"_s);
        return;
    }
    // Passing the same position twice leaves a plain cursor and no selection. Focus then returns
    // to the field so typing can go on, also after a row was triggered by keyboard.
    m_controller->setValue(edit->text, edit->cursor, edit->cursor);
    m_field->setFocus(Qt::OtherFocusReason);
}

void DateFormatInput::openChip(int position)
{
    // The position comes from a tap, so it is checked against the current text before a character
    // is read.
    if (position < 0 || position >= m_controller->text().size())
        return;
    const char16_t code = m_controller->text().at(position).unicode();
    const std::optional<int> group = m_state.groupOf(code);
    if (!group)
        return; // a field that is no token has no variants
    // The sheet stays open while this function returns, and the editor may be destroyed before a
    // variant is picked. The handler therefore checks a guarded pointer and identifies the chip by
    // its placeholder, not its position.
    QPointer self(this);
    startDetached(showFormatSelectSheet(
                      this,
                      [self, code](const QString &token) {
                          if (!self)
                              return;
                          // Only the token behind the placeholder changes; the controller's text
                          // stays the same. textListener is not involved, so the chips and sample
                          // are redrawn explicitly.
                          self->m_state.setToken(code, token);
                          self->showState();
                      },
                      *group),
        showFailureOn(this));
}

QCoro::Task<void> showFormatSelectSheet(
    QWidget *context, std::function<void(const QString &token)> onSelect, int group)
{
    const SheetBuilder builder = [onSelect, group](QWidget *, const Refresh &) -> QWidget * {
        auto *list = new QWidget;
        list->setObjectName(u"format_variants"_s);
        auto *rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 8);
        rows->setSpacing(0);
        // `group` is not checked here: it must be a valid index into dateFormatOptions(), as
        // groupOf supplies for openChip.
        const auto variants = dateFormatOptions()[size_t(group)].variants;
        for (size_t i = 0; i < variants.size(); ++i) {
            const QString token = QString::fromUtf16(variants[i].token);
            // Variants are numbered from 1 in both the title and the object name: index 2 gives a
            // title starting with "3. " and the name "format_variant_3".
            auto *tile = new ListTile(
                QString::number(i + 1) + u". "_s + QString::fromUtf16(variants[i].label));
            tile->setObjectName(u"format_variant_"_s + QString::number(i + 1));
            tile->setAccessibleName(tile->title());
            QObject::connect(tile, &ListTile::clicked, list, [list, onSelect, token] {
                if (Navigator *navigator = Navigator::of(list))
                    navigator->closeRouteOf(list);
                if (onSelect)
                    onSelect(token);
            });
            rows->addWidget(tile);
        }
        // Beyond 85% of the screen the rows scroll.
        const QScreen *screen = QGuiApplication::primaryScreen();
        // primaryScreen() is null when there is no screen, and the list then sets no limit of its
        // own. With 1000 available pixels the limit is 850.
        if (screen)
            list->setMaximumHeight(int(screen->availableGeometry().height() * 0.85));
        return list;
    };
    SheetOptions options;
    options.width = 400;
    options.maxHeight = 400;
    options.showDragHandle = true;
    options.showHeader = false;
    options.expand = false;
    options.saveText = QString();
    options.cancelText = QString();
    // The wide form is requested whatever the layout of the calling editor, as `true` is passed
    // instead of a flag.
    co_await showAdaptiveBottomSheet(builder, context, true, std::move(options));
}

QCoro::Task<void> openDateFormatInput(
    QWidget *context, bool wide, QString startTemplate, QString locale, DateFormatSaved onSave)
{
    // Without a context nothing opens and onSave is not called; the task completes at once.
    if (!context)
        co_return;
    auto *page = new DateFormatInput(wide, startTemplate, locale, std::move(onSave));
    co_await pushWidget(context, wide, page);
}

} // namespace plenwick
