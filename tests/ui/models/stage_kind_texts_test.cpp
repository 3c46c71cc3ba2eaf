/*
 * Checks that the UTF-16 result picture for the group stage reads as expected.
 */
#include "ui/models/stage_kind_texts.h"

#include <gtest/gtest.h>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;

TEST(StageKindTexts, GroupResultPicture)
{
    EXPECT_EQ(QString::fromUtf16(stageKindTexts(StageType::group).resultPicture), u"bb|v3"_s);
}

} // namespace
} // namespace plenwick
