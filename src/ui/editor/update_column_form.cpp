/*
 * Edits a ColumnUpdater in place and rebuilds its widgets from it. A change runs through update(),
 * which applies it, calls sync() to match the widgets to the updater, then re-syncs the filter
 * tree. sync() is the one place that creates and drops the value input and the filter section, so
 * it can be called at any time after construction. The updater is held by raw pointer and must
 * outlive the form.
 */
#include "ui/editor/update_column_form.h"

#include "ui/editor/filter_widget.h"
#include "ui/editor/input_config.h"
#include "ui/editor/update_column_filter.h"
#include "ui/kit/column_selector.h"
#include "ui/kit/switch_button.h"
#include "ui/models/value_type_choice.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

constexpr int fieldSpacing = 20;

// An empty result means the updater's column is not among the context's columns; sync() then
// removes the value input and hides its box.
ColumnPtr contextColumn(const StageContext &ctx, const QString &id)
{
    for (const ColumnPtr &column : ctx.columns) {
        if (column->id == id)
            return column;
    }
    return {};
}

} // namespace

UpdateColumnForm::UpdateColumnForm(StageContext ctx, std::shared_ptr<void> owner,
    ColumnUpdater *updater, std::function<void()> onChanged, QWidget *parent) :
    QWidget(parent),
    m_ctx(std::move(ctx)), m_owner(std::move(owner)), m_updater(updater),
    m_onChanged(std::move(onChanged))
{
    setObjectName(u"update_column_form"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(fieldSpacing);

    const QPointer self(this);
    m_select = new ColumnSelector(
        {
            .columns = m_ctx.columns,
            .selected = contextColumn(m_ctx, m_updater->column->id),
            .label = u"Select column"_s,
            .onSelected =
                [self](const ColumnPtr &chosen) {
                    if (self)
                        self->chooseColumn(chosen);
                },
            .showType = true,
            .wide = m_ctx.wide,
        },
        this);
    m_select->setObjectName(u"update_column_select"_s);
    layout->addWidget(m_select);

    // This box and the filter box below stay in the layout for good, so that sync() can replace
    // their contents without disturbing the order of the form.
    m_inputBox = new QWidget(this);
    auto *inputLayout = new QVBoxLayout(m_inputBox);
    inputLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_inputBox);

    auto *filterRow = new QWidget(this);
    auto *filterLine = new QHBoxLayout(filterRow);
    filterLine->setContentsMargins(0, 0, 0, 0);
    filterLine->addWidget(new QLabel(u"With filter"_s, filterRow), 1);
    m_withFilter = new SwitchButton(filterRow);
    m_withFilter->setObjectName(u"with_filter"_s);
    m_withFilter->setAccessibleName(u"With filter"_s);
    m_withFilter->setCheckable(true);
    filterLine->addWidget(m_withFilter);
    layout->addWidget(filterRow);
    connect(m_withFilter, &QAbstractButton::toggled, this, [this](bool on) {
        // Ends the edit in a focused field first, so its focus-out is handled before the filter
        // appears or goes.
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        ColumnUpdater *updater = m_updater;
        update([updater, on] {
            if (on)
                updater->filter = FilterCondition(true);
            else
                updater->filter.reset();
        });
        if (m_onChanged)
            m_onChanged();
    });

    m_filterBox = new QWidget(this);
    auto *filterLayout = new QVBoxLayout(m_filterBox);
    filterLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_filterBox);
    layout->addStretch(1);
    // Comes last because sync() uses the selector, the switch and both boxes without testing them
    // for null.
    sync();
}

void UpdateColumnForm::update(const std::function<void()> &change)
{
    if (change)
        change();
    sync();
    // Looked up after sync(), which may just have dropped the section or built a new one.
    if (m_filter) {
        if (auto *tree = m_filter->findChild<FilterWidget *>())
            tree->resync();
    }
}

// Picking a column starts over: the updater gets a new column object and loses its filter. The new
// object makes sync() rebuild the value input even when the same column is picked again. `chosen`
// must not be null.
void UpdateColumnForm::chooseColumn(const ColumnPtr &chosen)
{
    ColumnUpdater *updater = m_updater;
    const TableColumn target = freshUpdateTarget(*chosen);
    update([updater, target] {
        updater->column = std::make_shared<TableColumn>(target);
        updater->filter.reset();
    });
    if (m_onChanged)
        m_onChanged();
}

void UpdateColumnForm::sync()
{
    const ColumnPtr target = contextColumn(m_ctx, m_updater->column->id);
    m_select->sync(m_ctx.columns, target);

    // Compares the column objects, not their ids, because the input was built on one particular
    // object and would go on editing the old one after a replacement.
    if (m_input && (!target || m_inputColumn != m_updater->column)) {
        // Deletion waits for the event loop, since this can run inside a signal from the input
        // itself. Unparenting takes it out of the box at once, and hiding it first keeps it from
        // showing as a window of its own.
        m_input->hide();
        m_input->setParent(nullptr);
        m_input->deleteLater();
        m_input = nullptr;
    }
    if (target && !m_input) {
        const QPointer self(this);
        m_inputColumn = m_updater->column;
        // If the form has gone, the change is still applied and only the re-sync is left out.
        m_input = inputConfig(m_ctx, m_inputColumn, [self](const std::function<void()> &change) {
            if (self)
                self->update(change);
            else if (change)
                change();
        });
        m_inputBox->layout()->addWidget(m_input);
    } else if (m_input) {
        m_input->sync();
    }
    m_inputBox->setVisible(bool(target));

    {
        // Without the blocker, setting the switch from the updater would fire its toggled handler,
        // which writes the filter and calls sync() again.
        const QSignalBlocker blocker(m_withFilter);
        m_withFilter->setChecked(m_updater->filter.has_value());
    }
    // The section points into the optional filter, so it has to go once the filter has been reset.
    if (m_filter && !m_updater->filter) {
        m_filter->hide();
        m_filter->setParent(nullptr);
        m_filter->deleteLater();
        m_filter = nullptr;
    }
    if (m_updater->filter && !m_filter) {
        const QPointer self(this);
        // Copied so that the callback below can still report a change after the form has gone.
        const std::function<void()> onChanged = m_onChanged;
        m_filter = updateColumnEditFilter(
            this, m_ctx, m_owner, &*m_updater->filter,
            [self, onChanged](const std::function<void()> &change) {
                if (self)
                    self->update(change);
                else if (change)
                    change();
                if (onChanged)
                    onChanged();
            },
            m_onChanged);
        m_filterBox->layout()->addWidget(m_filter);
    }
    m_filterBox->setVisible(m_updater->filter.has_value());
}

UpdateColumnForm *updateColumnEditSheet(QWidget *, const StageContext &ctx,
    std::shared_ptr<void> owner, ColumnUpdater *updater, std::function<void()> onChanged)
{
    return new UpdateColumnForm(ctx, std::move(owner), updater, std::move(onChanged));
}

} // namespace plenwick
