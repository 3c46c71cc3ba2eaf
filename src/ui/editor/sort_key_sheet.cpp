/*
 * Edits one sort key in a sheet: a choice of column or order is written straight into the shared
 * SortBy, after which resync() redraws both controls from it and runs the refresh callback.
 * editSortBy() puts the widget in an adaptive sheet and shares the same key with the Save
 * condition, so Save judges what the controls wrote. addSortBy() runs that sheet on a blank key
 * and copies it into the config on Save.
 */
#include "ui/editor/sort_key_sheet.h"

#include "ui/kit/adaptive_bottom_sheet.h"
#include "ui/kit/column_selector.h"
#include "ui/kit/dropdown_field.h"
#include "ui/models/stage_tile_texts.h"

#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

// Gives no type when the id matches none of ctx.columns; resync() then hides the order drop-down.
std::optional<ColumnType> typeOf(const StageContext &ctx, const QString &id)
{
    const ColumnPtr column = columnWithId(ctx.columns, id);
    return column ? std::optional(column->type) : std::nullopt;
}

} // namespace

// m_type is looked up through the members because both parameters have been moved from by then;
// this relies on m_key and m_ctx being declared before m_type.
SortKeySheet::SortKeySheet(
    std::shared_ptr<SortBy> key, StageContext ctx, std::function<void()> refresh, QWidget *parent) :
    QWidget(parent),
    m_key(std::move(key)), m_ctx(std::move(ctx)), m_refresh(std::move(refresh)),
    m_type(typeOf(m_ctx, m_key->columnId))
{
    setObjectName(u"sort_sheet"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 12, 20, 12);
    layout->setSpacing(14);
    m_column = new ColumnSelector(
        {
            .columns = m_ctx.columns,
            .selected = columnWithId(m_ctx.columns, m_key->columnId),
            .label = u"Sort by column"_s,
            .onSelected =
                [this](const ColumnPtr &column) {
                    if (!column)
                        return;
                    m_key->columnId = column->id;
                    m_type = column->type;
                    resync();
                },
            .showType = true,
            .wide = m_ctx.wide,
        },
        this);
    m_column->setObjectName(u"sort_column"_s);
    layout->addWidget(m_column);
    m_order = new DropdownField(u"Order"_s, this);
    m_order->setObjectName(u"sort_order"_s);
    m_order->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_order, &DropdownField::chosen, this, [this](int index) {
        // The index is the entry's place in the list given by resync(): 0 is ascending, so index 1
        // sets ascending to false.
        m_key->ascending = Order(index) == Order::ascending;
        resync();
    });
    layout->addWidget(m_order);
    layout->addStretch(1);
    resync();
}

void SortKeySheet::resync()
{
    m_column->sync(m_ctx.columns, columnWithId(m_ctx.columns, m_key->columnId));
    m_order->setVisible(m_type.has_value());
    if (m_type) {
        // The labels depend on the column's type, so a column change renews them while the chosen
        // direction is kept.
        m_order->sync({ sortDirectionLabel(*m_type, true), sortDirectionLabel(*m_type, false) },
            int(m_key->ascending ? Order::ascending : Order::descending));
    }
    if (m_refresh)
        m_refresh();
}

QCoro::Task<void> editSortBy(
    QWidget *context, StageContext ctx, std::shared_ptr<SortBy> key, std::function<void()> onSave)
{
    const SheetBuilder builder = [key, ctx](QWidget *, const Refresh &refresh) -> QWidget * {
        return new SortKeySheet(key, ctx, refresh);
    };
    SheetOptions options;
    options.showDragHandle = true;
    options.isScrollControlled = true;
    options.expand = false;
    options.savable = [key] { return !key->columnId.isEmpty(); };
    options.onSave = [onSave](QWidget *, const Refresh &) { return closeAfter(onSave); };
    const bool wide = ctx.wide;
    co_await showAdaptiveBottomSheet(builder, context, wide, std::move(options));
}

QCoro::Task<void> addSortBy(QWidget *context, StageContext ctx, std::shared_ptr<SortConfig> config)
{
    auto key = std::make_shared<SortBy>();
    // The key stays outside the config until Save, so a cancelled sheet adds nothing.
    const std::function<void()> append = [config, key] { config->conditions.push_back(*key); };
    co_await editSortBy(context, std::move(ctx), key, append);
}

} // namespace plenwick
