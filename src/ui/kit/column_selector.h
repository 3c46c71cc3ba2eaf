#pragma once

#include "pipeline/model/table_column.h"

#include <QString>
#include <QWidget>
#include <functional>

class QPushButton;

namespace plenwick {

class OutlinedDropdown;
class OutlinedTextField;

using OnColumnSelected = std::function<void(const ColumnPtr &column)>;

struct ColumnSelectorOptions {
    ColumnList columns; // in the order shown
    ColumnPtr selected; // none: nothing chosen
    QString label; // "": none
    OnColumnSelected onSelected;
    bool showType = false; // the pick list names each column's type
    bool wide = false;
    bool link = false;
};

// Picks one column of a list, in one of three looks, tried in this order: a link text
// that opens the pick list; in the wide layout a full-width drop-down that a tap does not
// focus; otherwise a read-only outlined field that opens the pick list. It keeps no choice
// of its own: the owner stores what onSelected receives and re-syncs it.
class ColumnSelector : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString shownText READ shownText)
public:
    enum class Look { link, dropdown, field };

    explicit ColumnSelector(ColumnSelectorOptions options, QWidget *parent = nullptr);

    // The owner's rebuild: the same controls show the new list and choice.
    void sync(ColumnList columns, ColumnPtr selected);

    Look look() const { return m_look; }
    // The chosen column's name as shown, "" when none.
    QString shownText() const;
    QPushButton *linkButton() const { return m_link; }
    OutlinedDropdown *dropdown() const { return m_dropdown; }
    OutlinedTextField *field() const { return m_field; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openPickList();

    ColumnSelectorOptions m_options;
    Look m_look;
    QPushButton *m_link = nullptr;
    OutlinedDropdown *m_dropdown = nullptr;
    OutlinedTextField *m_field = nullptr;
};

// How the pick list shows: with each column's type, and in the wide layout.
struct ColumnSheetOptions {
    bool showType = false;
    bool wide = false;
};

// Opens the pick list over context (objectName "column_pick_list"): one tile per column
// ("column_pick_<id>"), with its type name when showType. A tile calls onSelected, then
// closes the list; closing it any other way calls nothing. Returns at once.
void showColumnSelectSheet(const ColumnList &columns, QWidget *context, OnColumnSelected onSelected,
    ColumnSheetOptions look);

} // namespace plenwick
