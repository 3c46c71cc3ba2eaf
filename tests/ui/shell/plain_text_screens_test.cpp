// Names and descriptions full of markup, on every screen that shows them: each shows as
// written, and no label of the window renders them as rich text. Each screen is also saved
// under the build's "screenshots" folder.
#include "pipeline/io/csv_processor.h"
#include "pipeline/model/shared_pipeline.h"
#include "pipeline/stages/sort_config.h"
#include "support/run_task.h"
#include "ui/kit/alert_dialog.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/navigator.h"
#include "ui/kit/navigator_page_context.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/push_widget.h"
#include "ui/run/column_matcher.h"
#include "ui/run/run_dialog_fixture.h"
#include "ui/shell/pipeline_share.h"
#include "ui/shell/reachability.h"
#include "ui/shell/shell_fixture.h"
#include "ui/ui_test_support.h"

#include <QFileInfo>
#include <QLabel>
#include <QTabBar>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <ostream>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::find;
using test::settle;

// Has a tag that would change the look, an image that would load a local file, and double quotes,
// which also test the escaping in JSON and CSV. Both texts contain "<img", the mark
// expectNothingRendered searches for.
const QString markupName = u"<b>x</b><img src=\"file:///etc/hostname\">"_s;
// The entity matters here: a label that decoded it would show a bare "&" and no longer match the
// text as written.
const QString markupDescription = u"<u>under</u> &amp; <img src=\"file:///etc/hostname\">"_s;

class Offline : public Reachability {
public:
    bool online() const override { return false; }
};

// Unreachable for one test, so the shared page reads the document it is given.
struct ScopedOffline {
    // The check is set for the whole process and not for one shell, so the destructor must take
    // the fake out again or later tests would find themselves offline.
    ScopedOffline() { setReachability(std::make_shared<Offline>()); }
    ~ScopedOffline() { setReachability({}); }
};

// Each value needs a branch in the test's switch and a row in the list of cases. A row whose
// branch fills in nothing would check no named widget.
enum class Screen {
    listNarrow,
    listWide,
    editorInput,
    editorStages,
    sharePage,
    shareFailure,
    runDialog,
    columnMatcher,
    alert,
    errorDialog,
};

// `name` becomes part of the test's name and of the screenshot's file name, so it has to be unique
// and made of letters, digits and underscores.
struct PlainCase {
    const char *name;
    Screen screen;
};

// GoogleTest finds this by argument type and uses it to print the case in messages; without it the
// struct would appear as raw bytes.
void PrintTo(const PlainCase &c, std::ostream *os)
{
    *os << c.name;
}

// A widget called `objectName` under `scope` that shows `expected`: whole, or as a part when
// `part` holds.
struct Shown {
    QWidget *scope;
    QString objectName;
    QString expected;
    bool part = false;
};

// Reads the two kinds of widget that show such texts. Anything else gives an empty string, which
// then fails the comparison, so a widget of an unexpected type is not passed over.
QString shownText(QWidget *widget)
{
    if (auto *label = qobject_cast<QLabel *>(widget))
        return label->text();
    if (auto *elided = qobject_cast<ElidedLabel *>(widget))
        return elided->text();
    return {};
}

// Checks each widget of the given name below the scope, not just the first. An empty result is a
// failure too, so a renamed widget cannot make the test pass by finding nothing.
void expectShown(const Shown &shown)
{
    // In a helper an ASSERT leaves the helper alone, so the remaining entries and the screenshot
    // are still dealt with after a failure.
    ASSERT_TRUE(shown.scope) << shown.objectName.toStdString();
    const auto widgets = shown.scope->findChildren<QWidget *>(shown.objectName);
    ASSERT_FALSE(widgets.isEmpty()) << shown.objectName.toStdString();
    for (QWidget *widget : widgets) {
        const QString text = shownText(widget);
        if (shown.part) {
            EXPECT_TRUE(text.contains(shown.expected)) << text.toStdString();
        } else {
            EXPECT_EQ(text, shown.expected) << shown.objectName.toStdString();
        }
        // An elided label paints its lines as plain text; a label must say so.
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << shown.objectName.toStdString();
        }
    }
}

// No label of the window holds the markup under a format that would render it.
void expectNothingRendered(QWidget *window)
{
    // The search goes through the whole window at any depth and so covers labels no case names.
    // QLabel's default format guesses from the text, which is why nothing short of an explicit
    // plain format is accepted.
    for (QLabel *label : window->findChildren<QLabel *>()) {
        if (label->text().contains(u"<img"_s)) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
        }
    }
}

// Starts from a pipeline that can run and puts the markup into its name, description, first input
// column and an added sort stage, so one document serves nearly all the screens.
PipelineDetail markupPipeline()
{
    PipelineDetail detail = test::runnablePipeline(markupName);
    detail.description = markupDescription;
    detail.input.columns[0]->name = markupName;
    PipelineStage stage;
    stage.name = markupName;
    stage.description = markupDescription;
    stage.type = StageType::sort;
    auto sort = std::make_shared<SortConfig>();
    // The condition refers to the column by its id, so giving the column a markup name does not
    // break the sort.
    sort->conditions.push_back(SortBy { detail.input.columns[0]->id, true });
    stage.config = sort;
    detail.stages.push_back(stage);
    return detail;
}

// The shared document of `detail`; with a stage type no reader knows when `damaged`.
QString sharedDocument(PipelineDetail detail, bool damaged)
{
    SharedPipeline shared { std::move(detail), Share {} };
    Json json = shared.toJson();
    // The type is changed in the finished JSON, as the model has no such value to write. It needs
    // a first stage to exist, and the markup used as the type lets the test look for it in the
    // failure text.
    if (damaged)
        json["detail"]["stages"][0]["type"] = markupName.toStdString();
    return QString::fromStdString(json.dump());
}

// Opens the page as the program does, from the screen on top, with the document built here. The
// settle() at the end lets the caller find the new page as the navigator's top content.
void openShare(test::Shell &shell, Plenwick &root, const PipelineDetail &detail, bool damaged)
{
    PipelineShareConfig config;
    config.pack = shell.servicePack.get();
    config.uid = u"aBcD12"_s;
    config.cachedDocument = sharedDocument(detail, damaged);
    config.routeName = u"/share"_s;
    openPipelineShare(root.navigator()->topContent(), false, std::move(config));
    settle();
}

class PlainTextScreens : public testing::TestWithParam<PlainCase> {};

// Each case opens its screen and fills `shown` with the widgets to check and `window` with the
// top-level widget. The checks after the switch are then the same for all cases.
TEST_P(PlainTextScreens, ShowDocumentTextsAsWritten)
{
    const PlainCase &c = GetParam();
    ScopedOffline offline;
    const PipelineDetail detail = markupPipeline();
    std::vector<Shown> shown;
    QWidget *window = nullptr;
    std::unique_ptr<Plenwick> root;
    std::optional<test::DialogRun> run;
    test::Shell shell;
    // A fixed theme keeps the screenshots independent of the machine's own setting.
    shell.prefs->setString(u"themeMode"_s, u"light"_s);
    // The run dialog comes with a fixture that has its own window, so `root` stays null in this
    // case and must not be used for it further down.
    if (c.screen == Screen::runDialog) {
        run.emplace(1);
        run->detail.name = markupName;
        run->detail.stages[0].name = markupName;
        run->open();
        window = run->root.get();
        shown = { { run->dialog, u"run_dialog_title"_s, markupName },
            { run->row(0), u"run_stage_title"_s, markupName, true } };
    } else {
        // The pipeline is stored before the window is shown, so the list's first load already
        // finds it.
        test::seedPipeline(shell, detail);
        // The width picks the kind of tile: at 1300 the list uses wide tiles, named with the
        // prefix "wide_tile_", and at 420 narrow ones named by the pipeline's id alone.
        const bool wide = c.screen == Screen::listWide;
        root = shell.showRoot(wide ? QSize(1300, 800) : QSize(420, 800));
        ASSERT_TRUE(test::waitUntil([&] { return !test::listOf(*root)->isLoading(); }));
        settle();
        window = root.get();
    }
    switch (c.screen) {
    case Screen::listNarrow: {
        QWidget *tile = find(root.get(), detail.id);
        shown = { { tile, u"tile_title"_s, markupName },
            { tile, u"pipeline_description"_s, markupDescription } };
        break;
    }
    case Screen::listWide: {
        QWidget *tile = find(root.get(), u"wide_tile_"_s + detail.id);
        shown = { { tile, u"tile_name"_s, markupName },
            { tile, u"tile_description"_s, markupDescription } };
        break;
    }
    case Screen::editorInput:
    case Screen::editorStages: {
        test::openPipelineActions(*root, detail.id);
        test::pressKey(root.get(), u"edit_button"_s);
        QWidget *editor = root->navigator()->topContent();
        shown = { { editor, u"app_bar_title"_s, markupName } };
        if (c.screen == Screen::editorInput) {
            shown.push_back({ find(editor, u"input_row_"_s + detail.input.columns[0]->id),
                u"tile_title"_s, markupName });
        } else {
            // The stages are on the second tab, and settle() lets it show before its widgets are
            // looked up.
            find<QTabBar>(editor, u"tab_bar"_s)->setCurrentIndex(1);
            settle();
            // The scope is the whole editor, so each stage name and description found there is
            // compared, not just those of the sort stage.
            shown.push_back({ editor, u"stage_name"_s, markupName });
            shown.push_back({ editor, u"stage_description"_s, markupDescription });
        }
        break;
    }
    case Screen::sharePage:
    case Screen::shareFailure: {
        const bool damaged = c.screen == Screen::shareFailure;
        openShare(shell, *root, detail, damaged);
        QWidget *page = root->navigator()->topContent();
        // Waits for the label to be visible, since the page may hold it before the document has
        // been read.
        ASSERT_TRUE(test::waitUntil([&] {
            return find(page, damaged ? u"share_failure"_s : u"share_name"_s)->isVisible();
        }));
        // The failure text wraps the unknown type in a sentence of its own, so the markup is
        // looked for as a part and not as the whole text.
        if (damaged)
            shown = { { page, u"share_failure"_s, markupName, true } };
        else
            shown = { { page, u"share_name"_s, markupName },
                { page, u"share_description"_s, markupDescription } };
        break;
    }
    case Screen::alert:
    case Screen::errorDialog: {
        QWidget *home = root->navigator()->topContent();
        if (c.screen == Screen::alert) {
            // The task goes to watch and not to runTask, so the test can carry on and look at the
            // dialog while it is open.
            test::watch(showAlert(home,
                { .title = markupName,
                    .text = markupDescription,
                    .actions = { { u"Close"_s, {} } } }));
        } else {
            test::watch(showError(home, markupDescription));
        }
        settle();
        QWidget *dialog = root->navigator()->topContent();
        if (c.screen == Screen::alert)
            shown = { { dialog, u"alert_title"_s, markupName },
                { dialog, u"alert_text"_s, markupDescription } };
        else
            shown = { { dialog, u"error_message"_s, markupDescription } };
        break;
    }
    // The header is written as a quoted CSV field. The markup contains double quotes, and each is
    // doubled, as CSV requires, so the parsed column name equals the input column's name exactly.
    case Screen::columnMatcher: {
        // The file's header is the same markup, so the card picks it and previews its cells.
        const QByteArray csv = "\"" + markupName.toUtf8().replace("\"", "\"\"") + "\"\nA\n";
        auto processor = std::make_shared<CsvProcessorService>(ByteStream::fromBytes(csv));
        // The file has to be loaded before it is preprocessed, and both must be done before the
        // matcher receives the processor.
        runTask(processor->load());
        processor->preprocess(LoadTableConfig());
        test::watch(pushWidget(root->home(), false,
            new ColumnMatcher({ detail, std::make_shared<RuntimeConfig>(), std::move(processor),
                shell.servicePack.get(), false })));
        settle();
        QWidget *matcher = test::openDialog(*root, u"column_matcher"_s);
        shown = { { matcher, u"match_name"_s, markupName } };
        break;
    }
    // Opened and described before the switch; the empty branch keeps the switch complete.
    case Screen::runDialog:
        break;
    }
    for (const Shown &one : shown)
        expectShown(one);
    expectNothingRendered(window);
    const QString path = test::saveScreenshot(window, u"plain_text_"_s + QString::fromUtf8(c.name));
    // A file that was not written has size 0, so the limit catches a missing screenshot as well as
    // a nearly empty one.
    EXPECT_GT(QFileInfo(path).size(), 1000);
}

INSTANTIATE_TEST_SUITE_P(Screens, PlainTextScreens,
    testing::Values(PlainCase { "list_narrow", Screen::listNarrow },
        PlainCase { "list_wide", Screen::listWide },
        PlainCase { "editor_input", Screen::editorInput },
        PlainCase { "editor_stages", Screen::editorStages },
        PlainCase { "share_page", Screen::sharePage },
        PlainCase { "share_failure", Screen::shareFailure },
        PlainCase { "run_dialog", Screen::runDialog },
        PlainCase { "column_matcher", Screen::columnMatcher }, PlainCase { "alert", Screen::alert },
        PlainCase { "error_dialog", Screen::errorDialog }),
    [](const auto &info) { return std::string(info.param.name); });

// A tooltip text and whether plainToolTip has to change it.
struct ToolTipCase {
    const char *name;
    QString text;
    bool escaped; // whether the tooltip had to be written as escaped rich text
};

void PrintTo(const ToolTipCase &c, std::ostream *os)
{
    *os << c.name;
}

class PlainToolTips : public testing::TestWithParam<ToolTipCase> {};

// A tooltip is rendered as rich text exactly when it looks like markup: read that way, the
// tooltip gives back the text, and its markup never reaches the renderer.
TEST_P(PlainToolTips, ShowTheTextAsWritten)
{
    const ToolTipCase &c = GetParam();
    // Text that Qt would not take for markup must come back unchanged, so comparing the result
    // with the input tells whether it was escaped.
    const QString tip = plainToolTip(c.text);
    EXPECT_EQ(tip != c.text, c.escaped) << tip.toStdString();
    QTextDocument document;
    // Qt's tooltips use this same guess to choose between rich and plain text, so the document
    // reads the tip as the real tooltip would.
    if (Qt::mightBeRichText(tip)) {
        // In an escaped tip the bracket is written as an entity, so the raw tag must not occur,
        // while the text read back below still contains it.
        EXPECT_FALSE(tip.contains(u"<img"_s)) << tip.toStdString();
        document.setHtml(tip);
    } else {
        document.setPlainText(tip);
    }
    EXPECT_EQ(document.toPlainText(), c.text);
}

// The first case has a "<" that does not open a tag, so it must stay as it is. The empty text must
// come back empty and not wrapped in markup, which would give an empty tooltip something to show.
INSTANTIATE_TEST_SUITE_P(Texts, PlainToolTips,
    testing::Values(ToolTipCase { "plain", u"Authorization: Bearer a < b"_s, false },
        ToolTipCase { "name", markupName, true },
        ToolTipCase { "description", markupDescription, true },
        ToolTipCase { "empty", QString(), false }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace plenwick
