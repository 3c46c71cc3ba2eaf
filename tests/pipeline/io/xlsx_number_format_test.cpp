/*
 * Checks how number format codes are sorted into dates, times, both or neither, and which codes
 * the built-in ids stand for. A table of hand-picked codes tests the sorting alone, and a few ids
 * test the lookup alone. The last test chains the two, feeding each looked-up code to the sorting.
 * No state is shared, so the tests can run in any order.
 */
#include "pipeline/io/xlsx/xlsx_number_format.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace plenwick {
namespace {

struct DateKindCase {
    QString code;
    XlsxDateKind kind;
};

class DateKindCases : public testing::TestWithParam<DateKindCase> {};

TEST_P(DateKindCases, FromLettersOutsideLiterals)
{
    // The code is added to the message because the default test name has only an index.
    EXPECT_EQ(dateKindOfFormatCode(GetParam().code), GetParam().kind)
        << GetParam().code.toStdString();
}

// The letter m is the hard one: a month in "mmm-yy", minutes in "mm:ss" and "[mm]", and neither in
// "AM/PM". Brackets count for "[h]" but not for "[Red]", despite its d.
INSTANTIATE_TEST_SUITE_P(XlsxNumberFormat, DateKindCases,
    testing::Values(DateKindCase { u"General"_s, XlsxDateKind::None },
        DateKindCase { u"0.00"_s, XlsxDateKind::None },
        DateKindCase { u"#,##0.00"_s, XlsxDateKind::None },
        DateKindCase { u"0.00E+00"_s, XlsxDateKind::None },
        DateKindCase { u"@"_s, XlsxDateKind::None },
        DateKindCase { u"yyyy-mm-dd"_s, XlsxDateKind::Date },
        DateKindCase { u"YYYY-MM-DD"_s, XlsxDateKind::Date },
        DateKindCase { u"d-mmm"_s, XlsxDateKind::Date },
        DateKindCase { u"mmm-yy"_s, XlsxDateKind::Date },
        DateKindCase { u"h:mm"_s, XlsxDateKind::Time },
        DateKindCase { u"mm:ss"_s, XlsxDateKind::Time },
        DateKindCase { u"mmss.0"_s, XlsxDateKind::Time },
        DateKindCase { u"[h]:mm:ss"_s, XlsxDateKind::Time },
        DateKindCase { u"[mm]"_s, XlsxDateKind::Time },
        DateKindCase { u"h AM/PM"_s, XlsxDateKind::Time },
        DateKindCase { u"m/d/yy h:mm"_s, XlsxDateKind::DateTime },
        DateKindCase { u"yyyy-mm-dd hh:mm:ss"_s, XlsxDateKind::DateTime },
        // Letters inside quotes, after escapes and in brackets are not parts.
        DateKindCase { u"0 \"days\""_s, XlsxDateKind::None },
        DateKindCase { u"0\\d"_s, XlsxDateKind::None },
        DateKindCase { u"[Red]0.00"_s, XlsxDateKind::None },
        DateKindCase { u"[$-409]0"_s, XlsxDateKind::None },
        DateKindCase { u"_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)"_s, XlsxDateKind::None },
        DateKindCase { u"[$-804]yyyy\"年\"m\"月\"d\"日\""_s, XlsxDateKind::Date },
        DateKindCase { u"yyyy-mm-dd;@"_s, XlsxDateKind::Date }));

TEST(XlsxNumberFormat, BuiltInTable)
{
    EXPECT_EQ(builtInNumberFormatCode(0), u"General"_s);
    EXPECT_EQ(builtInNumberFormatCode(4), u"#,##0.00"_s);
    EXPECT_EQ(builtInNumberFormatCode(13),
        u"# ?"
        "?/?"
        "?"_s);
    EXPECT_EQ(builtInNumberFormatCode(14), u"m/d/yyyy"_s);
    EXPECT_EQ(builtInNumberFormatCode(22), u"m/d/yyyy h:mm"_s);
    EXPECT_EQ(builtInNumberFormatCode(49), u"@"_s);
    // Ids from 164 on belong to a workbook's own formats, so the table must have no answer; a
    // negative id must give none either.
    EXPECT_EQ(builtInNumberFormatCode(164), std::nullopt);
    EXPECT_EQ(builtInNumberFormatCode(-1), std::nullopt);
}

TEST(XlsxNumberFormat, BuiltInDateIdsAreDatesAndOthersAreNot)
{
    for (int id = 0; id < 164; ++id) {
        // Both ends of each range count, 31 ids in all.
        const bool dateId = (id >= 14 && id <= 22) || (id >= 27 && id <= 36)
            || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
        // An id without a code is read as General, which is no date. A date id missing from the
        // table would therefore fail here.
        const XlsxDateKind kind
            = dateKindOfFormatCode(builtInNumberFormatCode(id).value_or(u"General"_s));
        EXPECT_EQ(kind != XlsxDateKind::None, dateId) << id;
    }
    // The loop only tells dates from the rest; these four check which kind. Dereferencing relies
    // on the table having these ids.
    EXPECT_EQ(dateKindOfFormatCode(*builtInNumberFormatCode(14)), XlsxDateKind::Date);
    EXPECT_EQ(dateKindOfFormatCode(*builtInNumberFormatCode(18)), XlsxDateKind::Time);
    EXPECT_EQ(dateKindOfFormatCode(*builtInNumberFormatCode(22)), XlsxDateKind::DateTime);
    EXPECT_EQ(dateKindOfFormatCode(*builtInNumberFormatCode(46)), XlsxDateKind::Time);
}

} // namespace
} // namespace plenwick
