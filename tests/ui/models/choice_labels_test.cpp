/*
 * Checks two lookups of the choice tables: the column type an InvalidOp belongs to and the label
 * of a ShareInputType.
 */
#include "ui/models/choice_labels.h"

#include <gtest/gtest.h>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;

TEST(ChoiceLabels, InvalidOpColumnTypeAndShareInputLabel)
{
    EXPECT_EQ(invalidOpInfo(InvalidOp::stopD).columnType, ColumnType::date);
    EXPECT_EQ(shareInputTypeLabel(ShareInputType::empty), u"Empty Table (User input row count)"_s);
}

} // namespace
} // namespace plenwick
