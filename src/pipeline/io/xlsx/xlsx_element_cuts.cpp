#include "pipeline/io/xlsx/xlsx_element_cuts.h"

#include <algorithm>
#include <cstring>

namespace plenwick {

namespace {

// Bytes at the end of the text scanned again with the next call, for a tag still coming in.
constexpr size_t lookBack = 80;
// A cut is found after a prefix of up to this many bytes.
constexpr size_t longestPrefix = 64;

constexpr std::string_view commentStart = "<!--";
constexpr std::string_view characterDataStart = "<![CDATA[";

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isPrefixByte(char c)
{
    return !isSpace(c) && c != '<' && c != '>' && c != '/' && c != ':' && c != '=' && c != '"'
        && c != '\'' && c != '&';
}

// The '<' of the first "<!" or "<?" that starts at or after `from`, or none.
size_t nextMarkup(std::string_view text, size_t from)
{
    size_t first = text.size();
    for (const char mark : { '!', '?' }) {
        for (size_t at = from + 1; at < first; ++at) {
            const void *found = std::memchr(text.data() + at, mark, first - at);
            if (!found)
                break;
            at = size_t(static_cast<const char *>(found) - text.data());
            if (text[at - 1] == '<') {
                first = at - 1;
                break;
            }
        }
    }
    return first == text.size() ? XlsxElementCuts::none : first;
}

// The end of the first end tag of `name` that starts at or after `from` and ends before `to`.
size_t elementEnd(std::string_view text, std::string_view name, size_t from, size_t to)
{
    const std::string_view content = text.substr(0, to);
    for (size_t at = content.find(name, from + 2); at != XlsxElementCuts::none;
         at = content.find(name, at + 1)) {
        size_t slash = at - 1;
        if (text[slash] == ':') {
            size_t prefix = slash;
            while (
                prefix > from && slash - prefix < longestPrefix && isPrefixByte(text[prefix - 1]))
                --prefix;
            if (prefix == slash || prefix < from + 2)
                continue; // no prefix, or the tag starts before `from`
            slash = prefix - 1;
        }
        if (slash < from + 1 || text[slash] != '/' || text[slash - 1] != '<')
            continue;
        size_t end = at + name.size();
        while (end < to && isSpace(text[end]))
            ++end;
        if (end < to && text[end] == '>')
            return end + 1;
    }
    return XlsxElementCuts::none;
}

} // namespace

size_t XlsxElementCuts::next(std::string_view text, size_t minimum)
{
    while (m_position < text.size()) {
        if (m_state != State::Content) {
            const std::string_view end = m_state == State::Comment ? std::string_view("-->")
                : m_state == State::CharacterData                  ? std::string_view("]]>")
                                                                   : std::string_view("?>");
            const size_t found = text.find(end, m_position);
            if (found == none) {
                m_position = std::max(m_position, text.size() - (end.size() - 1));
                return none;
            }
            m_position = found + end.size();
            m_state = State::Content;
            continue;
        }
        const size_t markup = nextMarkup(text, m_position);
        const size_t contentEnd = markup == none ? text.size() : markup;
        if (contentEnd > minimum) {
            const size_t cut = elementEnd(text, m_name, std::max(m_position, minimum), contentEnd);
            if (cut != none) {
                m_position = cut;
                return cut;
            }
        }
        if (markup == none) {
            m_position = std::max(m_position, text.size() - std::min(text.size(), lookBack));
            return none;
        }
        const std::string_view opening = text.substr(markup);
        if (opening.starts_with("<?")) {
            m_state = State::Instruction;
            m_position = markup + 2;
        } else if (opening.starts_with(commentStart)) {
            m_state = State::Comment;
            m_position = markup + commentStart.size();
        } else if (opening.starts_with(characterDataStart)) {
            m_state = State::CharacterData;
            m_position = markup + characterDataStart.size();
        } else if (commentStart.starts_with(opening) || characterDataStart.starts_with(opening)) {
            m_position = markup; // which of the two it opens is not in yet
            return none;
        } else {
            m_position = markup + 2; // a declaration, which the parse refuses
        }
    }
    return none;
}

void XlsxElementCuts::restart()
{
    m_state = State::Content;
    m_position = 0;
}

} // namespace plenwick
