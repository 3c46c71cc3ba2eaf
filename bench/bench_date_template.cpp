// Date templates on the cached path: one template and locale over many date-times, as a
// date column renders row after row.
#include "format/date_template.h"
#include "format/serial_date.h"
#include "platform/local_zone.h"

#include <benchmark/benchmark.h>
#include <vector>

using namespace plenwick;
using namespace Qt::StringLiterals;

namespace {
constexpr int rows = 1'000'000;

std::vector<DateTime> dateTimes()
{
    std::vector<DateTime> values;
    values.reserve(rows);
    const DateTime start = *DateTime::fromFields(1990, 7, 23, 13, 22, 59);
    for (int i = 0; i < rows; ++i)
        values.push_back(*start.addMicroseconds(int64_t(i) * 86'399'123'457));
    return values;
}

// Moments over thirty recent years, as a table's dates mostly are.
std::vector<DateTime> recentDateTimes()
{
    std::vector<DateTime> values;
    values.reserve(rows);
    const DateTime start = *DateTime::fromFields(1995, 1, 1, 0, 7, 13);
    for (int i = 0; i < rows; ++i)
        values.push_back(*start.addMicroseconds(int64_t(i) * 946'123'457));
    return values;
}

void formatMillionDateTimes(
    benchmark::State &state, const QString &dateTemplate, const QString &locale)
{
    const std::vector<DateTime> values = dateTimes();
    for (auto _ : state) {
        qsizetype length = 0;
        for (const DateTime &value : values)
            length += formatDTX(dateTemplate, value, locale).size();
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

// Reads the texts of the moments, written with the template, over and over.
void parseTextsOf(
    benchmark::State &state, const QString &dateTemplate, const std::vector<DateTime> &values)
{
    std::vector<QString> texts;
    texts.reserve(values.size());
    for (const DateTime &value : values)
        texts.push_back(formatDTX(dateTemplate, value));
    for (auto _ : state) {
        int parsed = 0;
        for (const QString &text : texts)
            parsed += tryParseDT(dateTemplate, text).has_value();
        benchmark::DoNotOptimize(parsed);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(values.size()));
}

void parseMillionTexts(benchmark::State &state)
{
    parseTextsOf(state, defaultDateTemplate(), dateTimes());
}

// Column cells read with a fixed numeric template, in a zone with summer time as most
// users' is (the machine's own zone may have none).
void parseMillionTextsIn(benchmark::State &state, const QString &dateTemplate)
{
    LocalZone::setCurrent(u"Europe/Berlin"_s);
    parseTextsOf(state, dateTemplate, recentDateTimes());
    LocalZone::reset();
}

// The local wall clock of many moments, as every rendered or compared date field needs.
void wallClockOfMillionMoments(benchmark::State &state)
{
    LocalZone::setCurrent(u"Europe/Berlin"_s);
    const std::vector<DateTime> values = recentDateTimes();
    for (auto _ : state) {
        int64_t sum = 0;
        for (const DateTime &value : values)
            sum += value.wallMicroseconds();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * rows);
    LocalZone::reset();
}

void serialMillionNumbers(benchmark::State &state)
{
    for (auto _ : state) {
        int64_t sum = 0;
        for (int i = 0; i < rows; ++i)
            sum += timeFromExcelTime(30000.0 + i * 0.0137).microsecondsSinceEpoch();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
} // namespace

BENCHMARK_CAPTURE(formatMillionDateTimes, iso, defaultDateTemplate(), u"en-US"_s)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(
    formatMillionDateTimes, names_de, u"{::EEEE}, {::d}. {::MMMM} {::yyyy}"_s, u"de-DE"_s)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(formatMillionDateTimes, micros, u"{::HH}:{::mm}:{::ss}.{::SSSSSS}"_s, u"en-US"_s)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(parseMillionTexts)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(parseMillionTextsIn, dmy_berlin, u"{::dd}/{::MM}/{::yyyy}"_s)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(parseMillionTextsIn, dmy_hm_berlin, u"{::dd}.{::MM}.{::yyyy} {::HH}:{::mm}"_s)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(parseMillionTextsIn, short_dmy_berlin, u"{::d}/{::M}/{::yyyy}"_s)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(wallClockOfMillionMoments)->Unit(benchmark::kMillisecond);
BENCHMARK(serialMillionNumbers)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
