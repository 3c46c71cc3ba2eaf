/*
 * Presents the editor's flat suggestion list as rows grouped by type, each group under a header
 * row. setSuggestions rebuilds the rows inside a model reset, and the methods a view calls only
 * read them. A row with a null option is a header, and this one test decides its text, icon and
 * selectability. Rows borrow their options, so a new set is needed whenever the option list behind
 * them is rebuilt.
 */
#include "ui/models/formula_suggestion_model.h"

using namespace Qt::StringLiterals;

namespace plenwick {

FormulaSuggestionModel::FormulaSuggestionModel(QObject *parent) : QAbstractListModel(parent)
{
    setSuggestions({});
}

void FormulaSuggestionModel::setSuggestions(
    const std::vector<const FormulaInputOption *> &suggestions)
{
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(suggestions.size() + 3);
    // With one column and two functions given, the rows are header, column, header, header,
    // function, function.
    for (const auto type : { FormulaInputOptionType::column, FormulaInputOptionType::variable,
             FormulaInputOptionType::function }) {
        m_rows.push_back({ nullptr, int(type) });
        for (const FormulaInputOption *option : suggestions) {
            if (option->type == type)
                m_rows.push_back({ option, -1 });
        }
    }
    endResetModel();
}

const FormulaInputOption *FormulaSuggestionModel::optionAt(int row) const
{
    if (row < 0 || size_t(row) >= m_rows.size())
        return nullptr;
    return m_rows[size_t(row)].option;
}

int FormulaSuggestionModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant FormulaSuggestionModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= m_rows.size())
        return {};
    const Row &row = m_rows[size_t(index.row())];
    // A header row stores the number of its type as an index into this array, so the order here
    // must match FormulaInputOptionType.
    static const QString headers[] = { u"columns"_s, u"variables"_s, u"functions"_s };
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row.option ? row.option->name : headers[row.header];
    case IsHeaderRole:
        return row.option == nullptr;
    case IconRole:
        return row.option ? row.option->icon : QString();
    case HasHelpRole:
        return row.option && row.option->help.has_value();
    default:
        return {};
    }
}

Qt::ItemFlags FormulaSuggestionModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (!optionAt(index.row()))
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace plenwick
