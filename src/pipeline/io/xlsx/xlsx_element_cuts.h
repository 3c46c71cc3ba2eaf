#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plenwick {

// Finds where a part's XML may be cut so that the pieces parse on their own: just past the
// end tag of an element of one name (for "row": "</row>", "</x:row>", "</row >"), never
// inside a comment, a CDATA section or a processing instruction. A lexical scan, not a parse, so it
// runs far ahead of one: in text that is not well formed a cut may fall anywhere, which the parse
// of the pieces then shows.
//
// The text grows between calls (more of the part inflated) and always starts at the last
// cut, or at the part's start; the scan goes on where it stopped.
class XlsxElementCuts {
public:
    static constexpr size_t none = std::string_view::npos;

    // `name`: the element's local name.
    explicit XlsxElementCuts(std::string_view name) : m_name(name) {}

    // The first cut at or past `minimum` in the text seen so far, or none until more is in.
    size_t next(std::string_view text, size_t minimum);
    // The text now starts at the cut last given.
    void restart();

private:
    enum class State { Content, Comment, CharacterData, Instruction };

    std::string m_name;
    State m_state = State::Content;
    size_t m_position = 0; // all before it is scanned
};

} // namespace plenwick
