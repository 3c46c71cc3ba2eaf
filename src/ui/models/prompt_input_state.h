#pragma once

#include "pipeline/fill/column_context_prompt.h"
#include "pipeline/model/autofill_config.h"
#include "pipeline/model/table_column.h"
#include "ui/models/ai_trial_prompt.h"
#include "ui/models/column_aware_encoder.h"

#include <QString>
#include <optional>

namespace plenwick {

// The id of the "None" entry of the context column picker: no context column. It is never
// written into a prompt.
inline const QString noneColumnId = QStringLiteral("##NONE");
// The picker's "None" entry, one text column shared by every page.
ColumnPtr noneColumn();

// The prompt page's working state. The plain prompt and the first prompt share one encoder,
// so switching column context on keeps what was typed; the following prompt has its own
// chips and test values. A prompt whose field was never shown is saved as it was stored.
class PromptInputState {
public:
    enum class Segment { first, following };

    explicit PromptInputState(AutofillConfig config);

    AutofillConfig config;
    ColumnAwareEncoderPtr encoder;
    ColumnAwareEncoderPtr followingEncoder; // null while column context is off
    std::optional<ColumnContextPrompt> contextPrompt;
    Segment segment = Segment::first;
    bool loading = false;
    TrialResult trialResult;

    bool hasContext() const { return contextPrompt.has_value(); }
    // On: an empty following prompt and no key, the typed prompt becomes the first one.
    // Off: the following prompt and the key go.
    void setContext(bool on);
    // A picked context column; noneColumnId picks none.
    void setKey(const QString &id);
    // The picker's choice: the first of columns whose id is the key, else noneColumn().
    ColumnPtr shownKeyColumn(const ColumnList &columns) const;

    // Why Save is off, "" when it is on: a first prompt holding "[END]" would be cut there
    // when read back, so it is refused rather than stored.
    QString saveBlockedReason() const;
    // The config Save hands on.
    AutofillConfig saved() const;
    // The test's prompt: the plain prompt, or the first prompt (the following one is never
    // tested).
    QString testPrompt() const { return aiTrialPrompt(*encoder); }
};

// "Creativaty: " shows the temperature so: the shortest decimal form with at least one
// decimal ("0.7", "0.05", "1.0").
QString temperatureText(double temperature);
// The temperature slider's 21 positions are k / 20.0; a stored value off them shows at the
// nearest one.
int temperaturePosition(double temperature);
double temperatureAt(int position);

} // namespace plenwick
