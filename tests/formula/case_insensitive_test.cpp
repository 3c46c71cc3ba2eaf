// The tests that a filter ignoring case writes as FIND, STARTSWITH, ENDSWITH and EQ over
// LOWER(...) read texts below U+0100 without lowering them; every text, in every form a
// cell takes, gives what lowering both texts gives (the same formula with LOWER's results
// passed through IF, which the tests cannot see through).
#include "evaluation_outcome.h"
#include "formula_fixture.h"

using namespace plenwick;
using namespace plenwick::testing_support;
using namespace Qt::StringLiterals;

namespace {

struct TextPair {
    const char *label;
    Value text;
    Value needle;
};

void PrintTo(const TextPair &c, std::ostream *out)
{
    *out << c.label;
}

// The templates, with @t for the text's argument and @n for the needle's.
const QString tests[] = { u"FIND(@n, @t)"_s, u"STARTSWITH(@n, @t)"_s, u"ENDSWITH(@n, @t)"_s,
    u"EQ(@t, @n)"_s, u"NOT(EQ(FIND(@n, @t), 0))"_s };

QString filled(const QString &pattern, const QString &text, const QString &needle)
{
    QString out = pattern;
    return out.replace(u"@t"_s, text).replace(u"@n"_s, needle);
}

class CaseInsensitiveCases : public FormulaCases<TextPair> {};

TEST_P(CaseInsensitiveCases, InPlaceGivesWhatLoweredCopiesGive)
{
    const TextPair &c = GetParam();
    // Each text as loaded (compact where it can be) and as a formula makes it.
    const auto forms = [](const Value &value) {
        std::vector<Value> out { value };
        if (value.isText())
            out.push_back(Value::compactText(value.text()));
        return out;
    };
    for (const Value &text : forms(c.text)) {
        for (const Value &needle : forms(c.needle)) {
            setColumns({ { u"text"_s, text }, { u"needle"_s, needle } });
            for (const QString &pattern : tests) {
                const QString inPlace = filled(
                    pattern, uR"(LOWER(COLUMN("text")))"_s, uR"(LOWER(COLUMN("needle")))"_s);
                const QString copied = filled(pattern, uR"(IF(TRUE, LOWER(COLUMN("text")), 0))"_s,
                    uR"(IF(TRUE, LOWER(COLUMN("needle")), 0))"_s);
                EXPECT_EQ(evaluationOutcome(*parse(inPlace), context()),
                    evaluationOutcome(*parse(copied), context()))
                    << pattern.toStdString();
            }
        }
    }
}

TextPair pair(const char *label, const QString &text, const QString &needle)
{
    return { label, Value(text), Value(needle) };
}

INSTANTIATE_TEST_SUITE_P(Texts, CaseInsensitiveCases,
    testing::Values(pair("Ascii", u"Gift card"_s, u"GIFT"_s),
        pair("AsciiInTheMiddle", u"a nice GiFt box"_s, u"gift"_s),
        pair("AsciiAbsent", u"Present"_s, u"gift"_s),
        pair("PartialMatchFirst", u"abcabcabd"_s, u"ABD"_s),
        pair("EqualIgnoringCase", u"Gift"_s, u"gIFT"_s), pair("EmptyText", u""_s, u"a"_s),
        pair("EmptyNeedle", u"abc"_s, u""_s), pair("BothEmpty", u""_s, u""_s),
        pair("NeedleLonger", u"ab"_s, u"abc"_s),
        pair("Latin1Letters", u"ÀÉÎÕÜ and Æther"_s, u"éîõ"_s),
        pair("Latin1NonLetters", u"×÷ÿµ ª º"_s, u"×÷ŸΜ"_s),
        pair("Latin1SignsOnly", u"×÷ÿµ"_s, u"×÷ÿµ"_s), pair("SharpS", u"Straße"_s, u"STRASSE"_s),
        pair("CapitalSharpS", u"STRAẞE"_s, u"ß"_s),
        pair("DottedCapitalI", u"İstanbul"_s, u"istanbul"_s),
        pair("DottedCapitalIShiftsPositions", u"İİ gift"_s, u"GIFT"_s),
        pair("DotlessI", u"ISTANBUL"_s, u"ıstanbul"_s), pair("FinalSigma", u"ΟΔΟΣ"_s, u"ος"_s),
        pair("CombiningAcute", u"Cafe\u0301"_s, u"É"_s),
        pair("CombiningAcuteEquals", u"E\u0301"_s, u"e\u0301"_s),
        pair("TitlecaseDigraph", u"ǅemal"_s, u"ǆ"_s), pair("KelvinSign", u"\u212Aelvin"_s, u"k"_s),
        pair("Ligature", u"ﬁne"_s, u"FI"_s), pair("Astral", u"\U0001F600 gift"_s, u"GIFT"_s),
        pair("LongNeedle", QString(100, u'a') + u"B"_s, QString(99, u'A') + u"b"_s),
        TextPair { "NoneText", Value(), Value(u"a"_s) },
        TextPair { "NoneNeedle", Value(u"a"_s), Value() },
        TextPair { "NumberText", Value(int64_t(120)), Value(u"2"_s) },
        TextPair { "DoubleNeedle", Value(u"1.5 kg"_s), Value(1.5) }),
    [](const testing::TestParamInfo<TextPair> &info) { return caseName(info.param.label); });

} // namespace
