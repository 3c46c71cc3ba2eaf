#pragma once

#include <QStringView>

namespace plenwick {

// The HTML standard's "valid e-mail address": a local part of one or more of the letters,
// digits and ".!#$%&'*+/=?^_`{|}~-", then "@", then one or more labels joined by ".", each
// 1 to 63 letters, digits or "-" that neither starts nor ends with "-". ASCII only; no
// quoted local parts, comments or address literals.
bool isValidEmailAddress(QStringView text);

} // namespace plenwick
