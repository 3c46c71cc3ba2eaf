/*
 * Keeps a formula being edited in step with what the editor shows. Loading swaps each written
 * reference for a one-character placeholder; a refresh then lexes the text into one cell per
 * character and picks the suggestions for the cursor, and validation parses the text and evaluates
 * it on a row of test values. Saving reverses the swap. The error range, the cells and the text
 * share the same character positions, and suggestions point into the option list, so the options
 * are built before the first refresh. refresh does not validate, and selectSuggestion only returns
 * the edited text for the caller to apply.
 */
#include "ui/models/formula_input_state.h"

#include "formula/cast.h"
#include "formula/column_index.h"
#include "formula/evaluate_exception.h"
#include "formula/functions/function.h"
#include "formula/parse_exception.h"
#include "formula/wick_parser.h"
#include "ui/models/formula_walk.h"

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

QString iconOf(const TableColumn &column, bool isVariable)
{
    if (column.type == ColumnType::text)
        return u"text_fields"_s;
    if (column.type == ColumnType::number || isVariable)
        return u"numbers"_s;
    return u"calendar"_s;
}

// The value a column or variable has on the test row: its test value, else by its type.
Value testRowValue(const TestValues &testData, const TableColumn &column)
{
    const auto found = testData.constFind(column.id);
    if (found != testData.cend() && !found->isNone())
        return *found;
    switch (column.type) {
    case ColumnType::date:
        return Value(u"2022-01-01"_s);
    case ColumnType::number:
        return Value(1.0);
    case ColumnType::text:
        break;
    }
    return Value(u"foobar"_s);
}

ColumnPtr findById(const ColumnList &list, const QString &id)
{
    for (const ColumnPtr &column : list) {
        if (column->id == id)
            return column;
    }
    return nullptr;
}

} // namespace

Value defaultChipTestValue(const TableColumn &column)
{
    switch (column.type) {
    case ColumnType::date:
        return Value(DateTime::now());
    case ColumnType::number:
        return Value(1.0);
    case ColumnType::text:
        break;
    }
    return Value(u"foobar"_s);
}

std::vector<FormulaInputOption> formulaInputOptions(
    const ColumnList &columns, const ColumnList &variables)
{
    std::vector<FormulaInputOption> options;
    for (const ColumnPtr &column : columns) {
        options.push_back({ column->name, FormulaInputOptionType::column, column->id,
            iconOf(*column, false), std::nullopt, 0 });
    }
    for (const ColumnPtr &variable : variables) {
        options.push_back({ variable->name, FormulaInputOptionType::variable, variable->id,
            iconOf(*variable, true), std::nullopt, 0 });
    }
    for (const RegisteredFunction &entry : availableFunctions().entries()) {
        if (entry.hidden)
            continue;
        const FunctionI &function = *entry.function;
        // A function without minArgs gets 0, which selectSuggestion reads as a call without
        // arguments and so puts the cursor behind the brackets.
        options.push_back({ entry.name, FormulaInputOptionType::function, QString(), u"functions"_s,
            HelpInfo { function.description, function.example, function.exampleOutput },
            function.minArgs.value_or(0) });
    }
    return options;
}

// A null map is replaced by an empty one, so the other methods dereference m_testData without a
// check. A given map is shared with its other owners, who see the values that refresh inserts.
FormulaInputState::FormulaInputState(
    ColumnList columns, ColumnList variables, TestValuesPtr testData) :
    m_columns(std::move(columns)),
    m_variables(std::move(variables)),
    m_testData(testData ? std::move(testData) : std::make_shared<TestValues>())
{
}

QString FormulaInputState::displayTextOf(const QString &formula)
{
    QString text;
    text.reserve(formula.size());
    for (const FormulaPiece &piece : formulaPieces(formula)) {
        if (piece.kind == FormulaPiece::Kind::reference)
            text += m_placeholders.placeholderFor(piece.id, piece.isVar);
        else
            text += pieceText(formula, piece);
    }
    return text;
}

QString FormulaInputState::storedTextOf(const QString &text) const
{
    QString stored;
    stored.reserve(text.size() + 16);
    // References are not looked for here, so COLUMN("a") typed by hand passes through as its plain
    // tokens and only placeholders are converted. A replacer character without an entry is copied
    // as it is.
    for (const FormulaPiece &piece : formulaPieces(text, false)) {
        const PlaceholderMap::Entry *entry
            = piece.kind == FormulaPiece::Kind::token && piece.token.type == TokenType::replacer
            ? m_placeholders.find(piece.token.text.at(0).unicode())
            : nullptr;
        if (entry)
            stored += (entry->isVar ? u"VAR(\""_s : u"COLUMN(\""_s) + entry->id + u"\")"_s;
        else
            stored += pieceText(text, piece);
    }
    return stored;
}

void FormulaInputState::load(const QString &formula)
{
    // Earlier suggestions point into the old options; the refresh below runs with cursor 0 and so
    // rebuilds them from the new ones.
    m_options = formulaInputOptions(m_columns, m_variables);
    m_placeholders.reserveCharactersOf(formula);
    m_text = displayTextOf(formula);
    refresh(m_text, 0);
    validate();
}

ColumnPtr FormulaInputState::chipColumn(char16_t code) const
{
    const PlaceholderMap::Entry *entry = m_placeholders.find(code);
    if (!entry)
        return nullptr;
    if (entry->isVar)
        return findById(m_variables, entry->id);
    // A column reference may carry the id of a variable, so the variables are tried second; a
    // variable reference never falls back to the columns.
    if (ColumnPtr column = findById(m_columns, entry->id))
        return column;
    return findById(m_variables, entry->id);
}

void FormulaInputState::setSuggestions(const QString &query)
{
    m_suggestions.clear();
    const QString lower = query.toLower();
    for (const FormulaInputOption &option : m_options) {
        // Case is ignored and the match may lie anywhere inside the name.
        if (lower.isEmpty() || option.name.toLower().contains(lower))
            m_suggestions.push_back(&option);
    }
}

void FormulaInputState::refresh(const QString &text, int cursor)
{
    m_text = text;
    m_cells.clear();
    if (text.isEmpty()) {
        setSuggestions({});
        m_replaceStart = m_replaceEnd = 0;
        return;
    }
    m_cells.reserve(size_t(text.size()));
    if (cursor == 0) {
        setSuggestions({});
        m_replaceStart = m_replaceEnd = 0;
    }
    // The last match of the walk wins; none leaves the previous suggestions.
    std::optional<QString> query;
    int replaceStart = 0;
    int replaceEnd = 0;
    int b = 0;
    for (const Token &token : lexAll(text)) {
        // The cursor stands in the gap before this token or at most one place past its start. In a
        // text of A, two blanks and B with cursor 2, b is 1 and B starts at 3, so the query is
        // empty and a pick is inserted at 2. With cursor 4 this matches as well, but the token
        // check below then overrides it with the query B.
        if (b < cursor && cursor <= token.start + 1) {
            query = QString();
            replaceStart = replaceEnd = cursor;
        }
        for (; b < token.start; ++b)
            m_cells.push_back({ nullptr, u' ', std::nullopt, false, false });
        if (token.type == TokenType::eof)
            break;
        // Token ends are inclusive and are cut to the last character, which keeps text.at(j) in
        // range.
        const int end = std::min<int>(token.end, int(text.size()) - 1);
        if (token.start < cursor && cursor <= end + 1) {
            if (token.type == TokenType::name) {
                // Only the part left of the cursor is searched and replaced: in ABCD with cursor 2
                // the query is AB, and a pick leaves CD behind the inserted text.
                query = text.mid(token.start, cursor - token.start);
                replaceStart = token.start;
                replaceEnd = cursor;
            } else {
                // NOMATCH is searched in the names like any other query, so the list is empty as
                // long as no option name contains it. Other tokens, such as an operator, offer the
                // whole list.
                query = token.type == TokenType::invalid || token.type == TokenType::replacer
                    ? u"NOMATCH"_s
                    : QString();
                replaceStart = replaceEnd = cursor;
            }
        }
        std::optional<CellColour> colour;
        if (token.type == TokenType::text)
            colour = CellColour::text;
        else if (token.type == TokenType::number)
            colour = CellColour::number;
        for (int j = token.start; j <= end; ++j) {
            const QChar c = text.at(j);
            // A code with an entry is a chip wherever it stands (inside a quoted text it is
            // an error that validation reports), so the field and the cells agree.
            if (m_placeholders.hasEntry(c.unicode())) {
                ColumnPtr column = chipColumn(c.unicode());
                // A chip gets a test value as soon as it appears: a missing or none entry is
                // filled, a value already set stays. An unknown id leaves the column null, but the
                // cell is still marked as a chip.
                if (column
                    && (!m_testData->contains(column->id)
                        || m_testData->value(column->id).isNone()))
                    m_testData->insert(column->id, defaultChipTestValue(*column));
                m_cells.push_back({ std::move(column), c, std::nullopt, true, false });
            } else {
                m_cells.push_back({ nullptr, c, colour, false, false });
            }
        }
        b = end + 1;
    }
    if (query) {
        setSuggestions(*query);
        m_replaceStart = replaceStart;
        m_replaceEnd = replaceEnd;
    }
    // The cells were rebuilt without underlines, so the last error range is drawn again until
    // validate replaces or clears it.
    applyErrorRange();
}

FormulaInputState::Edit FormulaInputState::selectSuggestion(const FormulaInputOption &option)
{
    const int start = std::clamp(m_replaceStart, 0, int(m_text.size()));
    const int end = std::clamp(m_replaceEnd, start, int(m_text.size()));
    Edit edit { m_text, start };
    if (option.type == FormulaInputOptionType::function) {
        edit.text.replace(start, end - start, option.name + u"()"_s);
        // One past the name is between the brackets, two past it is behind them: a function with a
        // three-letter name inserted at 0 gives cursor 4, or 5 when minArgs is 0.
        edit.cursor = start + int(option.name.size()) + (option.minArgs == 0 ? 2 : 1);
    } else {
        const QChar chip = m_placeholders.placeholderFor(
            option.value, option.type == FormulaInputOptionType::variable);
        edit.text.replace(start, end - start, QString(chip));
        edit.cursor = start + 1;
    }
    return edit;
}

void FormulaInputState::setError(int start, int end, const QString &message)
{
    // Positions past the end are pulled back: in a text of 5 characters, position 5 becomes 4, so
    // the last character is underlined. validate deals with empty text first, which keeps last at
    // 0 or more.
    const int last = int(m_text.size()) - 1;
    m_errorRange = std::pair { std::min(start, last), std::min(end, last) };
    m_errorMessage = message;
    applyErrorRange();
}

void FormulaInputState::clearError()
{
    m_errorRange.reset();
    m_errorMessage.reset();
    applyErrorRange();
}

void FormulaInputState::applyErrorRange()
{
    for (size_t j = 0; j < m_cells.size(); ++j) {
        m_cells[j].underlined
            = m_errorRange && m_errorRange->first <= int(j) && int(j) <= m_errorRange->second;
    }
}

// A chip inside a quoted text would be saved as its bare character, losing the reference.
std::optional<std::pair<int, QString>> FormulaInputState::chipInsideText() const
{
    for (const Token &token : lexAll(m_text)) {
        if (token.type != TokenType::text)
            continue;
        const int end = std::min<int>(token.end, int(m_text.size()) - 1);
        for (int j = token.start; j <= end; ++j) {
            if (m_placeholders.hasEntry(m_text.at(j).unicode()))
                return std::pair { j, u"column/variable inside a text"_s };
        }
    }
    return std::nullopt;
}

void FormulaInputState::validate()
{
    if (m_text.isEmpty()) {
        clearError();
        return;
    }
    WickParser parser { Lexer(m_text) };
    parser.setContext(m_placeholders.parseletContext());
    ExpressionPtr tree;
    try {
        tree = parser.parseExpression(0);
    } catch (const ParseException &error) {
        setError(error.start(), error.end(), error.message());
        return;
    }
    if (const auto &error = tree->error()) {
        setError(error->start(), error->end(), error->message());
        return;
    }
    if (const auto inside = chipInsideText()) {
        setError(inside->first, inside->first, inside->second);
        return;
    }
    // The run ignores text after a complete expression, so the editor refuses it.
    if (const auto leftover = parser.leftoverToken()) {
        setError(leftover->start, leftover->end, u"unexpected token"_s);
        return;
    }
    // From here on the formula can be saved: a failure in evaluate goes into m_result and not into
    // m_errorMessage, which is what canSave looks at.
    clearError();
    evaluate(*tree);
}

void FormulaInputState::evaluate(const Expression &tree)
{
    // ids and row are filled in the same order, so a column's position in the index is also the
    // position of its value in the row. Variables are keyed by id instead.
    std::vector<QString> ids;
    ValueList row;
    ids.reserve(m_columns.size());
    row.reserve(m_columns.size());
    for (const ColumnPtr &column : m_columns) {
        ids.push_back(column->id);
        row.push_back(testRowValue(*m_testData, *column));
    }
    Variables variables;
    for (const ColumnPtr &variable : m_variables)
        variables.insert(variable->id, testRowValue(*m_testData, *variable));
    const ColumnIndex index(std::move(ids));
    const EvalContext context(index, row, variables);
    try {
        const Converted<QString> text = Cast(tree.value(context)).toStr();
        if (!text.ok || !text.value) {
            m_result = u"#ERROR"_s;
            return;
        }
        QString result = *text.value;
        if (result.endsWith(u".0"_s))
            result.chop(2);
        m_result = result;
    } catch (const FormulaError &error) {
        m_result = u"#ERROR("_s + error.message() + u')';
    } catch (const std::exception &error) {
        m_result = u"#ERROR("_s + QString::fromUtf8(error.what()) + u')';
    }
}

QString FormulaInputState::storedFormula() const
{
    // load takes the formula without this sign, so a caller that loads the result again must cut
    // it off first.
    return u'=' + storedTextOf(m_text);
}

FormulaInputState::StatusKind FormulaInputState::statusKind() const
{
    // The error is tested first because m_result can still hold the outcome of an earlier
    // evaluation.
    if (m_errorMessage)
        return StatusKind::error;
    return m_result ? StatusKind::result : StatusKind::hint;
}

QString FormulaInputState::statusText() const
{
    switch (statusKind()) {
    case StatusKind::error:
        return *m_errorMessage;
    case StatusKind::result:
        return u"= "_s + *m_result;
    case StatusKind::hint:
        break;
    }
    return u"tap column/var name to edit test value"_s;
}

} // namespace plenwick
