#pragma once

#include <QString>
#include <QStringView>

namespace plenwick {

// Full Unicode case mapping, the same in every locale: a letter may map to several
// ("ß" upper-cases to "SS") and a final sigma lower-cases to "ς".
QString lowerCase(QStringView text);
QString upperCase(QStringView text);

} // namespace plenwick
