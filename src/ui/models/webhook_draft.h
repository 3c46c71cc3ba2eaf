#pragma once

#include "pipeline/model/webhook_config.h"
#include "ui/models/column_aware_encoder.h"
#include "ui/models/test_values.h"

#include <memory>

namespace plenwick {

// The web-hook page's working copy: the config, the one test-value map its address, header,
// body editors and tester share, and the body's encoder (a field never shown leaves the
// stored body as it was).
class WebhookDraft {
public:
    explicit WebhookDraft(WebhookConfig config);

    WebhookConfig config;
    TestValuesPtr testValues = std::make_shared<TestValues>();
    ColumnAwareEncoderPtr encoder;

    // The method drop-down's pick (pickWebhookMethod); an emptied body gets a fresh encoder,
    // so the Body field shown next starts empty.
    void pickMethod(WebhookMethod method);
    // The config as the test sends it and Save stores it: the body in stored form.
    WebhookConfig current() const;
};

using WebhookDraftPtr = std::shared_ptr<WebhookDraft>;

} // namespace plenwick
