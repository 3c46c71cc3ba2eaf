#include "pipeline/output/output_names.h"

#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

using namespace plenwick;
using namespace Qt::StringLiterals;

namespace {

struct NameCase {
    const char *name;
    QString input;
    QString expected;
};

class FileNameCases : public testing::TestWithParam<NameCase> {};

TEST_P(FileNameCases, OneSafePathComponent)
{
    EXPECT_EQ(safeFileName(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(OutputNames, FileNameCases,
    testing::Values(NameCase { "plain", u"Report 2024"_s, u"Report 2024"_s },
        NameCase { "separators", u"../etc/passwd"_s, u".._etc_passwd"_s },
        NameCase { "backslash", u"a\\b"_s, u"a_b"_s },
        NameCase { "refused", u"a<b>c:d\"e|f?g*h"_s, u"a_b_c_d_e_f_g_h"_s },
        NameCase { "controls", u"a\nb\tc\x7f"_s, u"a_b_c_"_s },
        NameCase { "empty", u""_s, u"ERROR"_s }, NameCase { "dot", u"."_s, u"ERROR"_s },
        NameCase { "dotDot", u".."_s, u"ERROR"_s },
        NameCase { "threeDotsStay", u"..."_s, u"..."_s },
        NameCase { "errorMarks", u"#ERROR"_s, u"#ERROR"_s },
        NameCase { "nonAscii", u"Zürich 😀"_s, u"Zürich 😀"_s },
        NameCase { "cutAt200", QString(250, u'x'), QString(200, u'x') },
        NameCase { "cutKeepsPairs", QString(199, u'x') + u"😀"_s, QString(199, u'x') }),
    [](const auto &info) { return info.param.name; });

class SheetNameCases : public testing::TestWithParam<NameCase> {};

TEST_P(SheetNameCases, ValidForWorkbooks)
{
    EXPECT_EQ(safeSheetName(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(OutputNames, SheetNameCases,
    testing::Values(NameCase { "plain", u"Sheet1"_s, u"Sheet1"_s },
        NameCase { "refused", u"a[b]c:d*e?f/g\\h"_s, u"a_b_c_d_e_f_g_h"_s },
        NameCase { "apostrophes", u"'quoted'"_s, u"_quoted_"_s },
        NameCase { "innerApostrophe", u"it's"_s, u"it's"_s },
        NameCase { "empty", u""_s, u"ERROR"_s },
        NameCase { "cutAt31", QString(40, u'y'), QString(31, u'y') },
        NameCase { "apostropheAfterCut", QString(30, u'y') + u"'z"_s, QString(30, u'y') + u"_"_s }),
    [](const auto &info) { return info.param.name; });

TEST(OutputNames, CaseOnlyDifferencesGetNumbers)
{
    OutputNames names;
    EXPECT_EQ(names.claim(u"Mix"_s, u"csv"_s), u"Mix.csv"_s);
    EXPECT_EQ(names.claim(u"mix"_s, u"csv"_s), u"mix (2).csv"_s);
    EXPECT_EQ(names.claim(u"MIX"_s, u"csv"_s), u"MIX (3).csv"_s);
    // The same request, the same answer; another extension is another file.
    EXPECT_EQ(names.claim(u"mix"_s, u"csv"_s), u"mix (2).csv"_s);
    EXPECT_EQ(names.claim(u"Mix"_s, u"csv"_s), u"Mix.csv"_s);
    EXPECT_EQ(names.claim(u"mix"_s, u"json"_s), u"mix.json"_s);
    // A number already taken by a name of its own is skipped.
    EXPECT_EQ(names.claim(u"a (2)"_s, u"csv"_s), u"a (2).csv"_s);
    EXPECT_EQ(names.claim(u"a"_s, u"csv"_s), u"a.csv"_s);
    EXPECT_EQ(names.claim(u"A"_s, u"csv"_s), u"A (3).csv"_s);
}

} // namespace

// Apart from the names above: the test files of this folder are compiled together.
namespace fitted_names {

QString repeated(const QString &piece, int times)
{
    QString out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

qsizetype fileBytes(const QString &name)
{
    return QFile::encodeName(name).size();
}

struct FittedCase {
    const char *name;
    QString input; // the name asked for, before safeFileName
    QString extension;
    QString expected; // the name claimed
};

class FittedNameCases : public testing::TestWithParam<FittedCase> {};

TEST_P(FittedNameCases, CutToWhatAFileSystemHoldsBetweenCharacters)
{
    const FittedCase &c = GetParam();
    OutputNames names;
    const QString claimed = names.claim(safeFileName(c.input), c.extension);
    EXPECT_EQ(claimed, c.expected);
    EXPECT_LE(fileBytes(claimed), 248);
}

// A name keeps 248 bytes, its number and extension included, so that a save's temporary
// name beside it (7 bytes more) fits in the 255 bytes of a file system's name.
INSTANTIATE_TEST_SUITE_P(OutputNames, FittedNameCases,
    testing::Values(FittedCase { "asciiKeeps200", QString(250, u'x'), u"csv"_s,
                        QString(200, u'x') + u".csv"_s },
        FittedCase { "cyrillic126", QString(126, u'Ж'), u"csv"_s, QString(122, u'Ж') + u".csv"_s },
        FittedCase {
            "cyrillicXlsx", QString(126, u'Ж'), u"xlsx"_s, QString(121, u'Ж') + u".xlsx"_s },
        FittedCase {
            "precomposedE200", QString(200, u'é'), u"json"_s, QString(121, u'é') + u".json"_s },
        FittedCase {
            "emoji150", repeated(u"😀"_s, 150), u"csv"_s, repeated(u"😀"_s, 61) + u".csv"_s },
        // "e" and a combining acute accent: the cut does not part the accent from its letter.
        FittedCase { "combiningMarks", repeated(u"e\u0301"_s, 100), u"csv"_s,
            repeated(u"e\u0301"_s, 81) + u".csv"_s },
        // A family of three joined by zero-width joiners is one character of 18 bytes.
        FittedCase { "joinedEmoji", repeated(u"👨\u200D👩\u200D👧"_s, 25), u"csv"_s,
            repeated(u"👨\u200D👩\u200D👧"_s, 13) + u".csv"_s },
        // One character longer than a name may be is cut between its code points.
        FittedCase { "oneHugeCharacter", u"e"_s + QString(199, QChar(0x0301)), u"csv"_s,
            u"e"_s + QString(121, QChar(0x0301)) + u".csv"_s }),
    [](const auto &info) { return info.param.name; });

TEST(OutputNames, NamesThatMeetAfterTheCutGetNumbers)
{
    OutputNames names;
    const QString stem = QString(130, u'Ж');
    EXPECT_EQ(names.claim(stem + u'a', u"csv"_s), QString(122, u'Ж') + u".csv"_s);
    // The number takes room of its own: the name is cut further to keep it.
    EXPECT_EQ(names.claim(stem + u'b', u"csv"_s), QString(120, u'Ж') + u" (2).csv"_s);
    EXPECT_EQ(names.claim(stem.toLower() + u'c', u"csv"_s), QString(120, u'ж') + u" (3).csv"_s);
    EXPECT_EQ(names.claim(stem + u'a', u"csv"_s), QString(122, u'Ж') + u".csv"_s);
    EXPECT_EQ(names.claim(stem + u'b', u"csv"_s), QString(120, u'Ж') + u" (2).csv"_s);
}

TEST(OutputNames, ManyNamesThatMeetAllGetNumbersOfTheirOwn)
{
    // Names that differ only after the cut, as a name formula over a long column gives them.
    OutputNames names;
    const QString stem = QString(130, u'Ж');
    constexpr int count = 20'000;
    QSet<QString> claimed;
    for (int i = 0; i < count; ++i) {
        const QString name = names.claim(stem + QString::number(i), u"csv"_s);
        EXPECT_LE(fileBytes(name), 248);
        claimed.insert(name.toCaseFolded());
    }
    EXPECT_EQ(claimed.size(), count);
    EXPECT_EQ(names.claim(stem + QString::number(count - 1), u"csv"_s),
        QString(118, u'Ж') + u" (20000).csv"_s);
    // Another request that meets them takes the next number.
    EXPECT_EQ(names.claim(stem.toLower(), u"csv"_s), QString(118, u'ж') + u" (20001).csv"_s);
}

} // namespace fitted_names
