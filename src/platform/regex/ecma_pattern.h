#pragma once

#include "platform/regex/regex.h"

#include <QString>
#include <QStringView>

namespace plenwick {

// Rewrites an ECMAScript pattern into the PCRE2 form that matches the same texts under the
// compile options Regex uses. Throws RegexError for syntax that ECMAScript rejects and
// PCRE2 would read differently.
QString ecmaToPcre(QStringView pattern, RegexFlags flags);

} // namespace plenwick
