// The build converts most CSV cells straight from the file's bytes; these tables check that
// it gives exactly what the general conversion (csvCellData over the cell's text) gives.
#include "build_test_support.h"
#include "pipeline/io/csv_processor.h"
#include "pipeline/io/processor_error.h"
#include "pipeline/io/text_interner.h"
#include "support/run_task.h"

#include <bit>
#include <gtest/gtest.h>
#include <ostream>

using namespace plenwick;
using namespace plenwick::test;
using namespace Qt::StringLiterals;

// Printable ASCII as it stands, anything else as \uXXXX: test names stay on one line.
static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"';
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f)
            *os << char(c.unicode());
        else
            *os << "\\u" << QString::number(c.unicode(), 16).rightJustified(4, u'0').toStdString();
    }
    *os << '"';
}

namespace {

// The file of one header and one quoted cell: quoting keeps spaces, commas and line ends in
// the cell, and a quoted cell without doubled quotes is still a plain slice of the file.
std::unique_ptr<CsvProcessorService> loaderOf(const QString &text)
{
    QByteArray bytes = "h\n";
    bytes += '"' + text.toUtf8().replace("\"", "\"\"") + "\"\n";
    auto loader = std::make_unique<CsvProcessorService>(ByteStream::fromBytes(bytes));
    runTask(loader->load());
    loader->preprocess(LoadTableConfig());
    return loader;
}

// Builds the one cell into a column and expects what the general conversion gives: the same
// value (a double to the bit, so NaN and -0 count too), or the build failing with its text.
void expectAsGeneral(const QString &text, ColumnType type, const QString &format)
{
    const auto loader = loaderOf(text);
    const PipelineDetail detail = pipelineOf({ column(u"col"_s, type, format) });
    RuntimeConfig config;
    config.mapColumnConfig.set(u"col"_s, mapping(0));
    const ConvertedCell general = csvCellData(Value(text), *detail.input.columns[0]);
    if (!general.ok()) {
        try {
            loader->build(detail, config);
            ADD_FAILURE() << "the build succeeded";
        } catch (const ProcessorError &error) {
            EXPECT_EQ(error.text(), general.error);
        }
        return;
    }
    const auto rows = loader->build(detail, config);
    ASSERT_EQ(rows.size(), 1u);
    const Value &built = rows[0].values[0];
    ASSERT_EQ(built.kind(), general.value.kind()) << built.defaultText().toStdString();
    if (built.isDouble())
        EXPECT_EQ(std::bit_cast<uint64_t>(built.toDouble()),
            std::bit_cast<uint64_t>(general.value.toDouble()));
    else
        EXPECT_TRUE(built.identical(general.value)) << built.defaultText().toStdString();
}

struct ColumnKind {
    const char *name;
    ColumnType type;
    QString format;
};

void PrintTo(const ColumnKind &kind, std::ostream *out)
{
    *out << kind.name;
}

const QString longDigits = QString(70, u'7');

const QStringList numberTexts = {
    u"12.5"_s,
    u"0"_s,
    u"-0"_s,
    u"-0.0"_s,
    u"+1"_s,
    u"+-1"_s,
    u"00012"_s,
    u".5"_s,
    u"5."_s,
    u"."_s,
    u"-"_s,
    u" 12.5"_s,
    u"12.5 "_s,
    u"\t7\t"_s,
    u"\n3\r"_s,
    u" - 3"_s,
    u"1e3"_s,
    u"1E+3"_s,
    u"-1e-3"_s,
    u"1e"_s,
    u"e5"_s,
    u"1e3.5"_s,
    u"1e309"_s,
    u"-1e309"_s,
    u"1e-400"_s,
    u"4.9e-324"_s,
    u"1.7976931348623157e308"_s,
    u"0.1"_s,
    u"123456789012345678901234567890"_s,
    u"99999999999999999"_s,
    u"9007199254740993"_s,
    u"0.30000000000000004"_s,
    u"1.2.3"_s,
    u"..5"_s,
    u"5.5."_s,
    u"00000000000000000.5"_s,
    u"1,000"_s,
    u"1 000"_s,
    u"1.000,5"_s,
    u"0x1A"_s,
    u"0X1a"_s,
    u"NaN"_s,
    u"-NaN"_s,
    u"nan"_s,
    u"Infinity"_s,
    u"-Infinity"_s,
    u"+Infinity"_s,
    u"inf"_s,
    u""_s,
    u"   "_s,
    u"1.2.3"_s,
    u"12abc"_s,
    u"abc"_s,
    u"\u00a012"_s,
    u"12\u00a0"_s,
    u"\u22125"_s,
    u"\uff11\uff12"_s,
    u"\u0661\u0662"_s,
    u"3\u2009"_s,
    longDigits,
    u"1."_s + longDigits,
    QString(64, u'9'),
    QString(65, u'9'),
};

const QStringList dateTexts = {
    u"11.02.2020 15:41"_s,
    u"01.01.0001 00:00"_s,
    u"31.12.9999 23:59"_s,
    u"31.02.2020 10:00"_s,
    u"29.02.2024 10:00"_s,
    u"29.02.2023 10:00"_s,
    u"11.13.2020 10:00"_s,
    u"11.02.2020 24:00"_s,
    u"11.02.2020 23:60"_s,
    u"00.02.2020 10:00"_s,
    u"1.2.2020 15:41"_s,
    u"11.02.2020 15:41 extra"_s,
    u"11.02.2020 15:41:09"_s,
    u"11.02.2020"_s,
    u" 11.02.2020 15:41"_s,
    u"11-02-2020 15:41"_s,
    u"2020/03/02"_s,
    u"2020/13/02"_s,
    u"0000/01/01"_s,
    u"2024/02/29"_s,
    u"2023/02/29"_s,
    u"2020/3/2"_s,
    u"2020/03/02x"_s,
    u"12020/03/02"_s,
    u"2020-03-02T10:11:12"_s,
    u"2020-03-02T10:11:12Z"_s,
    u"2020-03-02 10:11:12"_s,
    u"2020-02-30T10:11:12"_s,
    u"2020-03-02T10:11"_s,
    u""_s,
    u"abc"_s,
    u"\u0661\u0661.02.2020 15:41"_s,
    u"11.02.2020\u00a015:41"_s,
    u"Mar 2, 2020"_s,
    u"2 Mar 2020"_s,
    u"11.02.2020 15:41"_s + QString(60, u' '),
};

class NumberCells : public testing::TestWithParam<QString> {};

TEST_P(NumberCells, AsTheGeneralConversion)
{
    expectAsGeneral(GetParam(), ColumnType::number, {});
}

INSTANTIATE_TEST_SUITE_P(Csv, NumberCells, testing::ValuesIn(numberTexts));

class DateCells : public testing::TestWithParam<std::tuple<ColumnKind, QString>> {};

TEST_P(DateCells, AsTheGeneralConversion)
{
    const auto &[kind, text] = GetParam();
    expectAsGeneral(text, kind.type, kind.format);
}

INSTANTIATE_TEST_SUITE_P(Csv, DateCells,
    testing::Combine(
        testing::Values(ColumnKind { "DayMonthYearTime", ColumnType::date,
                            u"{::dd}.{::MM}.{::yyyy} {::HH}:{::mm}"_s },
            ColumnKind { "YearMonthDay", ColumnType::date, u"{::yyyy}/{::MM}/{::dd}"_s },
            ColumnKind { "DefaultTemplate", ColumnType::date, u""_s },
            ColumnKind { "ShortFields", ColumnType::date, u"{::d}.{::M}.{::yyyy}"_s },
            ColumnKind { "MonthName", ColumnType::date, u"{::MMM} {::d}, {::yyyy}"_s },
            ColumnKind { "FieldsRunTogether", ColumnType::date, u"{::yyyy}{::MM}{::dd}"_s }),
        testing::ValuesIn(dateTexts)));

// Texts, including doubled quotes (not a plain slice), accents and long texts.
const QStringList textTexts = {
    u"Plains"_s,
    u""_s,
    u" padded "_s,
    u"say \"hi\""_s,
    u"café, naïve"_s,
    u"line\nbreak"_s,
    QString(200, u'x'),
    u"\U0001F600"_s,
};

class TextCells : public testing::TestWithParam<QString> {};

TEST_P(TextCells, AsTheGeneralConversion)
{
    expectAsGeneral(GetParam(), ColumnType::text, {});
}

INSTANTIATE_TEST_SUITE_P(Csv, TextCells, testing::ValuesIn(textTexts));

// Many rows: repeated texts share one box, held one byte a character where they are Latin-1;
// short ASCII texts sit in the cell itself; distinct and long ones keep their own text; and
// the outcome is the file's text in every row whatever the interner decides.
TEST(CsvBuildTexts, RepeatedAndDistinctTextsOverManyRows)
{
    QByteArray bytes = "few,tiny,euro,many,long\n";
    const int rows = int(TextInterner<QString>::firstJudgement) + 500;
    const QString longText(TextInterner<QString>::maxSharedBytes + 1, u'l');
    const auto few = [](int r) { return u"a repeated value "_s + QString::number(r % 3); };
    const auto tiny = [](int r) { return u"v"_s + QString::number(r % 3); };
    const auto euro = [](int r) { return u"\u20ac "_s + QString::number(r % 3); };
    for (int r = 0; r < rows; ++r)
        bytes += (few(r) + u',' + tiny(r) + u',' + euro(r) + u",id"_s + QString::number(r) + u','
            + longText + u'\n')
                     .toUtf8();
    CsvProcessorService loader(ByteStream::fromBytes(bytes));
    runTask(loader.load());
    loader.preprocess(LoadTableConfig());
    const PipelineDetail detail = pipelineOf({ column(u"few"_s, ColumnType::text),
        column(u"tiny"_s, ColumnType::text), column(u"euro"_s, ColumnType::text),
        column(u"many"_s, ColumnType::text), column(u"long"_s, ColumnType::text) });
    RuntimeConfig config;
    for (int i = 0; i < 5; ++i)
        config.mapColumnConfig.set(detail.input.columns[size_t(i)]->id, mapping(i));
    const std::vector<TableRow> built = loader.build(detail, config);
    ASSERT_EQ(built.size(), size_t(rows));
    for (int r = 0; r < rows; ++r) {
        const ValueList &values = built[size_t(r)].values;
        ASSERT_EQ(values[0].text(), few(r));
        ASSERT_EQ(values[1].text(), tiny(r));
        ASSERT_EQ(values[2].text(), euro(r));
        ASSERT_EQ(values[3].text(), u"id"_s + QString::number(r));
        ASSERT_EQ(values[4].text(), longText);
    }
    const ValueList &first = built[0].values;
    const ValueList &fourth = built[3].values;
    EXPECT_TRUE(first[0].sharesTextWith(fourth[0]));
    EXPECT_EQ(first[0].textView().size_bytes(), first[0].textView().size()); // one byte a character
    EXPECT_FALSE(first[1].sharesTextWith(fourth[1])); // in the cells themselves
    EXPECT_EQ(first[1].textView().size_bytes(), first[1].textView().size());
    EXPECT_TRUE(first[2].sharesTextWith(fourth[2]));
    EXPECT_FALSE(first[4].sharesTextWith(built[1].values[4]));
}

QString fresh(QByteArrayView utf8)
{
    return QString::fromUtf8(utf8);
}

class InternerKeys : public testing::TestWithParam<bool> {};

TEST_P(InternerKeys, SharesEqualShortTextsOnly)
{
    TextInterner<QString> interner(GetParam());
    QByteArray café = "café";
    const QString first = interner.get(café, [&] { return fresh(café); });
    QByteArray again = "café";
    const QString second = interner.get(again, [&] { return fresh(again); });
    EXPECT_EQ(first, u"café"_s);
    EXPECT_EQ(first.constData(), second.constData());
    const QByteArray longer(TextInterner<QString>::maxSharedBytes + 1, 'a');
    const auto make = [&] { return fresh(longer); };
    EXPECT_NE(interner.get(longer, make).constData(), interner.get(longer, make).constData());
    EXPECT_TRUE(interner.get(QByteArray(), [] { return QString(); }).isEmpty());
}

TEST_P(InternerKeys, StopsSharingWhenTextsSeldomRepeat)
{
    TextInterner<QString> interner(GetParam());
    std::vector<QByteArray> keys; // kept alive for the borrowing interner
    for (qsizetype i = 0; i <= TextInterner<QString>::firstJudgement; ++i)
        keys.push_back("k" + QByteArray::number(i));
    for (const QByteArray &key : keys)
        EXPECT_EQ(interner.get(key, [&] { return fresh(key); }), QString::fromUtf8(key));
    const QByteArray again = keys.front();
    const auto make = [&] { return fresh(again); };
    EXPECT_NE(interner.get(again, make).constData(), interner.get(again, make).constData());
    EXPECT_EQ(interner.get(again, make), u"k0"_s);
}

TEST(TextInterner, CopiedKeysOutliveTheCallersBytes)
{
    TextInterner<int> interner(true);
    int made = 0;
    // Each key three times in a row, so that the texts repeat enough to stay shared.
    for (int i = 0; i < 5000; ++i) {
        for (int round = 0; round < 3; ++round) {
            const QByteArray key = "key " + QByteArray::number(i); // gone after each call
            EXPECT_EQ(interner.get(key, [&] { return made++; }), i);
        }
    }
    for (int i = 0; i < 5000; i += 7) {
        const QByteArray key = "key " + QByteArray::number(i);
        EXPECT_EQ(interner.get(key, [&] { return made++; }), i);
    }
    EXPECT_EQ(made, 5000);
}

// Texts that never repeat stop being shared at the early judgement; texts that repeat now
// and then (one cell in 32 here) are still shared past it, until the first full judgement.
TEST(TextInterner, JudgesEarlyOnlyTextsThatNeverRepeat)
{
    struct Case {
        int repeatEvery; // 0: never
        bool sharedAfterEarly;
    };
    for (const Case c : { Case { 0, false }, Case { 32, true }, Case { 2, true } }) {
        SCOPED_TRACE(c.repeatEvery);
        TextInterner<int> interner(true);
        int made = 0;
        int next = 0;
        for (qsizetype i = 0; i < TextInterner<int>::earlyJudgement + 10; ++i) {
            const bool repeat = c.repeatEvery != 0 && i % c.repeatEvery == 0 && next > 0;
            const QByteArray key = "t" + QByteArray::number(repeat ? 0 : next++);
            interner.get(key, [&] { return made++; });
        }
        const int before = made;
        interner.get("t0", [&] { return made++; });
        EXPECT_EQ(made == before, c.sharedAfterEarly);
    }
}

// At the full judgements a column stays shared while one cell in shareOneIn repeats: one
// in four repeating is enough for one in eight, not for one in two.
TEST(TextInterner, SharesWhileTheGivenShareOfCellsRepeats)
{
    struct Case {
        qsizetype shareOneIn;
        int repeatEvery;
        bool sharedAfterJudgement;
    };
    for (const Case c : { Case { 8, 4, true }, Case { 2, 4, false }, Case { 2, 1, true } }) {
        SCOPED_TRACE(testing::Message() << c.shareOneIn << " " << c.repeatEvery);
        TextInterner<int> interner(true, c.shareOneIn);
        int made = 0;
        int next = 0;
        for (qsizetype i = 0; i < TextInterner<int>::firstJudgement + 10; ++i) {
            const bool repeat = i % c.repeatEvery == 0 && next > 0;
            const QByteArray key = "t" + QByteArray::number(repeat ? 0 : next++);
            interner.get(key, [&] { return made++; });
        }
        const int before = made;
        interner.get("t0", [&] { return made++; });
        EXPECT_EQ(made == before, c.sharedAfterJudgement);
    }
}

INSTANTIATE_TEST_SUITE_P(CopiedOrBorrowed, InternerKeys, testing::Bool());

} // namespace
