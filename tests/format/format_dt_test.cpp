#include "format/date_template.h"
#include "format/format_dt.h"
#include "platform/local_zone.h"

#include <gtest/gtest.h>

using namespace plenwick;
using namespace Qt::StringLiterals;

namespace {

struct Preset {
    QString dateTemplate;
    QString sample; // in en-US
};

// The date format picker's rows and what each shows for the sample date in en-US.
const Preset presets[] = {
    { u"{::yyyy}-{::MM}-{::dd}T{::HH}:{::mm}:{::ss}"_s, u"1990-07-23T13:22:59"_s },
    { u"{::MMMM} {::dd} {::yyyy}"_s, u"July 23 1990"_s },
    { u"{::yyyy}-{::MM}-{::dd} {::HH}:{::mm}:{::ss}"_s, u"1990-07-23 13:22:59"_s },
    { u"{::MM}-{::dd}-{::yyyy} {::HH}:{::mm}:{::ss}"_s, u"07-23-1990 13:22:59"_s },
    { u"{::dd}-{::MM}-{::yyyy} {::HH}:{::mm}:{::ss}"_s, u"23-07-1990 13:22:59"_s },
    { u"{::yyyy}-{::MM}-{::dd}"_s, u"1990-07-23"_s },
    { u"{::MM}-{::dd}-{::yyyy}"_s, u"07-23-1990"_s },
    { u"{::dd}-{::MM}-{::yyyy}"_s, u"23-07-1990"_s },
    { u"{::yyyy}/{::MM}/{::dd} {::HH}:{::mm}:{::ss}"_s, u"1990/07/23 13:22:59"_s },
    { u"{::MM}/{::dd}/{::yyyy} {::HH}:{::mm}:{::ss}"_s, u"07/23/1990 13:22:59"_s },
    { u"{::dd}/{::MM}/{::yyyy} {::HH}:{::mm}:{::ss}"_s, u"23/07/1990 13:22:59"_s },
    { u"{::yyyy}/{::MM}/{::dd}"_s, u"1990/07/23"_s },
    { u"{::MM}/{::dd}/{::yyyy}"_s, u"07/23/1990"_s },
    { u"{::dd}/{::MM}/{::yyyy}"_s, u"23/07/1990"_s },
    { u"Custom format"_s, u"Custom format"_s },
};

class FormatDTZone : public testing::TestWithParam<QString> {
protected:
    void SetUp() override { ASSERT_TRUE(LocalZone::setCurrent(GetParam())); }
    void TearDown() override { LocalZone::reset(); }
};

TEST_P(FormatDTZone, PresetsShowTheSampleDate)
{
    for (const Preset &preset : presets) {
        SCOPED_TRACE(preset.dateTemplate.toStdString());
        EXPECT_EQ(
            formatDT(preset.dateTemplate, u"en-US"_s).toStdString(), preset.sample.toStdString());
        EXPECT_EQ(
            formatDT(preset.dateTemplate, QString()).toStdString(), preset.sample.toStdString());
    }
    EXPECT_EQ(formatDT(presets[1].dateTemplate, u"de-DE"_s).toStdString(), "Juli 23 1990");
}

// The spreadsheet code renders what the template renders directly.
TEST_P(FormatDTZone, MatchesFormatDTXInEnglishAndGerman)
{
    const DateTime sample = formatDTDefaultDate();
    const QString others[] = { u"{::EEEE}, {::d}. {::MMMM} {::yyyy}"_s,
        u"{::EEE} {::MMM} {::d} {::yy}"_s, u"{::h}:{::mm} {::a}"_s, u"{::hh}:{::mm} {::a}"_s,
        u"{::H}:{::m}:{::s}"_s, u"{::yyyy}_{::MM}_{::dd}"_s, u"{::dd}.{::MM}.{::yyyy} {::HH}h"_s,
        u"[{::yyyy}] @ \"{::MM}\""_s };
    for (const QString &locale : { u"en-US"_s, u"de-DE"_s }) {
        std::vector<QString> templates;
        for (const Preset &preset : presets)
            templates.push_back(preset.dateTemplate);
        templates.insert(templates.end(), std::begin(others), std::end(others));
        for (const QString &dateTemplate : templates) {
            SCOPED_TRACE((dateTemplate + u" in "_s + locale).toStdString());
            EXPECT_EQ(formatDT(dateTemplate, locale).toStdString(),
                formatDTX(dateTemplate, sample, locale).toStdString());
        }
    }
}

TEST_P(FormatDTZone, OtherDatesAndTheEmptyTemplate)
{
    EXPECT_EQ(formatDT(QString(), u"en-US"_s).toStdString(), "1990-07-23 13:22:59");
    EXPECT_EQ(formatDT(QString(), u"de-DE"_s).toStdString(), "1990-07-23 13:22:59");
    const DateTime summer = *DateTime::fromFields(2023, 6, 23, 9, 5, 7);
    EXPECT_EQ(formatDT(u"{::yyyy}-{::MM}-{::dd} {::HH}:{::mm}:{::ss}"_s, u"en-US"_s, summer)
                  .toStdString(),
        "2023-06-23 09:05:07");
    EXPECT_EQ(formatDT(u"{::h} {::a}"_s, u"en-US"_s, summer).toStdString(), "9 AM");
    // A spreadsheet code has no 12-hour hour without a marker, so the code adds one.
    EXPECT_EQ(formatDT(u"{::hh}:{::mm}:{::ss}"_s, u"en-US"_s).toStdString(), "01:22:59 PM");
}

INSTANTIATE_TEST_SUITE_P(
    Zones, FormatDTZone, testing::Values(u"UTC"_s, u"Europe/Berlin"_s), [](const auto &info) {
        return info.param == u"UTC" ? std::string("UTC") : std::string("Berlin");
    });

TEST(FormatDT, FieldsWithoutASpreadsheetCodeGiveAnError)
{
    for (const QString &dateTemplate : { u"{::MMMMM}"_s, u"{::nonsense}"_s, u"{::yyyy} {::w}"_s }) {
        SCOPED_TRACE(dateTemplate.toStdString());
        const QString text = formatDT(dateTemplate, u"en-US"_s);
        EXPECT_TRUE(text.startsWith(u"ERROR "_s)) << text.toStdString();
        EXPECT_GT(text.size(), 6);
    }
}

} // namespace
