#pragma once

#include "pipeline/model/stage_context.h"
#include "pipeline/stages/sort_config.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace plenwick {

class ColumnSelector;
class DropdownField;

// The content of the key sheet (objectName "sort_sheet"): the column selector
// "sort_column" and, once the column's type is known, the drop-down "sort_order".
class SortKeySheet : public QWidget {
    Q_OBJECT
public:
    SortKeySheet(std::shared_ptr<SortBy> key, StageContext ctx, std::function<void()> refresh,
        QWidget *parent = nullptr);

    const SortBy &key() const { return *m_key; }

private:
    // The entries of "sort_order", in their order.
    enum class Order { ascending, descending };

    void resync();

    std::shared_ptr<SortBy> m_key;
    StageContext m_ctx;
    std::function<void()> m_refresh;
    std::optional<ColumnType> m_type; // looked up when the sheet opens, then set by choices
    ColumnSelector *m_column = nullptr;
    DropdownField *m_order = nullptr;
};

// Edits `key` in place in a sheet; Save (enabled while a column is named) calls onSave, then
// the sheet closes. Callers pass a copy when the user may cancel.
QCoro::Task<void> editSortBy(
    QWidget *context, StageContext ctx, std::shared_ptr<SortBy> key, std::function<void()> onSave);
// A new key through the sheet, appended to `config` on Save; completes once the sheet closed.
QCoro::Task<void> addSortBy(QWidget *context, StageContext ctx, std::shared_ptr<SortConfig> config);

} // namespace plenwick
