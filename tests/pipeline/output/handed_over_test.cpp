/*
 * Checks the list of files handed over: a new name goes to the end, while a known name keeps its
 * place and takes the new saver.
 */
#include "pipeline/output/handed_over.h"

#include <gtest/gtest.h>

using namespace plenwick;
using namespace Qt::StringLiterals;

namespace handed_over_test {

FileSaverPtr saverOf(const QString &extension)
{
    return std::make_shared<FileSaver>(extension);
}

TEST(HandedOver, ANameHandedOverAgainReplacesTheFileInItsPlace)
{
    HandedOver handed;
    const FileSaverPtr first = saverOf(u"csv"_s);
    const FileSaverPtr later = saverOf(u"csv"_s);
    handed.add(u"a.csv"_s, first);
    handed.add(u"b.json"_s, saverOf(u"json"_s));
    handed.add(u"a.csv"_s, later);
    handed.add(u"A.csv"_s, saverOf(u"csv"_s));
    // Four calls leave three entries, because names are compared with their case: the second a.csv
    // replaces entry 0, but A.csv is added.
    ASSERT_EQ(handed.size(), 3u);
    EXPECT_EQ(handed.files[0].first, u"a.csv"_s);
    EXPECT_EQ(handed.files[0].second, later);
    EXPECT_EQ(handed.files[1].first, u"b.json"_s);
    EXPECT_EQ(handed.files[2].first, u"A.csv"_s);
}

TEST(HandedOver, ManyFilesKeepTheirOrderAndTheirReplacements)
{
    HandedOver handed;
    // An add() that searched the whole list would need about 1.25 billion comparisons here.
    constexpr int count = 50'000;
    for (int i = 0; i < count; ++i)
        handed.add(u"f%1.csv"_s.arg(i), saverOf(u"csv"_s));
    // Every tenth name again, newest last.
    std::vector<FileSaverPtr> replacements;
    for (int i = count - 10; i >= 0; i -= 10) {
        replacements.push_back(saverOf(u"csv"_s));
        handed.add(u"f%1.csv"_s.arg(i), replacements.back());
    }
    ASSERT_EQ(handed.size(), size_t(count));
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(handed.files[size_t(i)].first, u"f%1.csv"_s.arg(i));
    // Walks down from 49,990 as the replacing loop did, which keeps r in step with the 5,000
    // replacements.
    size_t r = 0;
    for (int i = count - 10; i >= 0; i -= 10)
        ASSERT_EQ(handed.files[size_t(i)].second, replacements[r++]);
}

} // namespace handed_over_test
