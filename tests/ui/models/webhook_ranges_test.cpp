/*
 * Keeps the webhook sliders in step with the run: the first and last slider positions must equal
 * the limits to which a run holds the stored sleep and timeout.
 */
#include "ui/models/webhook_settings_model.h"

#include <gtest/gtest.h>

namespace plenwick {
namespace {

struct RangeCase {
    const char *name;
    SliderSteps steps;
    int64_t runMinimum; // what a run holds a stored value to
    int64_t runMaximum;
};

void PrintTo(const RangeCase &c, std::ostream *out)
{
    *out << c.name;
}

class WebhookSliderRanges : public testing::TestWithParam<RangeCase> {};

TEST_P(WebhookSliderRanges, SpanWhatARunHoldsStoredValuesTo)
{
    const RangeCase &c = GetParam();
    EXPECT_EQ(c.steps.valueAt(0), c.runMinimum);
    EXPECT_EQ(c.steps.valueAt(c.steps.positions()), c.runMaximum);
}

// The expected limits are not written out but obtained by passing values far outside the range,
// such as -1 and INT64_MAX, through the run's own clamping. A changed limit therefore fails here
// until the slider follows.
INSTANTIATE_TEST_SUITE_P(WebhookSettings, WebhookSliderRanges,
    testing::Values(RangeCase { "sleep", sleepSteps, WebhookConfig { .sleep = -1 }.sleepWhenRun(),
                        WebhookConfig { .sleep = INT64_MAX }.sleepWhenRun() },
        RangeCase { "timeout", timeoutSteps, WebhookConfig { .timeout = 0 }.timeoutWhenRun(),
            WebhookConfig { .timeout = INT64_MAX }.timeoutWhenRun() }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace plenwick
