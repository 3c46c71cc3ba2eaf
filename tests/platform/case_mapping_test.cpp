#include "platform/case_mapping.h"

#include <gtest/gtest.h>
#include <unicode/ustring.h>

using namespace plenwick;
using namespace Qt::StringLiterals;

namespace {

// What ICU makes of the text in the root locale: the general path every shortcut must match.
QString icuLower(const QString &text)
{
    std::u16string out(size_t(text.size()) * 3 + 1, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = u_strToLower(out.data(), int32_t(out.size()),
        reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()), "", &status);
    EXPECT_FALSE(U_FAILURE(status));
    return QString::fromUtf16(out.data(), length);
}

TEST(LowerCase, EveryCharacterBelow0x100MapsAsIcuMapsIt)
{
    for (char16_t u = 0; u < 0x100; ++u) {
        const QString text(QChar { u });
        EXPECT_EQ(lowerCase(text), icuLower(text)) << "U+" << std::hex << int(u);
    }
}

TEST(LowerCase, TextsOnEitherSideOfTheShortcut)
{
    const QString cases[] = {
        u""_s,
        u"Express DELIVERY, Façade ÀÉÎÕÜ ÿ ß µ ×÷"_s,
        u"İSTANBUL Ωμέγα ΣΟΦΟΣ"_s, // beyond U+00FF: ICU, with a final sigma
        u"naïve Æsop \u0100dam"_s,
    };
    for (const QString &text : cases)
        EXPECT_EQ(lowerCase(text), icuLower(text)) << text.toStdString();
}

} // namespace
