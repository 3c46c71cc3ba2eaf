// Cuts fall just past row end tags outside comments, CDATA sections and processing
// instructions, wherever the text's arrivals split it.
#include "pipeline/io/xlsx/xlsx_row_cuts.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace plenwick {
namespace xlsx_row_cuts_test {

// The cuts a reader makes that gets the text `step` bytes at a time: each offset from the
// start of the whole text.
std::vector<size_t> cutsOf(const std::string &text, size_t minimum, size_t step)
{
    std::vector<size_t> cuts;
    XlsxRowCuts scanner;
    std::string pending;
    size_t dropped = 0;
    for (size_t at = 0; at < text.size(); at += step) {
        pending.append(text, at, step);
        for (size_t cut; (cut = scanner.next(pending, minimum)) != XlsxRowCuts::none;) {
            dropped += cut;
            cuts.push_back(dropped);
            pending.erase(0, cut);
            scanner.restart();
        }
    }
    return cuts;
}

struct CutCase {
    std::string name;
    std::string text;
    size_t minimum = 0;
    std::vector<size_t> cuts;
};

void PrintTo(const CutCase &c, std::ostream *out)
{
    *out << c.name;
}

class XlsxRowCutCases : public testing::TestWithParam<CutCase> {};

TEST_P(XlsxRowCutCases, CutsPastRowEndsOnly)
{
    const CutCase &c = GetParam();
    for (const size_t step : { c.text.size(), size_t(1), size_t(7) })
        EXPECT_EQ(cutsOf(c.text, c.minimum, step), c.cuts) << "arriving " << step << " at a time";
}

INSTANTIATE_TEST_SUITE_P(XlsxRowCuts, XlsxRowCutCases,
    testing::Values(CutCase { "PlainRows", "<row><c/></row><row></row>x", 0, { 15, 26 } },
        CutCase { "PrefixedAndSpaced", "<x:row></x:row><row></row \n>", 0, { 15, 28 } },
        CutCase { "NotARow", "<arrow></arrow><rows></rows><a:b:row></a:b:row>", 0, {} },
        CutCase { "InAComment", "<!-- </row> --><row></row>", 0, { 26 } },
        CutCase { "InCharacterData", "<t><![CDATA[</row>]]></t></row>", 0, { 31 } },
        CutCase { "InAnInstruction", "<?pi </row> ?></row>", 0, { 20 } },
        CutCase { "TextThatLooksLikeMarkup", "a ! b ? c --> ]]> ?></row>", 0, { 26 } },
        CutCase { "NotBeforeTheMinimum", "<row></row><row></row><row></row>", 12, { 22 } },
        CutCase { "AnEmptyPrefix", "<:row></:row></row>", 0, { 19 } }),
    [](const testing::TestParamInfo<CutCase> &info) { return info.param.name; });

} // namespace xlsx_row_cuts_test
} // namespace plenwick
