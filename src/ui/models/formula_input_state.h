#pragma once

#include "pipeline/model/table_column.h"
#include "ui/models/char_block.h"
#include "ui/models/placeholder_map.h"
#include "ui/models/test_values.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace plenwick {

class Expression;

enum class FormulaInputOptionType { column, variable, function };

// A function's help texts as its registry entry holds them (the description is Markdown).
struct HelpInfo {
    QString description;
    QString example;
    QString exampleOutput;
};

// One suggestion the formula editor may offer: a column, a variable or a function.
struct FormulaInputOption {
    QString name;
    FormulaInputOptionType type = FormulaInputOptionType::function;
    QString value; // the column or variable id; "" for a function
    QString icon; // a kit icon name
    std::optional<HelpInfo> help;
    int minArgs = 0;
};

// The default test value of a chip's column when the map has none: the current local date
// and time for a date, 1.0 for a number, "foobar" for a text.
Value defaultChipTestValue(const TableColumn &column);

// The formula editor's state and logic: loading a stored formula into the display text with
// one placeholder per reference, the cells and suggestions for the cursor, picking a
// suggestion, validating through the real parser and evaluator on a test row, and saving.
class FormulaInputState {
public:
    FormulaInputState(ColumnList columns, ColumnList variables, TestValuesPtr testData);

    // The stored formula without its "=": builds the display text, the cells for the cursor
    // at 0, and validates once.
    void load(const QString &formula);
    // Redraws the cells and the suggestions for text and the cursor (the anchor).
    void refresh(const QString &text, int cursor);

    struct Edit {
        QString text;
        int cursor = 0;
    };
    // The text and collapsed cursor after picking option over [replaceStart, replaceEnd).
    Edit selectSuggestion(const FormulaInputOption &option);

    // Parses the text with the chips' context and evaluates it on the test row.
    void validate();
    bool canSave() const { return !m_errorMessage; }
    // "=" and the text with every chip written back as COLUMN("id") or VAR("id").
    QString storedFormula() const;
    // The status line: the error, else "= " + result, else the grey hint.
    enum class StatusKind { error, result, hint };
    StatusKind statusKind() const;
    QString statusText() const;

    const QString &text() const { return m_text; }
    PlaceholderMap &placeholders() { return m_placeholders; }
    const PlaceholderMap &placeholders() const { return m_placeholders; }
    const std::vector<FormulaInputOption> &options() const { return m_options; }
    const std::vector<const FormulaInputOption *> &suggestions() const { return m_suggestions; }
    int replaceStart() const { return m_replaceStart; }
    int replaceEnd() const { return m_replaceEnd; }
    const std::vector<CharBlock> &cells() const { return m_cells; }
    std::optional<std::pair<int, int>> errorRange() const { return m_errorRange; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    const std::optional<QString> &result() const { return m_result; }
    const TestValuesPtr &testData() const { return m_testData; }
    const ColumnList &columns() const { return m_columns; }
    const ColumnList &variables() const { return m_variables; }

    // The column or variable a chip of that code shows, or null ("Unknown column").
    ColumnPtr chipColumn(char16_t code) const;
    // The display text of a stored formula, handing out this editor's placeholders.
    QString displayTextOf(const QString &formula);
    // The stored form (without "=") of a piece of display text.
    QString storedTextOf(const QString &text) const;

private:
    void setSuggestions(const QString &query);
    void setError(int start, int end, const QString &message);
    void clearError();
    void applyErrorRange();
    std::optional<std::pair<int, QString>> chipInsideText() const;
    void evaluate(const Expression &tree);

    ColumnList m_columns;
    ColumnList m_variables;
    TestValuesPtr m_testData;
    PlaceholderMap m_placeholders;
    QString m_text;
    std::vector<FormulaInputOption> m_options;
    std::vector<const FormulaInputOption *> m_suggestions;
    int m_replaceStart = 0;
    int m_replaceEnd = 0;
    std::vector<CharBlock> m_cells;
    std::optional<std::pair<int, int>> m_errorRange;
    std::optional<QString> m_errorMessage;
    std::optional<QString> m_result;
};

// Every option in order: the columns, the variables, then the functions that are not
// hidden in registration order.
std::vector<FormulaInputOption> formulaInputOptions(
    const ColumnList &columns, const ColumnList &variables);

} // namespace plenwick
