/*
 * Checks the helpers behind the tutorial screen: picking one of two markdown assets, filling the
 * page address into it, listing its pictures and sizing them for the column. The helpers are
 * called directly with literal input, so no window is built. Picture sizing is table driven, with
 * each FitCase giving a natural size, a column width and the expected result.
 */
#include "ui/models/tutorial_text.h"

#include <gtest/gtest.h>
#include <ostream>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;

TEST(TutorialText, TheVariantsAreTwoAssets)
{
    EXPECT_EQ(tutorialAssetName(true), u"tutorial/beginner_wide.md"_s);
    EXPECT_EQ(tutorialAssetName(false), u"tutorial/beginner_narrow.md"_s);
}

TEST(TutorialText, EveryMarkBecomesTheTutorialsPage)
{
    EXPECT_EQ(fillTutorialText(u"[a]({{tutorialsPage}}) and [b]({{tutorialsPage}})"_s,
                  u"https://docs.example.org/learn/"_s),
        u"[a](https://docs.example.org/learn/) and [b](https://docs.example.org/learn/)"_s);
    EXPECT_EQ(fillTutorialText(u"no link"_s, u"https://x.example/"_s), u"no link"_s);
}

TEST(TutorialText, PicturesInTheOrderOfTheText)
{
    // The sample mixes a picture with alt text, a plain link, one with empty alt text and a
    // relative path, so only the leading exclamation mark tells pictures from links.
    const QString markdown = u"# T\n\n![One](qrc:/assets/begin_1.png)\n\ntext [link](https://x/)"
                             "\n\n![](qrc:/assets/begin_2.png) ![Three](three.png)\n"_s;
    EXPECT_EQ(tutorialPictures(markdown),
        (QStringList {
            u"qrc:/assets/begin_1.png"_s, u"qrc:/assets/begin_2.png"_s, u"three.png"_s }));
    EXPECT_TRUE(tutorialPictures(u"[only a link](https://x/)"_s).isEmpty());
}

struct FitCase {
    const char *name;
    QSize natural;
    int available;
    QSize fitted;
};

void PrintTo(const FitCase &c, std::ostream *os)
{
    *os << c.name;
}

class PictureFit : public testing::TestWithParam<FitCase> {};

TEST_P(PictureFit, FitsTheColumnNeverEnlarged)
{
    EXPECT_EQ(fittedPictureSize(GetParam().natural, GetParam().available), GetParam().fitted);
}

// For 1280x800 in a width of 333, the height is 800 * 333 / 1280 = 208.125, cut to 208. A width of
// 0 still gives 1x1, but an empty picture stays 0x0.
INSTANTIATE_TEST_SUITE_P(TutorialText, PictureFit,
    testing::Values(FitCase { "wider_than_the_column", { 1280, 800 }, 640, { 640, 400 } },
        FitCase { "narrower_than_the_column", { 480, 900 }, 880, { 480, 900 } },
        FitCase { "exactly_the_column", { 480, 900 }, 480, { 480, 900 } },
        FitCase { "odd_ratio_rounds_down", { 1280, 800 }, 333, { 333, 208 } },
        FitCase { "no_room_keeps_a_pixel", { 1280, 800 }, 0, { 1, 1 } },
        FitCase { "empty_picture", { 0, 0 }, 500, { 0, 0 } }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace plenwick
