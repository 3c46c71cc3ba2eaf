/*
 * Checks the small table pictures used for stage types and the sheet that offers them. The picture
 * tests paint a TableBlock from its pattern string onto a transparent image and read single pixels
 * back, so they depend on the geometry noted above the colour constants. The sheet tests open the
 * dialog on a test navigator, let it settle, then choose a card or dismiss the sheet and look at
 * what the callback received. There the pictures are compared by pattern text, not by pixels.
 */
#include "ui/editor/custom_list_item_two.h"
#include "ui/editor/editor_test_support.h"
#include "ui/editor/stage_type_dialog.h"
#include "ui/editor/table_block.h"
#include "ui/shell/shell_fixture.h"
#include "ui/ui_test_support.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <gtest/gtest.h>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::find;
using test::settle;

// On a 240 by 208 canvas: u = 20, so rows lie at y = 20, 104 and 188; a dot spans x 0 to
// 40, a plain bar 60 to 237.4; the v2 pieces 60 to 148.7 and 178.3 on; the v3 thirds meet
// at 119.1 and 178.3.
constexpr QRgb none = 0;
constexpr QRgb blue = 0xFF2196F3;
constexpr QRgb green = 0xFF4CAF50;
constexpr QRgb orange = 0xFFFF9800;

struct Probe {
    QPoint at;
    QRgb colour;
};

// One pattern, the variant expected after painting and the pixels to sample. The `none` probes
// count as much as the coloured ones: they pin down gaps, row ends and rows that must stay blank.
struct BlockCase {
    const char *name;
    QString pattern;
    std::optional<QString> variant;
    std::vector<Probe> probes;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of the struct's bytes.
void PrintTo(const BlockCase &c, std::ostream *out)
{
    *out << c.name;
}

// Takes the block by non-const reference because painting is what sets its variant.
QImage painted(TableBlock &block)
{
    QImage image(240, 208, QImage::Format_ARGB32);
    // A new QImage has undefined contents; clearing it makes untouched pixels read back as `none`.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    block.paint(painter, QSizeF(image.size()));
    return image;
}

class TableBlockCases : public testing::TestWithParam<BlockCase> {};

TEST_P(TableBlockCases, ShapesAndColours)
{
    TableBlock block(GetParam().pattern);
    // The variant is unknown until the first paint, even for a pattern that ends in "|v3".
    EXPECT_FALSE(block.variant());
    const QImage image = painted(block);
    EXPECT_EQ(block.variant(), GetParam().variant);
    for (const Probe &probe : GetParam().probes) {
        // The coordinates are streamed before std::hex, so they print in decimal and the pixel in
        // hexadecimal.
        EXPECT_EQ(image.pixel(probe.at), probe.colour)
            << "at " << probe.at.x() << "," << probe.at.y() << " got " << std::hex
            << image.pixel(probe.at);
    }
}

// In a row the first letter colours the dot and the second the bar: "xb" leaves x = 20 blank and
// paints x = 150 blue. With v3 the bar becomes blue, green and orange thirds, hit at 90, 148 and
// 210. With v2, x = 163 falls in the gap, and 239 is painted although a plain bar has ended by
// then. A second "|", as in "bb|v3|x", leaves the block without a variant, so its bar is blue
// throughout.
INSTANTIATE_TEST_SUITE_P(TableBlock, TableBlockCases,
    testing::Values(BlockCase { "two_rows", u"bb:gg"_s, std::nullopt,
                        { { { 20, 20 }, blue }, { { 100, 20 }, blue }, { { 236, 20 }, blue },
                            { { 20, 104 }, green }, { { 150, 104 }, green }, { { 50, 20 }, none },
                            { { 239, 20 }, none }, { { 20, 188 }, none }, { { 20, 62 }, none } } },
        BlockCase { "three_thirds", u"bb|v3"_s, u"v3"_s,
            { { { 20, 20 }, blue }, { { 90, 20 }, blue }, { { 148, 20 }, green },
                { { 210, 20 }, orange }, { { 20, 104 }, none }, { { 150, 104 }, none } } },
        BlockCase { "split_bars", u"bb:gg:oo|v2"_s, u"v2"_s,
            { { { 100, 20 }, blue }, { { 163, 20 }, none }, { { 200, 20 }, blue },
                { { 100, 104 }, green }, { { 163, 104 }, none }, { { 239, 104 }, green },
                { { 20, 188 }, orange }, { { 200, 188 }, orange }, { { 50, 188 }, none } } },
        BlockCase { "empty_row_keeps_its_place", u"bb::gg"_s, std::nullopt,
            { { { 20, 20 }, blue }, { { 20, 104 }, none }, { { 150, 104 }, none },
                { { 20, 188 }, green }, { { 150, 188 }, green } } },
        BlockCase { "two_bars_plain", u"bb|v3|x"_s, std::nullopt,
            { { { 20, 20 }, blue }, { { 148, 20 }, blue }, { { 210, 20 }, blue } } },
        BlockCase { "unknown_letter_keeps_its_place", u"xb:bx"_s, std::nullopt,
            { { { 20, 20 }, none }, { { 150, 20 }, blue }, { { 20, 104 }, blue },
                { { 150, 104 }, none } } },
        BlockCase { "every_letter", u"cc:hh:pp"_s, std::nullopt,
            { { { 20, 20 }, 0xFF009688 }, { { 150, 104 }, 0xFFE91E63 },
                { { 150, 188 }, 0xFFFF5722 } } }),
    [](const testing::TestParamInfo<BlockCase> &info) { return std::string(info.param.name); });

TEST(TableBlock, GreyIsDrawnAtAlpha204)
{
    TableBlock block(u"nn"_s);
    const QImage image = painted(block);
    for (const QPoint at : { QPoint(20, 20), QPoint(150, 20) }) {
        const QColor colour = image.pixelColor(at);
        EXPECT_EQ(colour.alpha(), 204);
        // The blend works on premultiplied colour, so a channel can come back one off: 117 * 204 /
        // 255 = 93.6 is stored as 94, which reads back as 117.5 before rounding.
        EXPECT_NEAR(colour.red(), 0x75, 1);
        EXPECT_NEAR(colour.green(), 0x75, 1);
        EXPECT_NEAR(colour.blue(), 0x75, 1);
    }
}

TEST(TableBlock, TheVariantStaysAcrossPaints)
{
    TableBlock block(u"bb|v2"_s);
    painted(block);
    EXPECT_EQ(block.variant(), u"v2"_s);
    painted(block);
    EXPECT_EQ(block.variant(), u"v2"_s);
    // The seven are b, g, o, c, h, p and n, the letters painted by the tests above.
    EXPECT_EQ(TableBlock::colorsMap().size(), 7u);
}

struct TypeCard {
    QString key;
    QString label;
    QString before;
    QString after;
};

TEST(StageTypeSheet, FiveCardsInOrderAndATapChoosesOne)
{
    auto navigator = test::makeNavigator({ 420, 800 });
    std::vector<std::optional<StageType>> received;
    auto outcome = test::watch(selectStageTypeDialog(navigator.get(), false,
        [&received](std::optional<StageType> type) { received.push_back(type); }));
    settle();
    QWidget *selector = find(navigator.get(), u"stage_type_selector"_s);
    ASSERT_TRUE(selector);
    const std::vector<TypeCard> expected = {
        { u"stage_type_filter"_s, u"Filter"_s, u"bb:gg:oo"_s, u"bb:gg"_s },
        { u"stage_type_sort"_s, u"Sort"_s, u"bb:gg:oo"_s, u"oo:gg:bb"_s },
        { u"stage_type_addColumn"_s, u"Add Column"_s, u"bb:gg:oo"_s, u"bb:gg:oo|v2"_s },
        { u"stage_type_updateColumn"_s, u"Update Column"_s, u"bb:gg:oo"_s, u"bc:gh:op"_s },
        { u"stage_type_group"_s, u"Group"_s, u"bb:bg:bo"_s, u"bb|v3"_s },
    };
    const auto cards = selector->findChildren<CustomListItemTwo *>();
    // Fatal, because the loop indexes `cards` by the expected entries. findChildren follows the
    // child list, so comparing by index checks the order too.
    ASSERT_EQ(cards.size(), 5);
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].key.toStdString());
        EXPECT_EQ(cards[qsizetype(i)]->objectName(), expected[i].key);
        EXPECT_EQ(cards[qsizetype(i)]->label(), expected[i].label);
        EXPECT_EQ(cards[qsizetype(i)]->accessibleName(), expected[i].label);
        EXPECT_EQ(cards[qsizetype(i)]->before()->block().pattern(), expected[i].before);
        EXPECT_EQ(cards[qsizetype(i)]->after()->block().pattern(), expected[i].after);
        EXPECT_EQ(cards[qsizetype(i)]->height(), 80);
        EXPECT_EQ(cards[qsizetype(i)]->before()->size(), QSize(30, 26));
        EXPECT_EQ(find<QLabel>(cards[qsizetype(i)], u"stage_type_label"_s)->width(), 180);
    }
    EXPECT_TRUE(received.empty());
    test::tap(cards[3]);
    settle();
    EXPECT_TRUE(outcome->done);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], StageType::updateColumn);
    EXPECT_FALSE(find(navigator.get(), u"stage_type_selector"_s));
}

TEST(StageTypeSheet, DismissalGivesNone)
{
    auto navigator = test::makeNavigator({ 1200, 800 });
    // A vector, not a plain optional: it tells one call without a type from no call at all.
    std::vector<std::optional<StageType>> received;
    auto outcome = test::watch(selectStageTypeDialog(navigator.get(), true,
        [&received](std::optional<StageType> type) { received.push_back(type); }));
    settle();
    ASSERT_TRUE(find(navigator.get(), u"stage_type_selector"_s));
    navigator->pop();
    settle();
    EXPECT_TRUE(outcome->done);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], std::nullopt);
}

TEST(StageTypeSheet, EnterOnAFocusedCardChoosesIt)
{
    auto navigator = test::makeNavigator({ 420, 800 });
    // Starts empty, so the last check passes only if the callback ran with a type.
    std::optional<StageType> received;
    auto outcome = test::watch(selectStageTypeDialog(
        navigator.get(), false, [&received](std::optional<StageType> type) { received = type; }));
    settle();
    auto *card = find<CustomListItemTwo>(navigator.get(), u"stage_type_group"_s);
    ASSERT_TRUE(card);
    card->setFocus();
    test::pressKey(card, Qt::Key_Return);
    settle();
    EXPECT_EQ(received, StageType::group);
}

} // namespace
} // namespace plenwick
