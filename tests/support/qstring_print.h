#pragma once

#include <QString>
#include <ostream>

// Readable failure messages for texts: beside QString, in the global namespace, so that
// GoogleTest's printer finds it by argument-dependent lookup.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
