#pragma once

// A stage for run-dialog tests: it waits on its gate, and while it waits the test reports
// progress and tokens through the reporter it was given, as a working stage would.

#include "pipeline/model/pipeline_stage.h"
#include "pipeline/model/stage_config.h"
#include "pipeline/model/stage_reporter.h"

#include <QObject>
#include <QStringList>
#include <memory>

namespace plenwick::test {

class Gate : public QObject {
    Q_OBJECT
public:
    bool isOpen() const { return m_open; }
    void open()
    {
        m_open = true;
        Q_EMIT opened();
    }

Q_SIGNALS:
    void opened();

private:
    bool m_open = false;
};

class GateStage : public StageConfig {
public:
    QString label;
    std::shared_ptr<QStringList> log = std::make_shared<QStringList>(); // "<label>:start" ...
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    bool ai = false;
    QString failWith;
    // The reporter of the stage while it waits; null otherwise.
    StageReporter *reporter = nullptr;

    bool valid(const StageContext &) const override { return true; }
    std::shared_ptr<StageConfig> clone() const override;
    QCoro::Task<void> execute(PageContext &, RuntimeContext &, StageReporter &reporter) override;
    bool hasAI() const override { return ai; }
    Json toJson() const override { return Json::object(); }

    // Reports progress and tokens, then refreshes, as a stage does per row.
    void report(double progress, int64_t tokens = 0);
};

// A stage around a gate config named `label`, logging into `log`.
PipelineStage gateStage(std::shared_ptr<GateStage> config);
std::shared_ptr<GateStage> gateConfig(
    const QString &label, std::shared_ptr<QStringList> log, bool ai = false);

} // namespace plenwick::test
