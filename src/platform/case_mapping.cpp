#include "platform/case_mapping.h"

#include <limits>
#include <stdexcept>
#include <unicode/ustring.h>

namespace plenwick {

namespace {

    using IcuMapping
        = int32_t (*)(UChar*, int32_t, const UChar*, int32_t, const char*, UErrorCode*);

    bool isAscii(QStringView text)
    {
        for (const QChar c : text)
            if (c.unicode() >= 0x80)
                return false;
        return true;
    }

    QString mapped(QStringView text, IcuMapping mapping)
    {
        if (text.size() > std::numeric_limits<int32_t>::max() / 3)
            throw std::length_error("text too long for case mapping");
        const auto* source = reinterpret_cast<const UChar*>(text.utf16());
        const auto length = int32_t(text.size());
        // Most texts keep their length; the first call reports the size when they grow.
        QString result(text.size(), Qt::Uninitialized);
        UErrorCode status = U_ZERO_ERROR;
        int32_t needed
            = mapping(reinterpret_cast<UChar*>(result.data()), length, source, length, "", &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            result.resize(needed);
            status = U_ZERO_ERROR;
            needed = mapping(
                reinterpret_cast<UChar*>(result.data()), needed, source, length, "", &status);
        }
        if (U_FAILURE(status))
            throw std::runtime_error(u_errorName(status));
        result.resize(needed);
        return result;
    }

    bool isLatin1(QStringView text)
    {
        for (const QChar c : text)
            if (c.unicode() >= 0x100)
                return false;
        return true;
    }

} // namespace

QString lowerCase(QStringView text)
{
    // Below U+0100 lower-casing is one letter for one, with no context and no special
    // cases: A-Z and U+00C0-U+00DE (but U+00D7, the multiplication sign) move up by 0x20.
    if (isLatin1(text)) {
        QString result = text.toString();
        for (QChar& c : result) {
            const char16_t u = c.unicode();
            if ((u >= u'A' && u <= u'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7))
                c = QChar(u + 32);
        }
        return result;
    }
    return mapped(text, u_strToLower);
}

QString upperCase(QStringView text)
{
    if (isAscii(text)) {
        QString result = text.toString();
        for (QChar& c : result)
            if (c >= u'a' && c <= u'z')
                c = QChar(c.unicode() - 32);
        return result;
    }
    return mapped(text, u_strToUpper);
}

} // namespace plenwick
