#pragma once

#include "pipeline/model/enums.h"
#include "pipeline/model/stage_context.h"
#include "pipeline/model/table_column.h"
#include "ui/editor/column_value.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class QHBoxLayout;
class QVBoxLayout;

namespace plenwick {

class SegmentedButton;

// "Value type: " with the kinds the column's type offers ("value_type_<kind>", none lit for
// AI) and the value editor of the kind the column holds (objectName "input_config"). A
// choice resets the column's value source to that kind through update. sync follows the
// column: new segments when its type changed, a new editor when its kind or AI mode did.
class InputConfig : public QWidget {
    Q_OBJECT
public:
    InputConfig(StageContext ctx, ColumnPtr column, ValueUpdate update, QWidget *parent = nullptr);

    void sync();
    ColumnValue *valueEditor() const { return m_value; }
    SegmentedButton *choices() const { return m_choices; }

private:
    void syncChoices();

    StageContext m_ctx;
    ColumnPtr m_column;
    ValueUpdate m_update;
    QHBoxLayout *m_choiceRow = nullptr;
    QVBoxLayout *m_layout = nullptr;
    SegmentedButton *m_choices = nullptr;
    std::optional<ColumnType> m_choicesType;
    QPointer<ColumnValue> m_value;
    bool m_valueImage = false;
};

InputConfig *inputConfig(const StageContext &ctx, ColumnPtr column, ValueUpdate update);

} // namespace plenwick
