/*
 * Draws a chip as a small card and edits the test value behind it. tap() builds a bottom sheet
 * whose editor depends on the column's type; the editors write straight into the shared test
 * values under the column's id while the user works, so the sheet's Update button has nothing left
 * to store and only reports the change. size() and paint() are static and use the same measures,
 * so a card painted into a rect of that size has room for its label.
 */
#include "ui/editor/chips/formula_input_chip.h"

#include "ui/kit/adaptive_bottom_sheet.h"
#include "ui/kit/date_filter.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/theme.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

// A number's text as the field starts with it: 1.0 shows as "1.0".
QString numberText(const Value &value)
{
    if (value.isNumber() || value.isText())
        return value.defaultText();
    // Any other kind of value, such as a date-time, starts the field empty.
    return QString();
}

QWidget *numberEditor(TestValuesPtr testData, const QString &id)
{
    auto *field = new QLineEdit(numberText(testData->value(id)));
    field->setObjectName(u"chip_number_input"_s);
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Only digits and the decimal point pass; a sign is refused.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9.]*"_s), field));
    QObject::connect(field, &QLineEdit::textChanged, field, [testData, id](const QString &text) {
        bool ok = false;
        const double number = text.toDouble(&ok);
        // The validator lets through texts that are no number, such as an empty one, "." or
        // "1.2.3"; these leave the last stored number in place. Typing "12" stores 1, then 12.
        if (ok)
            testData->insert(id, Value(number));
    });
    return field;
}

QWidget *textEditor(TestValuesPtr testData, const QString &id)
{
    const Value current = testData->value(id);
    auto *field = new QLineEdit(current.isNone() ? QString() : current.defaultText());
    field->setObjectName(u"chip_text_input"_s);
    // Unlike in the number field, clearing the text is stored too, as an empty text.
    QObject::connect(field, &QLineEdit::textChanged, field,
        [testData, id](const QString &text) { testData->insert(id, Value(text)); });
    return field;
}

// The date and time buttons, starting at the test value, or now when that is no date-time;
// every pick stores the new date-time.
QWidget *dateEditor(TestValuesPtr testData, const QString &id)
{
    const Value current = testData->value(id);
    auto *picker = new DateTimePicker(current.isDateTime() ? current.dateTime() : DateTime::now(),
        [testData, id](const DateTime &picked) { testData->insert(id, Value(picked)); });
    picker->setObjectName(u"chip_date_input"_s);
    return picker;
}

} // namespace

FormulaInputChip::FormulaInputChip(
    ColumnPtr column, TestValuesPtr testData, std::function<void()> onChanged, bool wide) :
    m_column(std::move(column)),
    m_testData(std::move(testData)), m_onChanged(std::move(onChanged)), m_wide(wide)
{
}

QString FormulaInputChip::label() const
{
    return m_column ? m_column->name : u"Unknown column"_s;
}

QCoro::Task<void> FormulaInputChip::tap(QWidget *context)
{
    if (!m_column)
        co_return;
    // Copied because the chip may be destroyed while the sheet is open: openChip makes it a local
    // and returns while this task is suspended. Past the co_await only these copies may be used,
    // not the members.
    const ColumnPtr column = m_column;
    const TestValuesPtr testData = m_testData;
    const auto onChanged = m_onChanged ? m_onChanged : [] {};
    const SheetBuilder builder = [column, testData](QWidget *, const Refresh &) {
        auto *content = new QWidget;
        content->setObjectName(u"chip_test_value"_s);
        auto *layout = new QVBoxLayout(content);
        layout->setContentsMargins(15, 8, 15, 35);
        layout->setSpacing(10);
        auto *name = plainLabel(column->name);
        name->setObjectName(u"chip_test_value_name"_s);
        layout->addWidget(name);
        QWidget *editor = column->type == ColumnType::date ? dateEditor(testData, column->id)
            : column->type == ColumnType::number           ? numberEditor(testData, column->id)
                                                           : textEditor(testData, column->id);
        editor->setAccessibleName(column->name);
        layout->addWidget(editor);
        editor->setFocus();
        return content;
    };
    SheetOptions options;
    options.saveText = u"Update"_s;
    options.cancelText = QString();
    options.isScrollControlled = true;
    options.expand = false;
    options.onSave = [onChanged](QWidget *, const Refresh &) -> QCoro::Task<SaveResult> {
        onChanged();
        co_return SaveResult::close;
    };
    co_await showAdaptiveBottomSheet(builder, context, m_wide, std::move(options));
    // Values were stored during editing, so a sheet closed without "Update" may have changed them
    // as well.
    onChanged();
}

QSizeF FormulaInputChip::size(const QFont &font, const QString &label)
{
    const QFontMetricsF metrics(font);
    // Margin and padding count on both sides: a label 40 wide and 15 high needs 40 + 2 * (3 + 5) =
    // 56 by 15 + 2 * 1 = 17.
    return { metrics.horizontalAdvance(label) + 2 * (ChipMetrics::margin + ChipMetrics::padding),
        metrics.height() + 2 * ChipMetrics::verticalPadding };
}

void FormulaInputChip::paint(QPainter &painter, const QRectF &rect, const QString &label,
    bool known, bool underlined, double baseline)
{
    const ColorScheme &scheme = currentColorScheme();
    const QRectF card = rect.adjusted(ChipMetrics::margin, 0, -ChipMetrics::margin, 0);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(underlined ? scheme.error : scheme.outline), 1));
    painter.setBrush(QColor(scheme.surfaceContainerHigh));
    // The half-pixel inset keeps the whole width of the 1-wide border inside the card.
    painter.drawRoundedRect(
        card.adjusted(0.5, 0.5, -0.5, -0.5), ChipMetrics::radius, ChipMetrics::radius);
    painter.setPen(QColor(known ? scheme.onSurface : scheme.error));
    painter.drawText(
        card.adjusted(ChipMetrics::padding, 0, -ChipMetrics::padding, 0), Qt::AlignCenter, label);
    if (underlined) {
        // The wavy line of a parse error, as on the characters around it.
        QPainterPath wave;
        const double y = card.bottom() - 1;
        wave.moveTo(card.left(), y);
        // Each step of 4 is one period: up over the first 2, down over the next 2. Such a curve
        // reaches half its control point's offset, so the line swings 1 to either side of y and
        // its lowest point lies on the card's bottom edge.
        for (double x = card.left(); x < card.right(); x += 4) {
            wave.quadTo(x + 1, y - 2, x + 2, y);
            wave.quadTo(x + 3, y + 2, x + 4, y);
        }
        // The card's fill is still set and would colour the inside of the wave.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(scheme.error), 1));
        painter.drawPath(wave);
    }
    painter.restore();
}

} // namespace plenwick
