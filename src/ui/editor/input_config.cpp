/*
 * Shows a row of value type choices for a column and, below it, the editor for the kind of value
 * the column currently holds. The column is the single source of truth: a click sends a change
 * through the update callback, and sync reads the column again to bring the widgets in line.
 * Choices and editor are rebuilt only when what they depend on has changed, and are otherwise
 * kept.
 */
#include "ui/editor/input_config.h"

#include "pipeline/model/enum_names.h"
#include "ui/kit/segmented_button.h"
#include "ui/models/choice_labels.h"
#include "ui/models/value_type_choice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

constexpr int choiceToEditor = 16;

} // namespace

InputConfig::InputConfig(StageContext ctx, ColumnPtr column, ValueUpdate update, QWidget *parent) :
    QWidget(parent), m_ctx(std::move(ctx)), m_column(std::move(column)), m_update(std::move(update))
{
    setObjectName(u"input_config"_s);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(choiceToEditor);
    m_choiceRow = new QHBoxLayout;
    m_choiceRow->setSpacing(8);
    m_choiceRow->addWidget(new QLabel(u"Value type: "_s, this));
    m_choiceRow->addStretch(1);
    m_layout->addLayout(m_choiceRow);
    sync();
}

// Rebuilds the segments when the column type differs from the one they were made for, then marks
// the current kind. The stored type starts empty, so the first call always builds them.
void InputConfig::syncChoices()
{
    const ColumnType type = m_column->type;
    if (m_choicesType != type) {
        delete m_choices;
        std::vector<Segment> segments;
        for (InputType kind : valueTypeChoices(type)) {
            segments.push_back({ u"value_type_"_s + QString::fromLatin1(enumName(kind)),
                inputTypeLabel(kind), {}, {} });
        }
        m_choices = new SegmentedButton(segments, false, this);
        m_choices->setObjectName(u"value_type"_s);
        // Position 1 lies between the label and the stretch, which keeps the segments next to the
        // label.
        m_choiceRow->insertWidget(1, m_choices);
        m_choicesType = type;
        connect(m_choices, &SegmentedButton::currentChanged, this, [this](int index) {
            const std::vector<InputType> &kinds = valueTypeChoices(m_column->type);
            // The index counts into the choices of the column's present type; a cleared selection
            // or an index out of range is ignored.
            if (index < 0 || index >= int(kinds.size()))
                return;
            const InputType kind = kinds[size_t(index)];
            if (kind == currentInputType(*m_column))
                return;
            // The change holds its own reference to the column, so it stays valid if update runs
            // it later.
            const ColumnPtr record = m_column;
            m_update([record, kind] { record->changeInputType(kind); });
        });
    }
    const std::vector<InputType> &kinds = valueTypeChoices(type);
    const auto found = std::find(kinds.begin(), kinds.end(), currentInputType(*m_column));
    // Showing the column's kind must not look like a user's choice, so signals are held back until
    // the function ends.
    const QSignalBlocker blocker(m_choices);
    if (found == kinds.end())
        m_choices->clearSelection();
    else
        m_choices->setCurrentIndex(int(found - kinds.begin()));
}

void InputConfig::sync()
{
    syncChoices();
    const InputType kind = currentInputType(*m_column);
    const bool image = imageMode(*m_column);
    // The image flag counts only for AI. An AI column going from text to image keeps its kind but
    // changes the flag from false to true, so it gets a new editor.
    if (m_value && m_value->type() == kind && (kind != InputType::ai || m_valueImage == image)) {
        m_value->sync();
        return;
    }
    if (m_value) {
        // Out of the tree at once, so nothing finds the old editor's keys; deleted later, as
        // the press that got here may be one of its own.
        m_value->hide();
        m_value->setParent(nullptr);
        m_value->deleteLater();
    }
    m_value = new ColumnValue(kind, m_ctx, m_column, m_update, this);
    m_valueImage = image;
    m_layout->addWidget(m_value);
}

// The widget has no parent yet, so the caller must place it in a widget tree or delete it.
InputConfig *inputConfig(const StageContext &ctx, ColumnPtr column, ValueUpdate update)
{
    return new InputConfig(ctx, std::move(column), std::move(update));
}

} // namespace plenwick
