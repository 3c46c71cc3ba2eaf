// Remakes the beginner tutorial's pictures: each step of the tutorial's example pipeline is
// opened in the program itself, through its own widgets, and the window is saved as
// "begin_<n>.png" (wide, 1280 x 800) or "begin_m_<n>.png" (narrow, 480 x 900) in the folder
// named by PLENWICK_PICTURES_DIR (default: the source tree's assets/). Run by
// `make tutorial-pictures`, never by the tests.

#include "pipeline/model/random_id.h"
#include "pipeline/model/shared_pipeline.h"
#include "pipeline/model/stage_context.h"
#include "pipeline/stages/group_config.h"
#include "ui/editor/pipeline_edit.h"
#include "ui/kit/adaptive_scaffold.h"
#include "ui/kit/tab_controller.h"
#include "ui/run/run_flow_support.h"
#include "ui/run/run_widget.h"
#include "ui/shell/assets.h"
#include "ui/shell/shell_fixture.h"
#include "ui/ui_test_support.h"

#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <gtest/gtest.h>
#include <ostream>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::find;
using test::settle;

struct Variant {
    const char *name;
    bool wide;
    QSize size;
    const char *prefix;
};

void PrintTo(const Variant &v, std::ostream *os)
{
    *os << v.name;
}

// How far the example pipeline is built when a picture is taken.
enum class Built { named, columns, sorted, grouped, finished };

// The tutorial's pipeline at a step, taken from the first sample (the same columns): sorted
// by popularity, then the 10 first of each genre, into one XLSX sheet per genre.
PipelineDetail examplePipeline(Built built)
{
    SharedPipeline sample
        = SharedPipeline::fromJsonText(readAsset(u"samples/etl_demo_1.json"_s).toStdString());
    PipelineDetail detail = sample.detail;
    detail.id = randomId();
    detail.name = u"Top tracks by genre"_s;
    detail.description.clear();
    std::vector<PipelineStage> stages;
    for (PipelineStage &stage : detail.stages) {
        if (stage.type == StageType::sort) {
            stage.name = u"Most popular first"_s;
            stages.insert(stages.begin(), stage);
        } else if (stage.name == u"Group"_s) {
            stage.name = u"Top 10 of each genre"_s;
            stage.config = std::make_shared<GroupConfig>(
                dynamic_cast<GroupConfig &>(*stage.config).byColumns, 10, 0, GroupMode::topn);
            stages.push_back(stage);
        }
    }
    detail.stages = stages;
    for (ExportConfig &output : detail.exports)
        output.fileName = u"top_tracks"_s;
    if (built < Built::finished)
        detail.exports.clear();
    if (built < Built::grouped)
        detail.stages.resize(std::min<size_t>(detail.stages.size(), 1));
    if (built < Built::sorted)
        detail.stages.clear();
    if (built < Built::columns)
        detail.input.columns.clear();
    return detail;
}

class TutorialPictures : public testing::TestWithParam<Variant> {
protected:
    void SetUp() override
    {
        const QByteArray folder = qgetenv("PLENWICK_PICTURES_DIR");
        m_folder = folder.isEmpty() ? QStringLiteral(PLENWICK_SOURCE_DIR "/assets")
                                    : QString::fromLocal8Bit(folder);
        QDir().mkpath(m_folder);
    }

    // A root over the pipeline at that step, its editor open (beside the list, or pushed).
    PipelineEdit *openEditor(Built built)
    {
        // The old window goes before the services it was built over.
        m_root.reset();
        settle();
        m_shell = std::make_unique<test::Shell>();
        m_shell->prefs->setString(u"themeMode"_s, u"light"_s);
        m_detail = examplePipeline(built);
        test::seedPipeline(*m_shell, m_detail);
        m_root = m_shell->showRoot(GetParam().size);
        EXPECT_TRUE(test::waitUntil([&] { return !test::listOf(*m_root)->isLoading(); }));
        settle();
        if (!GetParam().wide) {
            test::openPipelineActions(*m_root, m_detail.id);
            test::pressKey(m_root.get(), u"edit_button"_s);
        }
        return find<PipelineEdit>(m_root.get(), u"pipeline_edit"_s);
    }

    void showTab(PipelineEdit *edit, int index)
    {
        edit->scaffold()->tabController()->setIndex(index);
        settle();
    }

    // Opens stage `index` of the Stages tab for editing, on its "Stage settings" tab.
    void editStage(PipelineEdit *edit, int index)
    {
        showTab(edit, 1);
        QWidget *card = find(edit, u"stage_card_"_s + QString::number(index));
        ASSERT_TRUE(card);
        if (GetParam().wide) {
            find<QPushButton>(card, u"edit_stage"_s)->click();
            settle();
        } else {
            test::tap(card);
            test::pressKey(m_root.get(), u"stage_op_edit"_s);
        }
        auto *tabs = find<QTabBar>(m_root->navigator()->topContent(), u"tab_bar"_s);
        ASSERT_TRUE(tabs);
        tabs->setCurrentIndex(1);
        settle();
    }

    void save(int number)
    {
        settle();
        // A moment for animations (sheets sliding in, spinners) to come to rest.
        test::waitUntil([] { return false; }, 350);
        QImage picture = m_root->grab().toImage().convertToFormat(QImage::Format_RGB888);
        const QString path = m_folder + u'/' + QString::fromUtf8(GetParam().prefix)
            + QString::number(number) + u".png"_s;
        ASSERT_TRUE(picture.save(path, "PNG", 0)) << path.toStdString();
        std::printf("%s\n", qPrintable(path));
    }

    QString m_folder;
    std::unique_ptr<test::Shell> m_shell;
    std::unique_ptr<Plenwick> m_root;
    PipelineDetail m_detail;
};

TEST_P(TutorialPictures, EveryStep)
{
    const bool wide = GetParam().wide;
    const auto top = [&] { return m_root->navigator()->topContent(); };

    // 1: the editor of the new pipeline, on its Input tab.
    ASSERT_TRUE(openEditor(Built::named));
    save(1);

    // 2: the columns loaded from the tracks file.
    ASSERT_TRUE(openEditor(Built::columns));
    save(2);

    // 3: "Add stage", the type set to Sort.
    PipelineEdit *edit = openEditor(Built::columns);
    ASSERT_TRUE(edit);
    showTab(edit, 1);
    test::pressKey(top(), u"Add stage"_s);
    test::pressKey(m_root.get(), u"select_stage_type"_s);
    test::pressKey(m_root.get(), u"stage_type_sort"_s);
    // Its "Basic settings": name, description and type.
    auto *stageTabs = find<QTabBar>(top(), u"tab_bar"_s);
    ASSERT_TRUE(stageTabs);
    stageTabs->setCurrentIndex(0);
    save(3);

    // 4: the Sort stage by track_popularity, 9 -> 1.
    edit = openEditor(Built::sorted);
    ASSERT_TRUE(edit);
    editStage(edit, 0);
    save(4);

    // 5: the Group stage in TopN mode by playlist_genre, 10 rows.
    edit = openEditor(Built::grouped);
    ASSERT_TRUE(edit);
    editStage(edit, 1);
    save(5);

    // 6: the XLSX output, its sheet named by a formula of playlist_genre.
    edit = openEditor(Built::finished);
    ASSERT_TRUE(edit);
    showTab(edit, 2);
    test::pressKey(edit, u"output_row_0"_s);
    save(6);

    // 7 to 10: a run on the tracks file, from the list's run button.
    edit = openEditor(Built::finished);
    ASSERT_TRUE(edit);
    if (!wide) {
        m_root->navigator()->popUntilFirst();
        settle();
    }
    m_shell->picker->scriptFile(u"tracks.csv"_s, readAsset(u"tracks.csv"_s));
    if (wide) {
        test::pressKey(m_root.get(), u"run_button"_s);
    } else {
        test::openPipelineActions(*m_root, m_detail.id);
        test::pressKey(m_root.get(), u"run_button"_s);
    }
    test::pressKey(m_root.get(), u"run_local"_s);
    ASSERT_TRUE(test::waitUntil([&] { return test::topName(*m_root) == u"file_loader"_s; }));
    save(7);

    test::pressKey(m_root.get(), u"save_button"_s);
    ASSERT_TRUE(test::waitUntil([&] { return test::topName(*m_root) == u"column_matcher"_s; }));
    save(8);

    test::pressKey(m_root.get(), u"save_button"_s);
    ASSERT_TRUE(test::waitUntil([&] { return test::topName(*m_root) == u"run_dialog"_s; }));
    auto *dialog = m_root->findChild<RunWidget *>();
    ASSERT_TRUE(dialog);
    test::pressKey(dialog, u"run_start"_s);
    ASSERT_TRUE(test::waitUntil([&] { return dialog->runState() == 1; }));
    save(9);

    test::pressKey(dialog, u"run_next"_s);
    QWidget *block = find(dialog, u"output_0"_s);
    ASSERT_TRUE(block);
    find<QPushButton>(block, u"output_view"_s)->click();
    ASSERT_TRUE(test::waitUntil([&] { return test::openDialog(*m_root, u"sheet_picker"_s); }));
    find<QPushButton>(test::openDialog(*m_root, u"sheet_picker"_s), u"sheet_rock"_s)->click();
    ASSERT_TRUE(test::waitUntil([&] { return m_root->findChild<QTableView *>(u"table_grid"_s); }));
    save(10);
}

INSTANTIATE_TEST_SUITE_P(Tutorial, TutorialPictures,
    testing::Values(Variant { "wide", true, { 1280, 800 }, "begin_" },
        Variant { "narrow", false, { 480, 900 }, "begin_m_" }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace plenwick
