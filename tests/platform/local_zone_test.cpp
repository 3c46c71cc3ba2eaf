#include "platform/civil_date.h"
#include "platform/local_zone.h"

#include <gtest/gtest.h>
#include <ostream>
#include <random>
#include <string_view>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

using namespace plenwick;

namespace {

constexpr int64_t msPerMinute = 60'000;
constexpr int64_t msPerDay = 86'400'000;

// Zones whose changes of offset come in every shape: summer time forward and back, half an
// hour of it, negative summer time, a summer time paused for a month, a skipped day, a
// quarter-hour zone, two hours of it, none at all.
struct ZoneCase {
    const char *zone;
    int firstYear;
    int lastYear;
};

void PrintTo(const ZoneCase &c, std::ostream *out)
{
    *out << c.zone;
}

class LocalZoneDays : public testing::TestWithParam<ZoneCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LocalZone::setCurrent(QString::fromLatin1(GetParam().zone)));
    }
    void TearDown() override { LocalZone::reset(); }

    static const LocalZone &zone() { return LocalZone::current(); }
    static int64_t dayOf(int year) { return daysFromCivil(year, 1, 1); }

    // Both conversions of one instant, read as local time and as UTC, against the engine.
    static void expectAgreementAt(int64_t ms)
    {
        ASSERT_EQ(zone().utcMsFromLocalMs(ms), zone().utcMsFromLocalMsWithEngine(ms))
            << GetParam().zone << " local " << ms;
        ASSERT_EQ(zone().offsetMsAtUtc(ms), zone().offsetMsAtUtcWithEngine(ms))
            << GetParam().zone << " utc " << ms;
    }
};

TEST_P(LocalZoneDays, AgreeWithTheEngineThroughoutEveryDay)
{
    const int64_t inDay[] = { 0, 999, 3'599'999, 2 * 3'600'000 - 1, 2 * 3'600'000, 9'000'000,
        3 * 3'600'000, 12 * 3'600'000, msPerDay - 1 };
    std::mt19937_64 random(7);
    for (int64_t day = dayOf(GetParam().firstYear); day < dayOf(GetParam().lastYear + 1); ++day) {
        for (const int64_t ms : inDay)
            expectAgreementAt(day * msPerDay + ms);
        expectAgreementAt(day * msPerDay + int64_t(random() % uint64_t(msPerDay)));
    }
}

// Every minute of a day with a change and its last millisecond, and every seventh minute
// for two days either side of it.
TEST_P(LocalZoneDays, AgreeWithTheEngineAroundEveryChange)
{
    int changes = 0;
    for (int64_t day = dayOf(GetParam().firstYear); day < dayOf(GetParam().lastYear + 1); ++day) {
        const int64_t start = day * msPerDay;
        if (zone().offsetMsAtUtcWithEngine(start)
            == zone().offsetMsAtUtcWithEngine(start + msPerDay))
            continue;
        ++changes;
        for (int64_t ms = start - 2 * msPerDay; ms < start + 3 * msPerDay; ms += 7 * msPerMinute)
            expectAgreementAt(ms);
        for (int64_t ms = start; ms < start + msPerDay; ms += msPerMinute) {
            expectAgreementAt(ms);
            expectAgreementAt(ms + msPerMinute - 1);
        }
    }
    if (std::string_view(GetParam().zone) != "UTC") {
        EXPECT_GT(changes, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Platform, LocalZoneDays,
    testing::Values(ZoneCase { "Europe/Berlin", 1890, 2060 },
        ZoneCase { "America/New_York", 1960, 2045 }, ZoneCase { "Australia/Lord_Howe", 1975, 2040 },
        ZoneCase { "Europe/Dublin", 1960, 2040 }, ZoneCase { "Africa/Casablanca", 2008, 2045 },
        ZoneCase { "Pacific/Apia", 2005, 2025 }, ZoneCase { "America/Sao_Paulo", 1980, 2025 },
        ZoneCase { "Asia/Kathmandu", 1900, 2000 }, ZoneCase { "America/St_Johns", 1980, 2030 },
        ZoneCase { "Antarctica/Troll", 2000, 2030 }, ZoneCase { "UTC", 1990, 2000 }),
    [](const auto &info) {
        QString name = QString::fromLatin1(info.param.zone);
        name.replace(u'/', u'_');
        return name.toStdString();
    });

// The far years a date-time reaches, where the engine's rules run on without a table.
TEST(LocalZone, AgreesWithTheEngineInFarYears)
{
    ASSERT_TRUE(LocalZone::setCurrent(u"Europe/Berlin"_s));
    const LocalZone &zone = LocalZone::current();
    const int64_t reach = 100'000'000 * msPerDay;
    std::vector<int64_t> instants = { -reach, -reach + 1, daysFromCivil(1, 1, 1) * msPerDay - 1,
        daysFromCivil(9999, 3, 28) * msPerDay + 7'200'000, daysFromCivil(9999, 7, 1) * msPerDay,
        reach - 1, reach };
    // Either side of the years the zone's changes are taken for.
    for (const int year : { 1800, 2400 })
        for (int64_t hour = -30; hour <= 30; ++hour)
            instants.push_back(daysFromCivil(year, 1, 1) * msPerDay + hour * 3'600'000 - 1);
    for (const int64_t ms : instants) {
        EXPECT_EQ(zone.utcMsFromLocalMs(ms), zone.utcMsFromLocalMsWithEngine(ms)) << ms;
        EXPECT_EQ(zone.offsetMsAtUtc(ms), zone.offsetMsAtUtcWithEngine(ms)) << ms;
    }
    // A spring gap's time counts with the offset before it; an autumn time's first
    // occurrence is taken.
    const int64_t spring = daysFromCivil(2024, 3, 31) * msPerDay + 9'000'000; // 02:30
    EXPECT_EQ(zone.utcMsFromLocalMs(spring), spring - 3'600'000);
    const int64_t autumn = daysFromCivil(2024, 10, 27) * msPerDay + 9'000'000;
    EXPECT_EQ(zone.utcMsFromLocalMs(autumn), autumn - 7'200'000);
    LocalZone::reset();
}

// Workers share the zone's remembered days: any number of them reads the engine's answers.
TEST(LocalZone, SharedByWorkersGivesTheEngineAnswers)
{
    ASSERT_TRUE(LocalZone::setCurrent(u"Europe/Berlin"_s));
    const LocalZone &zone = LocalZone::current();
    std::vector<int64_t> instants;
    std::mt19937_64 random(11);
    const int64_t from = daysFromCivil(1950, 1, 1) * msPerDay;
    const uint64_t span = uint64_t(daysFromCivil(2050, 1, 1) * msPerDay - from);
    for (int i = 0; i < 200'000; ++i)
        instants.push_back(from + int64_t(random() % span));
    std::vector<int64_t> expected;
    for (const int64_t ms : instants)
        expected.push_back(zone.utcMsFromLocalMsWithEngine(ms) ^ zone.offsetMsAtUtcWithEngine(ms));
    for (const int threads : { 1, 3, 8 }) {
        ASSERT_TRUE(LocalZone::setCurrent(u"Europe/Berlin"_s));
        const LocalZone &fresh = LocalZone::current();
        std::vector<int> mismatches(size_t(threads), 0);
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&, t] {
                for (size_t i = size_t(t); i < instants.size(); i += size_t(threads / 2 + 1))
                    mismatches[size_t(t)]
                        += (fresh.utcMsFromLocalMs(instants[i]) ^ fresh.offsetMsAtUtc(instants[i]))
                        != expected[i];
            });
        for (std::thread &worker : workers)
            worker.join();
        for (const int count : mismatches)
            EXPECT_EQ(count, 0) << threads << " threads";
    }
    LocalZone::reset();
}

} // namespace
