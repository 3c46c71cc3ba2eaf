/*
 * Checks the walk that rewrites {::COLUMN:id} and {::VAR:id} fields in a text through a callback.
 * markField plays the callback and gives each kind its own visible mark, so a result shows which
 * fields were passed on and as what. Fields of another kind or without an id disappear, and a
 * callback that returns no value makes the whole rewrite return none.
 */
#include "ui/models/column_aware_walk.h"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;

struct WalkCase {
    const char *name;
    QString text;
    // No value means the walk was given up, which differs from an empty result: the case named
    // empty expects a value holding an empty text.
    std::optional<QString> rewritten;
};

void PrintTo(const WalkCase &c, std::ostream *os)
{
    *os << c.name;
}

// Columns become "<id>", variables "$id"; the id "stop" gives up the walk.
std::optional<QString> markField(const QString &id, bool isVar)
{
    if (id == u"stop")
        return std::nullopt;
    return isVar ? u'$' + id : u'<' + id + u'>';
}

class ColumnAwareWalks : public testing::TestWithParam<WalkCase> {};

TEST_P(ColumnAwareWalks, RewritesFields)
{
    const WalkCase &c = GetParam();
    const std::optional<QString> rewritten = rewriteColumnAwareFields(c.text, markField);
    // Has to stop the test on a mismatch, because c.rewritten is dereferenced below whenever the
    // walk gave a result.
    ASSERT_EQ(rewritten.has_value(), c.rewritten.has_value());
    if (rewritten) {
        EXPECT_EQ(rewritten->toStdString(), c.rewritten->toStdString());
    }
}

INSTANTIATE_TEST_SUITE_P(ColumnAware, ColumnAwareWalks,
    testing::Values(WalkCase { "plain", u"no fields here"_s, u"no fields here"_s },
        WalkCase { "empty", QString(), QString() },
        WalkCase { "column", u"a {::COLUMN:c1} b"_s, u"a <c1> b"_s },
        WalkCase { "variable", u"{::VAR:v1}!"_s, u"$v1!"_s },
        WalkCase { "without id", u"x{::COLUMN}y"_s, u"xy"_s },
        WalkCase { "other kind", u"x{::DATE:yyyy}y"_s, u"xy"_s },
        WalkCase { "given up", u"a {::COLUMN:stop} b"_s, std::nullopt }),
    [](const testing::TestParamInfo<WalkCase> &info) {
        std::string name = info.param.name;
        // gtest allows no blanks in parameterized test names, so "without id" is registered as
        // without_id.
        for (char &character : name) {
            if (character == ' ')
                character = '_';
        }
        return name;
    });

} // namespace
} // namespace plenwick
