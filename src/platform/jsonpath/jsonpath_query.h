#pragma once

#include <QString>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace plenwick {

// A text that is not a valid JSONPath query, or a query that cannot be run (below); the text
// says where and why.
class JsonPathError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A selection that would take more work than its document can justify (repeated selectors
// and nested descendant segments multiply the nodes), or a filter pattern that ran into the
// matching limits: select has no answer for it.
class JsonPathLimitError : public JsonPathError {
public:
    using JsonPathError::JsonPathError;
};

namespace jsonpath {
struct Query;
}

// A parsed JSONPath query (the standard query language over JSON values), run many times.
class JsonPathQuery {
public:
    using Json = nlohmann::ordered_json;
    // The selected nodes: pointers into the document, in the order the query gives.
    using NodeList = std::vector<const Json *>;

    // Parses the query, or throws JsonPathError.
    explicit JsonPathQuery(std::string_view utf8);
    ~JsonPathQuery();
    JsonPathQuery(const JsonPathQuery &) = delete;
    JsonPathQuery &operator=(const JsonPathQuery &) = delete;

    // The parsed form from a process-wide cache (least recently used go); throws as above.
    static std::shared_ptr<const JsonPathQuery> cached(std::string_view utf8);
    static std::shared_ptr<const JsonPathQuery> cached(const QString &text);
    static std::shared_ptr<const JsonPathQuery> cached(const char *utf8)
    {
        return cached(std::string_view(utf8));
    }

    // Runs the query on the document. The nodes stay valid as long as the document does.
    // Throws JsonPathLimitError once the nodes visited and selected, filters included,
    // outnumber baseWork plus workPerNode for each node of the document.
    NodeList select(const Json &document) const;

    static constexpr std::size_t baseWork = 1'048'576;
    static constexpr std::size_t workPerNode = 64;

private:
    std::unique_ptr<jsonpath::Query> m_query;
};

} // namespace plenwick
