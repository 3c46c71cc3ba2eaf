#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace plenwick {

// A text that is not a valid JSONPath query; the text says where and why.
class JsonPathError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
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
    NodeList select(const Json &document) const;

private:
    std::unique_ptr<jsonpath::Query> m_query;
};

} // namespace plenwick
