#pragma once

#include "pipeline/model/imagen_config.h"
#include "pipeline/services/imagen_records.h"
#include "ui/models/ai_trial_prompt.h"
#include "ui/models/column_aware_encoder.h"
#include "ui/models/test_values.h"

#include <QString>
#include <QUrl>
#include <vector>

namespace plenwick {

// The image page's working state. The prompt and the negative prompt have chips of their
// own but one map of test values, so a column's test value is the same in both. A negative
// prompt whose field was never shown is saved, and tested, as it was stored.
class ImagenInputState {
public:
    explicit ImagenInputState(ImagenConfig config);

    ImagenConfig config;
    TestValuesPtr testValues = std::make_shared<TestValues>();
    ColumnAwareEncoderPtr encoder;
    ColumnAwareEncoderPtr negativeEncoder; // null while there is no negative prompt
    bool loading = false;
    TrialResult trialResult; // message: the last test picture's address
    bool copied = false; // the address was copied since the last test started

    // On: an empty negative prompt; off: none.
    void setNegative(bool on);
    // The config Save hands on.
    ImagenConfig saved() const;
    // The test request: both prompts filled with the test values, size, seed and Pro as set.
    Imagen testRequest() const;
};

// The sizes the size sheet offers.
const std::vector<ImageSize> &offeredImageSizes();
// "1024 x 1024".
QString imageSizeText(ImageSize size);
// The tokens one picture costs.
int64_t imageTokenCost(bool pro);

// Whether an address is a picture of the image host: the same scheme, host and port as the
// base address and a path under its path. A text that merely starts with the base (another
// host whose name begins with it, a user part) is none.
bool isImageHostPicture(const QString &address, const QString &baseAddress);

// The demo pictures of the Pro help: n from 1 to 5, the standard or the Pro result.
QUrl demoPictureAddress(const QString &baseAddress, int n, bool pro);
// The five demo prompts, in order.
const QStringList &demoPrompts();

} // namespace plenwick
