#pragma once

#include "pipeline/model/stage_context.h"
#include "ui/models/webhook_draft.h"

#include <QPointer>
#include <QWidget>
#include <vector>

class QLabel;
class QSlider;
class QVBoxLayout;

namespace plenwick {

class ColumnAwareTextField;
class OutlinedDropdown;
class OutlinedTextField;
class SwitchButton;
class TextWithFormulaInput;

// The "Config" tab of the web-hook page (objectName "webhook_settings"): "Request Method"
// ("webhook_method"), "Request URL" ("webhook_url"), "Cell Value" ("webhook_value_type"),
// "Json Path" ("webhook_json_path"), the sleep and time-out sliders ("webhook_sleep",
// "webhook_timeout") with their lines, "Strip HTML" ("webhook_strip"), the headers
// ("webhook_add_header", "webhook_header_<n>", "webhook_delete_header_<n>") and, but for GET,
// the Body ("webhook_body"). Every control writes into the draft at once; sync re-reads it.
class WebhookSettings : public QWidget {
    Q_OBJECT
public:
    WebhookSettings(WebhookDraftPtr draft, StageContext ctx, QWidget *parent = nullptr);

    void sync();

private:
    void syncHeaders();
    void syncBody();
    QWidget *sliderBlock(QLabel **text, QSlider **slider, const QString &key);

    WebhookDraftPtr m_draft;
    StageContext m_ctx;
    OutlinedDropdown *m_method = nullptr;
    TextWithFormulaInput *m_url = nullptr;
    OutlinedDropdown *m_valueType = nullptr;
    OutlinedTextField *m_jsonPath = nullptr;
    QLabel *m_sleepText = nullptr;
    QSlider *m_sleep = nullptr;
    QLabel *m_timeoutText = nullptr;
    QSlider *m_timeout = nullptr;
    SwitchButton *m_strip = nullptr;
    QVBoxLayout *m_headerRows = nullptr;
    std::vector<QWidget *> m_headers;
    QWidget *m_bodyBox = nullptr;
    QVBoxLayout *m_bodyFrame = nullptr;
    QPointer<ColumnAwareTextField> m_body;
};

} // namespace plenwick
