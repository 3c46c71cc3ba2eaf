#pragma once

#include "ui/models/formula_input_state.h"

#include <QAbstractListModel>
#include <vector>

namespace plenwick {

// The grouped suggestion list of the formula editor: a header row "columns", "variables"
// and "functions" (each always present) followed by that type's suggestions in their order.
// Rows are reset on every keystroke; no widget is made per row.
class FormulaSuggestionModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IsHeaderRole = Qt::UserRole + 1,
        IconRole, // the kit icon name of an option
        HasHelpRole,
    };

    explicit FormulaSuggestionModel(QObject *parent = nullptr);

    // The options stay owned by the editor's state and must outlive the next reset.
    void setSuggestions(const std::vector<const FormulaInputOption *> &suggestions);
    // The option of a row, or null for a header.
    const FormulaInputOption *optionAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    struct Row {
        const FormulaInputOption *option = nullptr;
        int header = -1; // the type of a header row
    };
    std::vector<Row> m_rows;
};

} // namespace plenwick
