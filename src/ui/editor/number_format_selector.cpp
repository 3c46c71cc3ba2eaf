/*
 * Lets the user choose a number format, either from a list of presets or by writing a code in a
 * second sheet with a live sample and a cheatsheet. showNumberFormatSelector opens the list, where
 * a tapped preset goes straight to the callback. The custom row instead closes the list's route
 * and opens the second sheet over the navigator. There each edit lands in a shared string, which
 * reaches the callback when "Apply" runs onSave.
 */
#include "ui/editor/number_format_selector.h"

#include "ui/editor/picker_rows.h"
#include "ui/kit/adaptive_bottom_sheet.h"
#include "ui/kit/divider.h"
#include "ui/kit/navigator.h"
#include "ui/kit/navigator_page_context.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/theme_metrics.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <memory>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

constexpr int symbolColumnWidth = 65;

// Runs detached from the FormatList that started it, which may be gone by the first suspension, so
// the parameters are held by value in the coroutine's frame.
QCoro::Task<void> openCustomNumberSheet(
    QPointer<QWidget> context, QString code, bool wide, NumberFormatChanged onChanged)
{
    // The navigator can be destroyed before this runs; then no sheet opens and onChanged is not
    // called.
    if (!context)
        co_return;
    // Shared by the builder and onSave. It starts as the given code, so "Apply" without an edit
    // hands that code on, and content built again starts from the text typed so far.
    const auto typed = std::make_shared<QString>(code);
    const SheetBuilder builder = [typed, wide](QWidget *, const Refresh &) -> QWidget * {
        return new NumberFormatSelector(
            *typed, wide, [typed](const QString &text) { *typed = text; });
    };
    SheetOptions options;
    options.width = 450;
    options.maxHeight = 500;
    options.isScrollControlled = true;
    options.showDragHandle = true;
    options.saveText = u"Apply"_s;
    options.onSave = [typed, onChanged](QWidget *, const Refresh &) -> QCoro::Task<SaveResult> {
        // An empty callback is allowed; the sheet closes all the same.
        if (onChanged)
            onChanged(*typed);
        co_return SaveResult::close;
    };
    co_await showAdaptiveBottomSheet(builder, context, wide, std::move(options));
}

} // namespace

FormatList::FormatList(
    const QString &code, bool wide, NumberFormatChanged onChanged, QWidget *parent) :
    QWidget(parent),
    m_state(code), m_wide(wide), m_onChanged(std::move(onChanged))
{
    setObjectName(u"number_format_list"_s);
    QStringList labels;
    for (const NumberPreset &preset : numberFormatPresets())
        labels.append(preset.label);
    // The labels are in the order of numberFormatPresets(), so a row's index is also the preset's
    // index; tapped and syncMarks depend on that.
    m_rows = new PickerRows(u"number_preset_"_s, labels, [this](int i) { tapped(i); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_rows);
    syncMarks();
}

void FormatList::syncMarks()
{
    const auto &presets = numberFormatPresets();
    // Every row is visited, so the former choice loses its mark in the same pass that marks the
    // new one.
    for (size_t i = 0; i < presets.size(); ++i)
        m_rows->setChecked(int(i), m_state.checked(presets[i].label));
}

void FormatList::tapped(int index)
{
    const NumberPreset &preset = numberFormatPresets()[size_t(index)];
    // A preset leaves the list open: the mark moves first, then the code goes out, and a further
    // tap can choose again.
    if (preset.label != customFormatRow) {
        m_state.selected = preset.label;
        syncMarks();
        if (m_onChanged)
            m_onChanged(preset.code);
        return;
    }
    // The picker goes first; the custom sheet opens over what opened the picker.
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    // Closing the route may destroy this list, so all that is needed later is copied to locals
    // first, and no member is touched after closeRouteOf. The navigator serves as the context
    // because the list itself cannot.
    const QPointer<QWidget> context(navigator);
    const QString start = m_state.customStartingCode();
    const bool wide = m_wide;
    const NumberFormatChanged onChanged = m_onChanged;
    navigator->closeRouteOf(this);
    startDetached(openCustomNumberSheet(context, start, wide, onChanged), showFailureOn(context));
}

NumberFormatInput::NumberFormatInput(
    const QString &code, NumberFormatChanged onChanged, QWidget *parent) :
    QWidget(parent),
    m_fmt(code), m_onChanged(std::move(onChanged))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 0);
    column->setSpacing(4);
    m_field = new QLineEdit(code);
    m_field->setObjectName(u"number_format_input"_s);
    m_field->setAccessibleName(u"Format code"_s);
    QFont font = m_field->font();
    font.setPixelSize(codeFieldPixelSize);
    m_field->setFont(font);
    column->addWidget(m_field);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(u"Sample:"_s), 1);
    m_sample = plainLabel();
    m_sample->setObjectName(u"number_format_sample"_s);
    m_sample->setStyleSheet(u"color: grey;"_s);
    row->addWidget(m_sample);
    column->addLayout(row);
    // The field got its text on creation and the signal is connected only below, so the first
    // sample is set by hand and opening the sheet does not count as an edit.
    m_sample->setText(sample());
    // Any change of the code, typed or put in by assistive tools; nothing else sets it.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) {
        // m_fmt is updated first because sample() reads it; the other way round the sample would
        // lag one edit behind.
        m_fmt = text;
        m_sample->setText(sample());
        if (m_onChanged)
            m_onChanged(text);
    });
}

QString NumberFormatInput::sample() const
{
    return numberFormatSample(m_fmt);
}

NumberFormatSelector::NumberFormatSelector(
    const QString &code, bool wide, NumberFormatChanged onChanged, QWidget *parent) :
    QWidget(parent)
{
    setObjectName(u"number_format_selector"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *input = new NumberFormatInput(code, std::move(onChanged));
    column->addWidget(input);
    // Focus given to the selector as a whole lands in the code field, ready for typing.
    setFocusProxy(input->field());
    column->addWidget(makeDivider());
    auto *title = new QLabel(u"Cheatsheet"_s);
    title->setObjectName(u"cheatsheet_title"_s);
    title->setContentsMargins(16, 0, 16, 0);
    QFont font = title->font();
    font.setWeight(QFont::Medium);
    title->setFont(font);
    column->addWidget(title);

    auto *rows = new QWidget;
    auto *list = new QVBoxLayout(rows);
    list->setContentsMargins(16, 0, 16, 0);
    list->setSpacing(6);
    list->addWidget(makeDivider());
    for (const CheatsheetRow &entry : numberCheatsheet()) {
        auto *row = new QHBoxLayout;
        auto *symbol = new QLabel(entry.symbol);
        // A fixed width lets the explanations start at one left edge, however long the symbol is.
        symbol->setFixedWidth(symbolColumnWidth);
        auto *text = new QLabel(entry.explanation);
        text->setWordWrap(true);
        row->addWidget(symbol, 0, Qt::AlignTop);
        row->addWidget(text, 1);
        list->addLayout(row);
        list->addWidget(makeDivider());
    }
    // Blank space below the last row lets it be scrolled well above the lower edge, by 350 pixels
    // in the narrow layout and 50 in the wide one.
    list->addSpacing(wide ? 50 : 350);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"cheatsheet"_s);
    // The rows take the viewport's width, so long explanations wrap instead of widening the
    // content.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(rows);
    column->addWidget(scroll, 1);
}

QCoro::Task<void> showNumberFormatSelector(
    QWidget *context, QString code, bool wide, NumberFormatChanged onChanged)
{
    const SheetBuilder builder = [code, wide, onChanged](QWidget *, const Refresh &) {
        return new FormatList(code, wide, onChanged);
    };
    // The task lasts until the list's sheet closes. Presets have reached onChanged by then, but a
    // custom code may come later, since its sheet runs detached.
    co_await showPickerSheet(builder, context, wide);
}

} // namespace plenwick
