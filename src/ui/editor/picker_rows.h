#pragma once

#include "ui/kit/adaptive_bottom_sheet.h"

#include <QCoro/QCoroTask>
#include <QScrollArea>
#include <QStringList>
#include <functional>
#include <vector>

namespace plenwick {

class ListTile;

// The option rows of a format picker, in a scroll area: one row an option (key `keyPrefix`
// and its index), titled with the option until told otherwise, with a trailing mark: the
// forward arrow on "Custom format", the check mark on the chosen option. A tap gives the
// row's index to onTap.
class PickerRows : public QScrollArea {
    Q_OBJECT
public:
    PickerRows(const QString &keyPrefix, const QStringList &options,
        std::function<void(int index)> onTap, QWidget *parent = nullptr);

    ListTile *row(int index) const { return m_rows[size_t(index)]; }
    // The row's title, which is also its accessible name.
    void setTitle(int index, const QString &title);
    // Marks the row chosen or not ("Custom format" is never chosen).
    void setChecked(int index, bool checked);

private:
    QStringList m_options;
    std::vector<ListTile *> m_rows;
};

// A format picker's sheet: 450 wide and at most 500 high, "Done" and no "Cancel", with a drag
// handle when narrow. Completes when the sheet closes.
QCoro::Task<void> showPickerSheet(SheetBuilder builder, QWidget *context, bool wide);

} // namespace plenwick
