#include "pipeline/io/text_interner.h"

#include <QString>
#include <gtest/gtest.h>
#include <vector>

using namespace plenwick;

namespace {

using Interner = TextInterner<QString>;

// A column of `lookups` cells where every `period`-th cell repeats the one before it and the
// others are new texts (a hit rate of one in `period`), then the first text once more.
struct SharingCase {
    const char *name;
    qsizetype period; // 0: no cell repeats
    qsizetype lookups;
    bool stillShares; // whether a repeat after them shares the first cell's string
};

class InternerJudgement : public testing::TestWithParam<SharingCase> {};

TEST_P(InternerJudgement, SharesWhileTextsRepeatEnough)
{
    const SharingCase &c = GetParam();
    Interner interner(true);
    const auto make
        = [](QByteArrayView utf8) { return [utf8] { return QString::fromUtf8(utf8); }; };
    QByteArray previous = "first";
    const QString first = interner.get(previous, make(previous));
    for (qsizetype i = 1; i < c.lookups; ++i) {
        const QByteArray key
            = c.period > 0 && i % c.period == 0 ? previous : "t" + QByteArray::number(i);
        ASSERT_EQ(interner.get(key, make(key)), QString::fromUtf8(key));
        previous = key;
    }
    const QByteArray again = "first";
    const QString later = interner.get(again, make(again));
    EXPECT_EQ(later, u"first");
    EXPECT_EQ(later.constData() == first.constData(), c.stillShares);
}

const SharingCase sharingCases[] = {
    { "UniqueTextsStopAtTheEarlyLook", 0, Interner::earlyJudgement, false },
    { "UniqueTextsShareUntilTheEarlyLook", 0, Interner::earlyJudgement - 2, true },
    { "OneInFortyPassesTheEarlyLook", 40, Interner::earlyJudgement, true },
    { "OneInFortyStopsAtTheFirstJudgement", 40, Interner::firstJudgement, false },
    { "OneInHundredStopsAtTheEarlyLook", 100, Interner::earlyJudgement, false },
    { "OneInFourKeepsSharing", 4, Interner::firstJudgement * 2, true },
};

INSTANTIATE_TEST_SUITE_P(Cases, InternerJudgement, testing::ValuesIn(sharingCases),
    [](const testing::TestParamInfo<SharingCase> &info) { return info.param.name; });

} // namespace
