/*
 * Drives the tutorial page through a real application root over an empty store, and checks its
 * text, pictures, links, keyboard handling and looks. Page tests build a TutorialWorld, which
 * returns from its constructor once the pipeline list has finished loading, then call openTutorial
 * to press the button and get the page on top of the navigator. From there they inspect the page's
 * QTextBrowser and its document, or send it events and look at the navigator depth. Two tests need
 * no window and examine the tutorial text directly. The parameterized suites repeat the page
 * checks and the screenshots for the narrow and wide layouts.
 */
#include "pipeline/model/random_id.h"
#include "support/recording_page_context.h"
#include "support/run_task.h"
#include "ui/kit/navigator.h"
#include "ui/models/tutorial_text.h"
#include "ui/run/run_flow_support.h"
#include "ui/shell/assets.h"
#include "ui/shell/beginner_tutorial.h"
#include "ui/shell/shell_fixture.h"
#include "ui/ui_test_support.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <ostream>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::find;
using test::settle;

// Given to the root as its configured page and to beginnerTutorialText for the expected text, so
// both sides of a comparison carry the same address.
const QString tutorialsPage = u"https://docs.example.org/learn/"_s;

// Keeps each requested URL as text instead of opening it, so a test can assert that a tap opened
// nothing.
class RecordingOpener : public UrlOpener {
public:
    QStringList opened;
    void openUrl(const QUrl &url) override { opened.append(url.toString()); }
};

// A root over an empty store, with the deployment's tutorials page and an opener that only
// records.
struct TutorialWorld {
    // Declared before root so that it is destroyed after it: root is built on the shell's
    // preferences and on a reference to its service pack.
    test::Shell shell;
    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
    std::unique_ptr<Plenwick> root;

    // The theme mode goes into the preferences before the root is built, so the root starts with
    // it. The size is set before show, so the first visible layout is already the narrow or the
    // wide one.
    explicit TutorialWorld(QSize size, const char *themeMode = "light")
    {
        shell.prefs->setString(u"themeMode"_s, QString::fromUtf8(themeMode));
        ProductLinks links;
        links.pages.tutorialsPage = tutorialsPage;
        links.opener = opener;
        root = std::make_unique<Plenwick>(
            std::nullopt, shell.prefs, *shell.servicePack, false, links);
        root->resize(size);
        root->show();
        settle();
        // EXPECT is needed here because a fatal ASSERT returns from the function, which a
        // constructor does not allow. A timeout is therefore recorded as a failure while the test
        // body still runs.
        EXPECT_TRUE(test::waitUntil([&] { return !test::listOf(*root)->isLoading(); }));
        settle();
    }

    // "View Beginner Tutorial" on the empty state the layout shows.
    BeginnerTutorial *openTutorial()
    {
        // The button is pressed by its key, and the cast gives null when something other than the
        // tutorial ends up on top. Callers therefore assert the result before using it.
        test::pressKey(root.get(), u"view_tutorial"_s);
        return qobject_cast<BeginnerTutorial *>(root->navigator()->topContent());
    }
};

// One layout with its window size, the layout expected at that size, and the wording and picture
// names that belong to it.
struct LayoutCase {
    const char *name;
    QSize size;
    bool wide;
    const char *verb; // how the text tells the user to act
    const char *picturePrefix;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failure messages
// instead of the raw bytes of the struct. It has to stay in the namespace of LayoutCase.
void PrintTo(const LayoutCase &c, std::ostream *os)
{
    *os << c.name;
}

class TutorialLayouts : public testing::TestWithParam<LayoutCase> {};

// Follows one visit from the list to the page and back, comparing the content with what the same
// layout's text function yields.
TEST_P(TutorialLayouts, AFullPageOfItsOwnTextThenBackToTheList)
{
    const LayoutCase &c = GetParam();
    TutorialWorld world(c.size);
    // Confirms that the window size really produced the intended layout. Without it, a moved width
    // threshold would show up as puzzling text differences further down.
    ASSERT_EQ(test::listOf(*world.root)->isWide(), c.wide);
    BeginnerTutorial *page = world.openTutorial();
    ASSERT_TRUE(page);
    EXPECT_TRUE(world.shell.eventNames().contains(u"LandingTutorial"_s));
    Navigator *navigator = world.root->navigator();
    // The list is entry 0 and the tutorial entry 1, so the depth is 2 now and 1 again after the
    // back button.
    ASSERT_EQ(navigator->depth(), 2);
    EXPECT_EQ(navigator->kindAt(1), RouteKind::page);

    EXPECT_EQ(page->text(), beginnerTutorialText(c.wide, tutorialsPage));
    EXPECT_TRUE(page->text().startsWith(u"# Create Your First Plenwick Pipeline\n"_s));
    EXPECT_TRUE(page->text().contains(QString::fromUtf8(c.verb) + u" \"Create a New Pipeline\""_s));
    // The placeholder for the tutorials page must be gone from the text, and the next check finds
    // the configured address in its place as a Markdown link target.
    EXPECT_FALSE(page->text().contains(tutorialsPageMark));
    EXPECT_TRUE(page->text().contains(u"]("_s + tutorialsPage + u")"_s));
    QStringList pictures;
    // Builds the expected addresses in reading order: for the narrow layout n = 1 gives
    // qrc:/assets/begin_m_1.png, for the wide one qrc:/assets/begin_1.png. The lists are compared
    // whole, so a swapped or repeated picture fails too.
    for (int n = 1; n <= 10; ++n)
        pictures.append(u"qrc:/assets/"_s + QString::fromUtf8(c.picturePrefix) + QString::number(n)
            + u".png"_s);
    EXPECT_EQ(page->pictures(), pictures);
    EXPECT_EQ(page->loadedPictureCount(), 10);

    auto *title = find<QLabel>(page, u"app_bar_title"_s);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), u"Beginner Tutorial"_s);
    QTextBrowser *view = page->view();
    EXPECT_EQ(view->textInteractionFlags(), Qt::NoTextInteraction);
    EXPECT_GT(view->verticalScrollBar()->maximum(), 0); // the text scrolls

    test::pressKey(page, u"back_button"_s);
    EXPECT_EQ(navigator->depth(), 1);
    EXPECT_TRUE(test::listOf(*world.root));
}

// The last argument turns the name field into the test name suffix, so names must be unique and
// hold nothing but letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(BeginnerTutorial, TutorialLayouts,
    testing::Values(LayoutCase { "narrow", { 420, 800 }, false, "tap", "begin_m_" },
        LayoutCase { "wide", { 1300, 800 }, true, "click", "begin_" }),
    [](const auto &info) { return std::string(info.param.name); });

// Compares the two texts without a window: both need the same headings and a similar length, while
// the verbs and quoted button labels must fit the layout each text describes.
TEST(BeginnerTutorial, BothTextsAreAboutAsLongAndTellTheirLayoutsWay)
{
    const QString wide = beginnerTutorialText(true, tutorialsPage);
    const QString narrow = beginnerTutorialText(false, tutorialsPage);
    for (const QString &text : { wide, narrow }) {
        EXPECT_GT(text.size(), 6500);
        EXPECT_LT(text.size(), 8500);
        for (const char *heading :
            { "## Example Data", "## Objective", "## Getting Started", "### Step 1", "### Step 2",
                "### Step 3", "### Step 4", "### Step 5", "## What's next?" })
            EXPECT_TRUE(text.contains(QString::fromUtf8(heading))) << heading;
    }
    // The search for "click" ignores case, so it also catches a sentence that begins with "Click".
    // The wide text is checked for the capitalized "Tap " with its space.
    EXPECT_FALSE(narrow.contains(u"click"_s, Qt::CaseInsensitive));
    EXPECT_FALSE(wide.contains(u"Tap "_s));
    for (const char *button : { "\"Add stage\"", "\"Add condition\"", "\"Add group column\"",
             "\"Add output\"", "\"Run pipeline\"" }) {
        EXPECT_TRUE(wide.contains(QString::fromUtf8(button))) << button;
        EXPECT_FALSE(narrow.contains(QString::fromUtf8(button))) << button;
    }
    EXPECT_TRUE(narrow.contains(u"tap the pipeline and choose \"Run\""_s));
}

// Ties the example table in the text to the bundled CSV, so that changing one without the other
// fails.
TEST(BeginnerTutorial, TheExampleRowsAreRowsOfTheSampleFile)
{
    const QString tracks = QString::fromUtf8(readAsset(u"tracks.csv"_s));
    const QString text = beginnerTutorialText(true, tutorialsPage);
    int rows = 0;
    for (const QString &line : text.split(u'\n')) {
        // Table lines count when they start with a bar and a space. The header is skipped by its
        // first column name, and a separator written as |---| does not match the prefix at all.
        if (!line.startsWith(u"| "_s) || line.startsWith(u"| track_name"_s))
            continue;
        // Drops the leading "| " and the trailing " |", four characters together. For "| a | b |",
        // nine characters long, mid(2, 5) leaves "a | b", which splits into a and b and is looked
        // up as "a,b". The lookup is a plain substring search, so a cell that the CSV has to quote
        // would not match.
        QStringList cells = line.mid(2, line.size() - 4).split(u" | "_s);
        EXPECT_TRUE(tracks.contains(cells.join(u','))) << line.toStdString();
        ++rows;
    }
    // Guards the loop against passing with no rows matched at all.
    EXPECT_EQ(rows, 6);
}

// Reads the image sizes from the laid-out document rather than from the files, since these are the
// sizes the view draws.
TEST(BeginnerTutorial, PicturesFitTheViewAndAreNeverEnlarged)
{
    for (const bool wide : { false, true }) {
        SCOPED_TRACE(wide ? "wide" : "narrow");
        TutorialWorld world(wide ? QSize(1300, 800) : QSize(420, 800));
        BeginnerTutorial *page = world.openTutorial();
        ASSERT_TRUE(page);
        // The pixel size of the picture files for this layout. It is the upper bound for the width
        // and the source of the expected aspect ratio.
        const QSize natural = wide ? QSize(1280, 800) : QSize(480, 900);
        const int viewWidth = page->view()->viewport()->width();
        int seen = 0;
        QTextDocument *document = page->view()->document();
        // A QTextDocument keeps images as fragments with an image format inside its text blocks,
        // so finding them takes a walk over every fragment of every block.
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                if (!it.fragment().charFormat().isImageFormat())
                    continue;
                const QTextImageFormat image = it.fragment().charFormat().toImageFormat();
                EXPECT_LE(image.width(), natural.width());
                EXPECT_LT(image.width(), viewWidth);
                // Height over width must stay 800/1280 = 0.625 for wide pictures and 900/480 =
                // 1.875 for narrow ones. The tolerance leaves room for rounding when a picture is
                // scaled down.
                EXPECT_NEAR(image.height() / image.width(),
                    double(natural.height()) / natural.width(), 0.01);
                ++seen;
            }
        }
        EXPECT_EQ(seen, 10);
    }
}

// Taps the exact spot of a link and then checks each way the tap could have had an effect: the
// opener, the browser's own source, the navigator, the document and the selection.
TEST(BeginnerTutorial, LinksAreShownButInert)
{
    TutorialWorld world({ 420, 800 });
    BeginnerTutorial *page = world.openTutorial();
    ASSERT_TRUE(page);
    QTextBrowser *view = page->view();
    // The closing link, scrolled into view.
    QTextDocument *document = view->document();
    // The returned cursor selects the match and stands at its end. QTextCursor::charFormat
    // describes the character before the cursor, here the last one of the link.
    const QTextCursor link = document->find(u"Plenwick tutorials"_s);
    ASSERT_FALSE(link.isNull());
    EXPECT_TRUE(link.charFormat().isAnchor());
    EXPECT_EQ(link.charFormat().anchorHref(), tutorialsPage);
    QTextCursor middle(document);
    // Aims for the middle of the link, because a point at either edge could resolve to the
    // neighbouring character.
    middle.setPosition((link.selectionStart() + link.selectionEnd()) / 2);
    view->setTextCursor(middle);
    view->ensureCursorVisible();
    settle();
    const QPoint at = view->cursorRect(middle).center();
    ASSERT_TRUE(view->viewport()->rect().contains(at));
    // Proves that the point lies on the link. Otherwise a tap beside it would satisfy all the
    // checks below.
    EXPECT_EQ(view->anchorAt(at), tutorialsPage);

    // The cursor rectangle is in viewport coordinates, while the tap is sent to the root, hence
    // the mapping.
    test::tapAt(world.root.get(), view->viewport()->mapTo(world.root.get(), at));
    settle();
    EXPECT_TRUE(world.opener->opened.isEmpty());
    // QTextBrowser follows a link by changing its source, so an empty source shows that it did not
    // navigate by itself.
    EXPECT_TRUE(view->source().isEmpty());
    EXPECT_EQ(world.root->navigator()->topContent(), page);
    EXPECT_TRUE(view->document()->toPlainText().startsWith(u"Create Your First"_s));
    EXPECT_FALSE(view->textCursor().hasSelection());
}

// Both keys go to the text view and not to the page, because the view holds the focus while the
// user reads.
TEST(BeginnerTutorial, EscapeGoesBackAndTheKeyboardScrolls)
{
    TutorialWorld world({ 420, 800 });
    BeginnerTutorial *page = world.openTutorial();
    ASSERT_TRUE(page);
    QTextBrowser *view = page->view();
    view->setFocus();
    // sendEvent delivers at once and does not take ownership, so an event on the stack is fine
    // here; postEvent would need one on the heap.
    QKeyEvent pageDown(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(view, &pageDown);
    EXPECT_GT(view->verticalScrollBar()->value(), 0);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(view, &escape);
    settle();
    EXPECT_EQ(world.root->navigator()->depth(), 1);
}

// One screenshot: its file name, which is also the test name, together with the theme, the layout
// and the scroll position.
struct TutorialShot {
    const char *name;
    const char *themeMode;
    bool wide;
    bool scrolled; // down to the pictures of the stages
};

void PrintTo(const TutorialShot &c, std::ostream *os)
{
    *os << c.name;
}

class TutorialShots : public testing::TestWithParam<TutorialShot> {};

// Saves a picture for people to look at. The test itself does not compare pixels.
TEST_P(TutorialShots, BothVariants)
{
    const TutorialShot &c = GetParam();
    TutorialWorld world(c.wide ? QSize(1300, 820) : QSize(420, 820), c.themeMode);
    BeginnerTutorial *page = world.openTutorial();
    ASSERT_TRUE(page);
    if (c.scrolled) {
        QTextDocument *document = page->view()->document();
        const QTextCursor step = document->find(u"Step 3: Create stages"_s);
        ASSERT_FALSE(step.isNull());
        // The block rectangle is in document coordinates, the same units as the scroll bar's
        // value, so its top brings the heading to the upper edge of the view. The scroll bar
        // clamps a value beyond its range.
        const QRectF block = document->documentLayout()->blockBoundingRect(step.block());
        page->view()->verticalScrollBar()->setValue(int(block.top()));
    }
    settle();
    const QString path = test::saveScreenshot(world.root.get(), QString::fromUtf8(c.name));
    // QFileInfo reports size 0 for a file that does not exist, so this catches a failed save as
    // well as a nearly empty image.
    EXPECT_GT(QFileInfo(path).size(), 1000);
}

INSTANTIATE_TEST_SUITE_P(Screenshots, TutorialShots,
    testing::Values(TutorialShot { "tutorial_wide_light", "light", true, false },
        TutorialShot { "tutorial_wide_dark", "dark", true, false },
        TutorialShot { "tutorial_wide_stages_light", "light", true, true },
        TutorialShot { "tutorial_narrow_light", "light", false, false },
        TutorialShot { "tutorial_narrow_dark", "dark", false, false },
        TutorialShot { "tutorial_narrow_stages_dark", "dark", false, true }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace plenwick
