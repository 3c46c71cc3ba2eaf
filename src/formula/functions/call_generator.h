#pragma once

#include "formula/functions/function.h"
#include "platform/random_generator.h"

namespace plenwick {

// The pseudo-random generator a call keeps in its state under key, as the generator's
// state word. The first evaluation makes it from a fresh seed and stores it at once, so it
// stays even when the call then fails; keepGenerator() stores what was drawn since.
RandomGenerator callGenerator(CallState &callState, const QString &key);
void keepGenerator(CallState &callState, const QString &key, const RandomGenerator &generator);

} // namespace plenwick
