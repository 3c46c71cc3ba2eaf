#pragma once

#include "ui/models/column_aware_encoder.h"

#include <QString>

namespace plenwick {

// The last test of an AI page: the answer (the picture's address on the image page) and the
// tokens it used. It lives as long as the page, across tab switches, and is never saved.
struct TrialResult {
    QString message;
    int64_t tokens = 0;
};

// The prompt a test sends for an encoder: its text in stored form filled as a run fills a
// row, every chip by its test value (Cast.toStr, "UNKNOWN" when it has none). A placeholder
// character without a chip gives "", a field never shown is filled from its stored text.
// Throws ColumnAwareTextError for a field a run could not fill either.
QString aiTrialPrompt(const ColumnAwareEncoder &encoder);

} // namespace plenwick
