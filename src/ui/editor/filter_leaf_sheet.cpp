/*
 * Edits one filter condition in a bottom sheet. The form works on its own model: each control
 * writes its change there, and resync() then pushes the model back into the other controls, shows
 * or hides them and runs the refresh callback. The value field is also replaced by a new one when
 * the column choice asks for it or the variable switch changes. editCondition() seeds the form
 * with a copy of the caller's condition and writes to the shared one only on Save, so closing the
 * sheet any other way leaves it as it was.
 */
#include "ui/editor/filter_leaf_sheet.h"

#include "ui/editor/value_field.h"
#include "ui/kit/column_selector.h"
#include "ui/kit/dropdown_field.h"
#include "ui/kit/switch_button.h"
#include "ui/kit/theme.h"
#include "ui/kit/theme_metrics.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

constexpr int sheetWidth = 450;

// Returns the row and hands the switch back through `button`. The sheet keeps both: the row to
// show or hide label and switch together, the switch to set its state.
QWidget *switchRow(const QString &title, const QString &key, SwitchButton **button, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(new QLabel(title, row), 1);
    *button = new SwitchButton(row);
    (*button)->setObjectName(key);
    (*button)->setAccessibleName(title);
    (*button)->setCheckable(true);
    line->addWidget(*button);
    return row;
}

// The leaf is written before onSave runs, so the callback already finds the new condition in the
// shared object. If the sheet widget is gone, the leaf keeps its old value but onSave still runs.
QCoro::Task<SaveResult> storeLeaf(std::shared_ptr<QPointer<FilterLeafSheet>> sheet,
    std::shared_ptr<FilterCondition> leaf, std::function<void()> onSave)
{
    if (*sheet)
        *leaf = (*sheet)->model().finished();
    if (onSave)
        onSave();
    co_return SaveResult::close;
}

} // namespace

FilterLeafSheet::FilterLeafSheet(
    FilterCondition leaf, StageContext ctx, Refresh refresh, QWidget *parent) :
    QWidget(parent),
    m_model(std::move(leaf), std::move(ctx)), m_refresh(std::move(refresh))
{
    setObjectName(u"condition_sheet"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 12, 20, 12);
    layout->setSpacing(14);

    m_column = new ColumnSelector(
        {
            .columns = m_model.ctx().columns,
            .selected = m_model.column(),
            .label = u"Select column"_s,
            .onSelected =
                [this](const ColumnPtr &column) {
                    // The field is replaced only when chooseColumn() returns true; resync() runs
                    // either way, because the operators and the visible rows depend on the column.
                    if (m_model.chooseColumn(column))
                        renewValueField();
                    resync();
                },
            .showType = true,
            .wide = m_model.ctx().wide,
        },
        this);
    m_column->setObjectName(u"condition_column"_s);
    layout->addWidget(m_column);

    m_operator = new DropdownField(u"Operator"_s, this);
    m_operator->setObjectName(u"condition_operator"_s);
    connect(m_operator, &DropdownField::chosen, this, [this](int index) {
        // The index counts into the labels that resync() filled from this same list, in the same
        // order. An index outside it, such as -1 for no choice, changes nothing.
        const std::vector<Operator> operators = m_model.operators();
        if (index < 0 || size_t(index) >= operators.size())
            return;
        m_model.chooseOperator(operators[size_t(index)]);
        resync();
    });
    layout->addWidget(m_operator);

    m_patternNote = new QLabel(FilterLeafModel::patternNote, this);
    m_patternNote->setObjectName(u"condition_pattern_note"_s);
    m_patternNote->setWordWrap(true);
    QFont small = m_patternNote->font();
    small.setPointSizeF(small.pointSizeF() * smallTextScale);
    m_patternNote->setFont(small);
    m_patternNote->setStyleSheet(
        u"color: %1;"_s.arg(QColor::fromRgba(currentColorScheme().onSurfaceVariant).name()));
    layout->addWidget(m_patternNote);

    m_useVarRow = switchRow(u"Use variable"_s, u"condition_use_var"_s, &m_useVar, this);
    connect(m_useVar, &QAbstractButton::toggled, this, [this](bool on) {
        if (on == m_model.leaf().useVar)
            return;
        m_model.setUseVar(on);
        renewValueField();
        resync();
    });
    layout->addWidget(m_useVarRow);

    m_caseRow = switchRow(u"Case sensitive"_s, u"condition_case_sensitive"_s, &m_case, this);
    connect(m_case, &QAbstractButton::toggled, this, [this](bool on) {
        if (on == m_model.leaf().caseSensitive)
            return;
        // Clearing the focus delivers the focus-out event at once, so whatever the focused widget
        // does on losing it happens before the model takes the new setting.
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        m_model.setCaseSensitive(on);
        resync();
    });
    layout->addWidget(m_caseRow);

    renewValueField();
    layout->addStretch(1);
    resync();
}

void FilterLeafSheet::renewValueField()
{
    auto *box = static_cast<QVBoxLayout *>(layout());
    // The constructor calls this before it adds the stretch, with five rows in the box: `at` is
    // then 4 and the field lands between the "Use variable" and "Case sensitive" rows. Later calls
    // reuse the old field's index.
    int at = box->count() - 1; // before the stretch
    if (m_value) {
        at = box->indexOf(m_value);
        box->removeWidget(m_value);
        // deleteLater() frees the old field only back in the event loop, so it is hidden now to
        // keep it from showing beside its successor.
        m_value->hide();
        m_value->deleteLater();
    }
    m_value = new ValueField(
        m_model,
        [this](const QString &value) {
            m_model.setValue(value);
            resync();
        },
        this);
    if (at < 0)
        box->addWidget(m_value);
    else
        box->insertWidget(at, m_value);
}

void FilterLeafSheet::resync()
{
    const ColumnPtr column = m_model.column();
    m_column->sync(m_model.ctx().columns, column);

    m_operator->setVisible(bool(column));
    if (column) {
        QStringList labels;
        // Stays -1 when the leaf's operator is not among those offered for the column; if it is
        // the second one offered, this becomes 1.
        int current = -1;
        const std::vector<Operator> operators = m_model.operators();
        for (size_t i = 0; i < operators.size(); ++i) {
            labels.append(QString::fromUtf16(operatorInfo(operators[i]).label));
            if (operators[i] == m_model.leaf().operator_)
                current = int(i);
        }
        m_operator->sync(labels, current);
    }
    m_patternNote->setVisible(m_model.showsPatternNote());
    m_useVarRow->setVisible(m_model.showsUseVar());
    {
        // Setting the switch from the model must not look like a tap, so its toggled signal is
        // held back here, as it is for the case switch below.
        const QSignalBlocker block(m_useVar);
        m_useVar->setChecked(m_model.leaf().useVar);
    }
    m_caseRow->setVisible(m_model.showsCaseSensitive());
    {
        const QSignalBlocker block(m_case);
        m_case->setChecked(m_model.leaf().caseSensitive);
    }
    if (m_value)
        m_value->sync(m_model);
    // This also runs from the constructor, before editCondition()'s builder has stored the new
    // widget in `sheet`; until then `savable` answers false.
    if (m_refresh)
        m_refresh();
}

QCoro::Task<void> editCondition(QWidget *context, StageContext ctx,
    std::shared_ptr<FilterCondition> leaf, std::function<void()> onSave)
{
    // The box exists before the widget does, so the builder can fill it while the save callbacks
    // share it. The QPointer inside turns null once the widget is destroyed.
    auto sheet = std::make_shared<QPointer<FilterLeafSheet>>();
    const FilterCondition start = *leaf;
    const SheetBuilder builder = [sheet, start, ctx](QWidget *, const Refresh &refresh) {
        auto *content = new FilterLeafSheet(start, ctx, refresh);
        *sheet = content;
        return static_cast<QWidget *>(content);
    };
    SheetOptions options;
    options.width = sheetWidth;
    options.showDragHandle = true;
    options.isScrollControlled = true;
    options.expand = false;
    options.savable = [sheet] { return *sheet && (*sheet)->model().savable(); };
    options.onSave = [sheet, leaf, onSave](
                         QWidget *, const Refresh &) { return storeLeaf(sheet, leaf, onSave); };
    const bool wide = ctx.wide;
    co_await showAdaptiveBottomSheet(builder, context, wide, std::move(options));
}

} // namespace plenwick
