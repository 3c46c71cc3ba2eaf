#pragma once

#include "pipeline/model/stage_context.h"
#include "pipeline/model/webhook_config.h"
#include "ui/models/test_values.h"

#include <QString>

namespace plenwick {

// A slider of whole steps over a stored number: the position nearest to the value, and the
// value of a position. A stored value off the range or the step keeps its own text until
// the slider moves.
struct SliderSteps {
    int64_t minimum;
    int64_t maximum;
    int64_t step;

    int positions() const { return int((maximum - minimum) / step); }
    int positionOf(int64_t value) const;
    int64_t valueAt(int position) const;
};

// The ranges that a run holds stored values to.
inline constexpr SliderSteps sleepSteps { 0, WebhookConfig::maxSleep, 100 };
inline constexpr SliderSteps timeoutSteps { WebhookConfig::minTimeout, WebhookConfig::maxTimeout,
    200 };

// The method drop-down's pick. The same method changes nothing; among the methods with a
// body the body stays; only GET empties it, as GET sends none.
void pickWebhookMethod(WebhookConfig &config, WebhookMethod method);

// The test's defaults for every column, then every variable, of ctx that has no test value
// (or none): now for a date, 1.0 for a number, "foobar" for a text. Values already there stay.
void fillWebhookTestDefaults(TestValues &values, const StageContext &ctx);

// What the Test card shows of a reply body: the raw text, or without its HTML when strip.
QString webhookCardText(const QByteArray &body, bool strip);
// The JSONPath line's result over the raw body: the matches' plain texts joined with ",";
// "" when the body is not JSON or the path does not read.
QString webhookJsonPathResult(const QString &path, const QByteArray &body);

} // namespace plenwick
