#pragma once

#include "pipeline/model/enums.h"

namespace plenwick {

// What the screens show for one stage kind: its label (also a new stage's name), the line
// under it in the kind picker, and the pictures of a table before and after the stage.
struct StageKindTexts {
    StageType type;
    const char16_t *label;
    const char16_t *description;
    const char16_t *picture;
    const char16_t *resultPicture;
};

// The texts of `type`, from the screens' row of each kind (stage_kind_texts.cpp).
const StageKindTexts &stageKindTexts(StageType type);

} // namespace plenwick
