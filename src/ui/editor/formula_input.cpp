/*
 * Builds the formula editor: a text field with chips, a status line and a list of suggestions
 * inside a scaffold with Save and Cancel. m_state holds the formula's logic, and the controller
 * holds the text being edited. A change of text goes from the controller to textListener(), which
 * updates m_state, and showState() then spreads the result over chips, list, status and scaffold.
 * Validation follows separately after a pause in typing. Save passes the formula on in its stored
 * form, not as displayed.
 */
#include "ui/editor/formula_input.h"

#include "ui/editor/chips/chips_input.h"
#include "ui/editor/chips/formula_input_chip.h"
#include "ui/editor/formula_suggestion.h"
#include "ui/kit/adaptive_scaffold.h"
#include "ui/kit/keyed_debouncer.h"
#include "ui/kit/navigator_page_context.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/push_widget.h"
#include "ui/kit/theme.h"
#include "ui/models/formula_suggestion_model.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

// Opens a function's help from the list with F1, as the help button does.
class HelpKey : public QObject {
public:
    // The list is the parent, so the filter is freed together with it.
    HelpKey(QListView *list, std::function<void(int)> open) : QObject(list), m_open(open) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F1) {
            // The cast holds because the filter is installed on the list alone. With no current
            // item the row is -1, and openHelp() acts only if the model returns an option for the
            // row. Returning true keeps F1 from going any further.
            m_open(static_cast<QListView *>(watched)->currentIndex().row());
            return true;
        }
        return false;
    }

private:
    std::function<void(int)> m_open;
};

// The counter keeps names distinct even when a later editor is created at the address of a freed
// one. The third call, with an owner at 0x1f40, gives "formula-3-1f40".
QString instanceName(const void *owner)
{
    static quint64 counter = 0;
    return u"formula-"_s + QString::number(++counter) + u'-' + QString::number(quintptr(owner), 16);
}

} // namespace

FormulaInput::FormulaInput(FormulaInputOptions setup, FormulaSave onSave, QWidget *parent) :
    QWidget(parent),
    m_state(std::move(setup.columns), std::move(setup.variables), std::move(setup.testData)),
    m_wide(setup.wide), m_onSave(std::move(onSave))
{
    setObjectName(u"formula_editor"_s);
    // The state is loaded first because the controller takes both its text and its spans from it.
    // The changed signal is connected only at the end of the constructor, so this initial filling
    // starts no debounced validation.
    m_state.load(setup.formula);
    m_controller = new ChipsInputEditingController(m_state.text(), {}, this);
    m_controller->setValue(m_state.text(), 0, 0);
    m_controller->setSpans(m_state.cells());

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(6);
    ChipFieldHooks hooks;
    // Within the text a chip is a single placeholder character that m_state can look up. The next
    // two hooks convert between that text and the stored form, in opposite directions.
    hooks.isChip = [this](char16_t code) { return m_state.placeholders().hasEntry(code); };
    hooks.storedForm = [this](const QString &text) { return m_state.storedTextOf(text); };
    hooks.readStored = [this](const QString &stored) -> std::optional<QString> {
        return m_state.displayTextOf(stored);
    };
    hooks.instance = instanceName(this);
    m_field = new ChipsInput(m_controller, std::move(hooks));
    auto *fieldRow = new QVBoxLayout;
    fieldRow->setContentsMargins(16, 0, 16, 0);
    fieldRow->addWidget(m_field);
    column->addLayout(fieldRow);

    m_status = plainLabel();
    m_status->setObjectName(u"formula_status"_s);
    m_status->setContentsMargins(16, 0, 16, 4);
    m_status->setWordWrap(true);
    column->addWidget(m_status);

    m_model = new FormulaSuggestionModel(this);
    m_list = new QListView;
    m_list->setObjectName(u"formula_suggestions"_s);
    m_list->setAccessibleName(u"Suggestions"_s);
    m_list->setModel(m_model);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    // Headers and tiles share one height, so a reset lays out no row it does not show.
    m_list->setUniformItemSizes(true);
    m_list->setMinimumHeight(300);
    m_list->setStyleSheet(u"QListView { background: transparent; }"_s);
    // A tap on a tile leaves the focus in the formula; Tab still reaches the list.
    m_list->setFocusPolicy(Qt::TabFocus);
    auto *delegate = new FormulaSuggestion(m_list);
    m_list->setItemDelegate(delegate);
    connect(delegate, &FormulaSuggestion::tapped, this, &FormulaInput::pick);
    connect(delegate, &FormulaSuggestion::helpRequested, this, &FormulaInput::openHelp);
    connect(m_list, &QListView::activated, this,
        [this](const QModelIndex &index) { pick(index.row()); });
    m_list->installEventFilter(new HelpKey(m_list, [this](int row) { openHelp(row); }));
    column->addWidget(m_list, 1);

    ScaffoldOptions options;
    options.wide = m_wide;
    options.asDialog = true;
    options.showSaveCancel = true;
    options.body = body;
    options.title = u"Formula"_s;
    options.dialogWidth = 600;
    options.dialogMaxHeight = 800;
    options.scrollable = false;
    options.saveText = u"Save"_s;
    options.popOnSave = true;
    options.resizeToAvoidBottomInset = false;
    options.savable = [this] { return m_state.canSave(); };
    options.onSave = [this](QWidget *) -> QCoro::Task<SaveResult> {
        if (m_onSave)
            m_onSave(m_state.storedFormula());
        co_return SaveResult::close;
    };
    m_scaffold = new AdaptiveScaffold(std::move(options));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scaffold);

    connect(m_controller, &ChipsInputEditingController::changed, this, &FormulaInput::textListener);
    connect(m_field, &ChipTextField::chipTapped, this, &FormulaInput::openChip);
    // Nothing has reached textListener() yet, so the first status and suggestions have to be shown
    // by hand.
    showState();
}

// m_state is destroyed right after this body, but child objects only later, in the base class
// destructor. A changed signal arriving in between would reach textListener() with its state
// already gone.
FormulaInput::~FormulaInput()
{
    // The field goes before its controller's listeners do.
    disconnect(m_controller, nullptr, this, nullptr);
}

bool FormulaInput::statusIsError() const
{
    return m_state.statusKind() == FormulaInputState::StatusKind::error;
}

// Expects m_state to be up to date and only displays it. The scaffold is refreshed last, when
// everything else already shows the new state.
void FormulaInput::showState()
{
    m_controller->setSpans(m_state.cells());
    m_model->setSuggestions(m_state.suggestions());
    const ColorScheme &scheme = currentColorScheme();
    const auto kind = m_state.statusKind();
    const QRgb colour = kind == FormulaInputState::StatusKind::error ? scheme.error
        : kind == FormulaInputState::StatusKind::result              ? scheme.onSurface
                                                                     : scheme.outline;
    m_status->setStyleSheet(u"color: %1;"_s.arg(QColor(colour).name()));
    m_status->setText(m_state.statusText());
    m_status->setProperty("error", kind == FormulaInputState::StatusKind::error);
    m_scaffold->refresh();
}

void FormulaInput::textListener()
{
    // Suggestions and chips must follow each change at once, so the state is refreshed here
    // without waiting; only validation is put off until no change has come for
    // debounceMilliseconds.
    m_state.refresh(m_controller->text(), m_controller->base());
    showState();
    KeyedDebouncer::instance().debounce(
        QString::fromLatin1(debounceTag), debounceMilliseconds, this, [this] { validateNow(); });
}

// Reached from the debouncer after typing and from a chip's callback, where no text need have
// changed; hence the showState() of its own.
void FormulaInput::validateNow()
{
    ++m_validations;
    m_state.validate();
    showState();
}

void FormulaInput::selectSuggestion(const FormulaInputOption &option)
{
    const FormulaInputState::Edit edit = m_state.selectSuggestion(option);
    // The edit comes with its new cursor, passed as both ends of the selection so that nothing is
    // selected. The rest of the page is left to textListener(), which listens to the controller.
    // Focus then returns to the field, so typing can go on after a pick from the list.
    m_controller->setValue(edit.text, edit.cursor, edit.cursor);
    m_field->setFocus(Qt::OtherFocusReason);
}

void FormulaInput::pick(int row)
{
    // Headers share the list with the options, so a row may have no option behind it; picking such
    // a row does nothing.
    if (const FormulaInputOption *option = m_model->optionAt(row))
        selectSuggestion(*option);
}

void FormulaInput::openHelp(int row)
{
    const FormulaInputOption *option = m_model->optionAt(row);
    if (option && option->help)
        startDetached(showFormulaHelp(this, *option, m_wide), showFailureOn(this));
}

void FormulaInput::openChip(int position)
{
    if (position < 0 || position >= m_controller->text().size())
        return;
    // The character at the tapped position is the chip's key: chipColumn() finds the column from
    // it. The range check above must come first, since at() requires a valid index.
    const char16_t code = m_controller->text().at(position).unicode();
    QPointer self(this);
    FormulaInputChip chip(
        m_state.chipColumn(code), m_state.testData(),
        [self] {
            // The callback may come after the editor has closed, so it goes through the QPointer
            // and then does nothing.
            if (self)
                self->validateNow();
        },
        m_wide);
    startDetached(chip.tap(this), showFailureOn(this));
}

QCoro::Task<void> openFormulaInput(
    QWidget *context, FormulaInputOptions options, FormulaSave onSave)
{
    // Read before the next line moves `options` away.
    const bool wide = options.wide;
    auto *page = new FormulaInput(std::move(options), std::move(onSave));
    co_await pushWidget(context, wide, page);
}

} // namespace plenwick
