#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <expat.h>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <utility>

namespace plenwick {

// An element name without its namespace prefix ("x:c" -> "c"): writers differ in prefixes,
// never in local names.
inline std::string_view xmlLocalName(const char *name)
{
    const char *colon = std::strchr(name, ':');
    return colon ? std::string_view(colon + 1) : std::string_view(name);
}

// The value of the attribute with this exact name, or nullptr (expat's name/value array).
inline const char *xmlAttribute(const char **attributes, std::string_view name)
{
    for (; *attributes; attributes += 2) {
        if (name == attributes[0])
            return attributes[1];
    }
    return nullptr;
}

class XlsxXmlHandler {
public:
    virtual ~XlsxXmlHandler() = default;
    virtual void startElement(std::string_view name, const char **attributes) = 0;
    virtual void endElement(std::string_view name) = 0;
    virtual void characters(const char *data, int length) {}
};

// A streaming parse over expat with a nesting bound. Document type declarations are
// refused, so no entity can expand. Handler exceptions are carried across expat and
// rethrown from feed and finish.
class XlsxXmlStream {
public:
    XlsxXmlStream(XlsxXmlHandler &handler, int maxDepth, std::string partName);
    ~XlsxXmlStream();
    XlsxXmlStream(const XlsxXmlStream &) = delete;
    XlsxXmlStream &operator=(const XlsxXmlStream &) = delete;

    void feed(const char *data, size_t size);
    void finish();

    // The elements open now.
    int depth() const { return m_depth; }
    // Where the start tag of the element opened last at depth 1 or 2 lies in the bytes fed
    // so far (offset, size), so that a piece of the document can be parsed on its own in the
    // same context; {-1, 0} when none was.
    std::pair<int64_t, int64_t> outerStartTag(int depth) const
    {
        return m_outerStartTags[depth - 1];
    }

private:
    static void onStart(void *self, const char *name, const char **attributes);
    static void onEnd(void *self, const char *name);
    static void onCharacters(void *self, const char *data, int length);
    static void onDoctype(void *self, const char *, const char *, const char *, int);
    void fail(std::exception_ptr error);
    void parse(const char *data, size_t size, bool last);

    XML_Parser m_parser;
    XlsxXmlHandler &m_handler;
    int m_depth = 0;
    int m_maxDepth;
    std::array<std::pair<int64_t, int64_t>, 2> m_outerStartTags { { { -1, 0 }, { -1, 0 } } };
    std::string m_partName;
    std::exception_ptr m_error;
};

// Parses a small part into a document after a streaming pass has checked its nesting and
// well-formedness.
pugi::xml_document parseSmallXmlPart(
    const std::string &text, int maxDepth, const std::string &partName);

// A child element or attribute by local name, whatever its prefix.
pugi::xml_node xmlChild(pugi::xml_node node, std::string_view name);
pugi::xml_attribute xmlAttributeOf(pugi::xml_node node, std::string_view name);

} // namespace plenwick
