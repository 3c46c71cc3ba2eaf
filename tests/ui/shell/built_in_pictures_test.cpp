/*
 * Checks the bundled images themselves, without any window: each is read with readAsset, held to a
 * byte limit, decoded and compared with its expected pixel size. The tutorial pictures run as one
 * parameterized test per file, and the backdrop also has its average colour checked.
 */
#include "ui/shell/assets.h"

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>
#include <ostream>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;

struct PictureCase {
    std::string name; // under assets/
    QSize size;
};

void PrintTo(const PictureCase &c, std::ostream *os)
{
    *os << c.name;
}

// The ten pictures of each layout: wide ones for a 1280 x 800 window, narrow ones for a
// phone-sized 480 x 900.
std::vector<PictureCase> tutorialPictures()
{
    std::vector<PictureCase> cases;
    for (int n = 1; n <= 10; ++n) {
        cases.push_back({ "begin_" + std::to_string(n) + ".png", { 1280, 800 } });
        cases.push_back({ "begin_m_" + std::to_string(n) + ".png", { 480, 900 } });
    }
    return cases;
}

class TutorialPicture : public testing::TestWithParam<PictureCase> {};

// The format is named explicitly, so a file with other content under a .png name does not decode.
// The null check is fatal because the size of a null image says nothing.
TEST_P(TutorialPicture, DecodesAtItsLayoutsSizeAndStaysSmall)
{
    const QByteArray bytes = readAsset(QString::fromStdString(GetParam().name));
    EXPECT_LT(bytes.size(), 300 * 1024);
    const QImage picture = QImage::fromData(bytes, "PNG");
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), GetParam().size);
}

INSTANTIATE_TEST_SUITE_P(
    BuiltInPictures, TutorialPicture, testing::ValuesIn(tutorialPictures()), [](const auto &info) {
        // GoogleTest names may hold only letters, digits and underscores, so begin_m_1.png becomes
        // begin_m_1_png. The cast matters because isalnum is undefined for negative char values.
        std::string name = info.param.name;
        for (char &c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(BuiltInPictures, TheShareBackdropIsALargeDarkBluePicture)
{
    const QByteArray bytes = readAsset(u"bg3d1.jpg"_s);
    EXPECT_LT(bytes.size(), 400 * 1024);
    const QImage picture = QImage::fromData(bytes, "JPG");
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(1920, 1080));
    // Its average colour: dark, and blue above all.
    const QColor mean
        = QColor(picture.scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).pixel(0, 0));
    EXPECT_LT(mean.lightness(), 90);
    EXPECT_GT(mean.blue(), mean.red() + 20);
    EXPECT_GT(mean.blue(), mean.green() + 20);
}

} // namespace
} // namespace plenwick
