#pragma once

#include "ui/models/formula_input_state.h"

#include <QCoro/QCoroTask>
#include <QStyledItemDelegate>

namespace plenwick {

// One suggestion tile of the formula editor's list, drawn by the list view from the model
// row: the option's icon, its name and, when it has help, a help button. A tap on the tile
// emits tapped, one on the help button helpRequested; header rows are dense grey labels.
class FormulaSuggestion : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;

    // Where the help button of a row drawn in rect sits.
    static QRect helpButtonRect(const QRect &rect);

Q_SIGNALS:
    void tapped(int row);
    void helpRequested(int row);
};

// The help sheet of a function: its description (Markdown), "Example input: " and
// "Example output: " lines (key "formula_help").
QCoro::Task<void> showFormulaHelp(QWidget *context, const FormulaInputOption &option, bool wide);

} // namespace plenwick
