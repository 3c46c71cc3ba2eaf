/*
 * Sets up a run dialog that a test can step through stage by stage, without real work or timing.
 * The constructor builds gate stages that share one log, open() puts the dialog on the navigator
 * and keeps a pointer to it, and press() and openGate() then drive it and let the event loop
 * settle. Changes to detail or config belong between construction and open(), which hands both to
 * the dialog. The small helpers turn the dialog's task into an Outcome and describe a one-column
 * export.
 */
#pragma once

#include "pipeline/model/export_config.h"
#include "pipeline/model/export_table.h"
#include "pipeline/output/file_saver.h"
#include "pipeline/output/output_folder_fixture.h"
#include "ui/kit/navigator.h"
#include "ui/run/gate_stage.h"
#include "ui/run/run_dialog.h"
#include "ui/run/run_flow_support.h"
#include "ui/ui_test_support.h"

#include <QLabel>
#include <QMetaEnum>
#include <QPushButton>
#include <gtest/gtest.h>

namespace plenwick {

// A failing check names the run's phase.
inline void PrintTo(RunState::Phase phase, std::ostream *out)
{
    *out << QMetaEnum::fromType<RunState::Phase>().valueToKey(int(phase));
}

} // namespace plenwick

namespace plenwick::test {

using namespace Qt::StringLiterals;

// The run dialog's answer as the QVariant an Outcome records.
inline QCoro::Task<QVariant> answerOf(QCoro::Task<RunDialogEnd> dialog)
{
    co_return QVariant::fromValue(co_await std::move(dialog));
}
// Overload for the dialog's own task; the QVariant form from answerOf() goes on to the general
// watch().
inline std::shared_ptr<Outcome> watch(QCoro::Task<RunDialogEnd> dialog)
{
    return watch(answerOf(std::move(dialog)));
}

inline ExportConfig csvOfTrack(const QString &fileName, const QString &format = u"csv"_s)
{
    ExportConfig output(mainTableName, format);
    output.fileName = fileName;
    ExportColumnConfig column;
    column.columnId = u"track"_s;
    output.configs.push_back(column);
    return output;
}

// A run dialog over gate stages, on the narrow list of an in-memory shell. The output
// folder and the temporary directory are the test's own.
struct DialogRun {
    // Members are destroyed in reverse order, so root goes before the shell it came from, and the
    // output folders go last.
    ScopedOutputBases bases;
    Shell shell;
    std::unique_ptr<Plenwick> root;
    std::shared_ptr<QStringList> log = std::make_shared<QStringList>();
    std::vector<std::shared_ptr<GateStage>> gates;
    PipelineDetail detail = runnablePipeline(u"Tracks"_s);
    std::shared_ptr<RuntimeConfig> config = std::make_shared<RuntimeConfig>();
    std::shared_ptr<Outcome> outcome;
    QPointer<RunWidget> dialog;

    explicit DialogRun(int stages, std::vector<int> aiStages = {}, QSize size = { 412, 900 },
        const QString &themeMode = {})
    {
        if (!themeMode.isEmpty())
            shell.prefs->setString(u"themeMode"_s, themeMode);
        for (int i = 0; i < stages; ++i) {
            const bool ai = std::find(aiStages.begin(), aiStages.end(), i) != aiStages.end();
            // Index 2 gives the name Stage C. The shared log lets a test read the order of starts
            // and ends across stages.
            gates.push_back(gateConfig(u"Stage %1"_s.arg(QChar(u'A' + i)), log, ai));
            detail.stages.push_back(gateStage(gates.back()));
        }
        // Exports name the column by this id.
        detail.input.columns
            = { std::make_shared<TableColumn>(u"track"_s, ColumnType::text, u"track"_s) };
        root = shell.showRoot(size);
    }

    // stopAt is the index of the last stage to run: 1 out of three leaves Stage A and Stage B.
    void open(std::optional<int> stopAt = std::nullopt, bool testMode = false,
        OnRunContext onContext = {})
    {
        std::vector<TableRow> rows;
        for (const QString &track : { u"one"_s, u"two"_s, u"three"_s })
            rows.push_back(TableRow({ Value(track) }));
        outcome = watch(
            openRunDialog(listOf(*root), detail, config, std::move(rows), *shell.servicePack, false,
                { .stopAt = stopAt, .testMode = testMode, .onContext = std::move(onContext) }));
        test::settle();
        dialog = qobject_cast<RunWidget *>(root->navigator()->topContent());
        ASSERT_TRUE(dialog);
    }

    QWidget *row(int index) const { return test::find(dialog, u"RUNNER-STAGE-%1"_s.arg(index)); }
    QString state(int index) const { return row(index)->property("state").toString(); }
    QString title(int index) const
    {
        return test::find<QLabel>(row(index), u"run_stage_title"_s)->text();
    }
    QPushButton *button(const QString &key) const { return test::find<QPushButton>(dialog, key); }
    // isVisibleTo() asks about the button's place inside the dialog, so it doesn't depend on the
    // window being on screen.
    bool shows(const QString &key) const
    {
        QPushButton *found = button(key);
        return found && found->isVisibleTo(dialog);
    }
    // A failed ASSERT leaves this helper but not the test that called it.
    void press(const QString &key)
    {
        QPushButton *found = button(key);
        ASSERT_TRUE(found) << key.toStdString();
        ASSERT_TRUE(found->isEnabled()) << key.toStdString();
        found->click();
        test::settle();
    }
    void openGate(int index)
    {
        gates[size_t(index)]->gate->open();
        test::settle();
    }
    void runToEnd()
    {
        press(u"run_start"_s);
        // Opens the gates past stopAt as well; their stages don't run, so they add nothing to the
        // log.
        for (size_t i = 0; i < gates.size(); ++i)
            openGate(int(i));
        ASSERT_TRUE(waitUntil([&] {
            return dialog && dialog->runState() == RunState::Phase::finished;
        })) << errorText(*root).toStdString()
            << " state " << testing::PrintToString(dialog->runState()) << " stage "
            << dialog->currentStage() << " " << log->join(u' ').toStdString();
    }
    QStringList outputNames() const
    {
        QStringList names;
        // The files are pairs of name and saver, in the order the dialog lists them.
        for (const auto &[name, saver] : dialog->state().outputs.files)
            names.append(name);
        return names;
    }
};

} // namespace plenwick::test
