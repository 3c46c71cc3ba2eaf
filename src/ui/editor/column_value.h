#pragma once

#include "pipeline/model/enums.h"
#include "pipeline/model/stage_context.h"
#include "pipeline/model/table_column.h"

#include <QWidget>
#include <functional>

class QLabel;

namespace plenwick {

class DateFilter;
class OutlinedTextField;
class SegmentedButton;
class SwitchButton;
class TapField;

// Runs a change to the column, then re-syncs the form that holds the editor.
using ValueUpdate = std::function<void(const std::function<void()> &change)>;

// The editor of one value kind of an added or updated column (objectName "column_value"):
// text and number fields that write `value` as typed, the formula field
// ("formula_input_text_field"), the date editor, the web-hook field
// ("webhook_input_text_field"), or the AI editor (mode "ai_mode_text"/"ai_mode_image", prompt
// field "ai_input_text_field", switch "enable_context", link "context_details"). Pages it
// opens change the column only on their Save. It keeps no state: sync re-reads the column;
// its owner makes a new one when the kind or the AI mode changes.
class ColumnValue : public QWidget {
    Q_OBJECT
public:
    ColumnValue(InputType type, StageContext ctx, ColumnPtr column, ValueUpdate update,
        QWidget *parent = nullptr);

    InputType type() const { return m_type; }
    void sync();

private:
    // The segments of the AI mode, in their order.
    enum class AiMode { text, image };

    void buildField(const QString &label, const QString &icon, bool number);
    void buildAi();
    void openFormula();
    void openWebhook();
    void openPrompt();
    void showDetails();

    InputType m_type;
    StageContext m_ctx;
    ColumnPtr m_column;
    ValueUpdate m_update;

    OutlinedTextField *m_field = nullptr;
    TapField *m_tapField = nullptr;
    DateFilter *m_date = nullptr;
    SegmentedButton *m_mode = nullptr;
    QWidget *m_contextBox = nullptr;
    SwitchButton *m_saveContext = nullptr;
    QWidget *m_bottomSpace = nullptr;
};

// The help of "Save row context", as the "Details" sheet shows it.
QString contextDetailsText();

} // namespace plenwick
