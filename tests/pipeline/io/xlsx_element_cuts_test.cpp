// Cuts fall just past an element's end tags (rows, shared string items) outside comments,
// CDATA sections and processing instructions, wherever the text's arrivals split it.
#include "pipeline/io/xlsx/xlsx_element_cuts.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace plenwick {
namespace xlsx_element_cuts_test {

// The cuts a reader makes that gets the text `step` bytes at a time: each offset from the
// start of the whole text.
std::vector<size_t> cutsOf(
    const std::string &element, const std::string &text, size_t minimum, size_t step)
{
    // Cuts come back as offsets into `pending`, so `dropped` adds up what was already erased to
    // turn them into offsets in the whole text.
    std::vector<size_t> cuts;
    XlsxElementCuts scanner(element);
    std::string pending;
    size_t dropped = 0;
    for (size_t at = 0; at < text.size(); at += step) {
        pending.append(text, at, step);
        // One arrival can complete several elements, so the scanner is asked until it has none
        // left. With PlainRows arriving whole, it returns 15 and then 11, recorded as 15 and 26.
        for (size_t cut; (cut = scanner.next(pending, minimum)) != XlsxElementCuts::none;) {
            dropped += cut;
            cuts.push_back(dropped);
            pending.erase(0, cut);
            // Erasing moves the rest of the text to offset 0, so the scanner must forget its old
            // position before the next call.
            scanner.restart();
        }
    }
    return cuts;
}

struct CutCase {
    std::string name;
    std::string element;
    std::string text;
    // Counts from the last cut, not from the start of the text. With 12 and three rows of 11
    // bytes, the end at 11 is passed over, 22 is cut, and the 11 bytes left are too few for
    // another.
    size_t minimum = 0;
    std::vector<size_t> cuts;
};

// GoogleTest finds this by argument-dependent lookup and shows the name in place of the object's
// raw bytes.
void PrintTo(const CutCase &c, std::ostream *out)
{
    *out << c.name;
}

class XlsxElementCutCases : public testing::TestWithParam<CutCase> {};

TEST_P(XlsxElementCutCases, CutsPastElementEndsOnly)
{
    const CutCase &c = GetParam();
    // The whole text at once, then single bytes so that every tag is split, then sevens that split
    // tags at varying places. The cuts must not depend on the step.
    for (const size_t step : { c.text.size(), size_t(1), size_t(7) })
        EXPECT_EQ(cutsOf(c.element, c.text, c.minimum, step), c.cuts)
            << "arriving " << step << " at a time";
}

INSTANTIATE_TEST_SUITE_P(XlsxElementCuts, XlsxElementCutCases,
    testing::Values(CutCase { "PlainRows", "row", "<row><c/></row><row></row>x", 0, { 15, 26 } },
        CutCase { "PrefixedAndSpaced", "row", "<x:row></x:row><row></row \n>", 0, { 15, 28 } },
        CutCase { "NotARow", "row", "<arrow></arrow><rows></rows><a:b:row></a:b:row>", 0, {} },
        CutCase { "InAComment", "row", "<!-- </row> --><row></row>", 0, { 26 } },
        CutCase { "InCharacterData", "row", "<t><![CDATA[</row>]]></t></row>", 0, { 31 } },
        CutCase { "InAnInstruction", "row", "<?pi </row> ?></row>", 0, { 20 } },
        CutCase { "TextThatLooksLikeMarkup", "row", "a ! b ? c --> ]]> ?></row>", 0, { 26 } },
        CutCase { "NotBeforeTheMinimum", "row", "<row></row><row></row><row></row>", 12, { 22 } },
        CutCase { "AnEmptyPrefix", "row", "<:row></:row></row>", 0, { 19 } },
        CutCase { "Items", "si", "<si><t>a</t></si><x:si></x:si >", 0, { 17, 31 } },
        CutCase { "NotAnItem", "si", "<t>si</t></psi></sis><!-- </si> --></si>", 0, { 40 } },
        CutCase { "ItemEndInCharacterData", "si", "<si><t><![CDATA[</si>]]></t></si>", 0, { 33 } },
        CutCase { "ItemEndInAnInstruction", "si", "<?x </si>?></si>", 0, { 16 } }),
    [](const testing::TestParamInfo<CutCase> &info) { return info.param.name; });

} // namespace xlsx_element_cuts_test
} // namespace plenwick
