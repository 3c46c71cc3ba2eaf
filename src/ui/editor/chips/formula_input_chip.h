#pragma once

#include "pipeline/model/table_column.h"
#include "ui/models/test_values.h"

#include <QCoro/QCoroTask>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>

class QPainter;

namespace plenwick {

// The chip's measures, in one place.
struct ChipMetrics {
    static constexpr double margin = 3; // left and right of the card
    static constexpr double padding = 5; // left and right of the label
    static constexpr double radius = 2;
    static constexpr double verticalPadding = 1;
};

// A referenced column or variable inside a chip text. Without column (no column or variable
// has the id) it reads "Unknown column" in red and ignores taps; with one, a tap opens the
// test-value sheet, whose editor follows the column's type: a date's DateTimePicker
// ("chip_date_input"), a number's field ("chip_number_input"), a text's ("chip_text_input").
// Every change is stored at once; onChanged runs on "Update" and once more when the sheet
// has closed, however it closed.
class FormulaInputChip {
public:
    FormulaInputChip(
        ColumnPtr column, TestValuesPtr testData, std::function<void()> onChanged, bool wide);

    QString label() const;
    bool isTappable() const { return m_column != nullptr; }
    // Opens the test-value sheet over context's navigator; completes when it has closed.
    QCoro::Task<void> tap(QWidget *context);

    static QSizeF size(const QFont &font, const QString &label);
    // Draws the card into rect (the margin included), the label on the given baseline.
    // underlined: inside a parse error.
    static void paint(QPainter &painter, const QRectF &rect, const QString &label, bool known,
        bool underlined, double baseline);

private:
    ColumnPtr m_column;
    TestValuesPtr m_testData;
    std::function<void()> m_onChanged;
    bool m_wide;
};

} // namespace plenwick
