#include "platform/json_reader.h"

#include "platform/error_excerpt.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace plenwick {

namespace {

using Json = nlohmann::ordered_json;

// Builds the document without recursion, so that depth is ours to limit.
class Builder : public nlohmann::json_sax<Json> {
public:
    explicit Builder(const JsonElementSink *element = nullptr) : m_element(element) {}

    Json root;
    std::string error;

    bool null() override { return put(nullptr); }
    bool boolean(bool value) override { return put(value); }
    bool number_integer(number_integer_t value) override { return put(value); }
    bool number_unsigned(number_unsigned_t value) override
    {
        if (value <= number_unsigned_t(std::numeric_limits<std::int64_t>::max()))
            return put(std::int64_t(value));
        return put(double(value));
    }
    bool number_float(number_float_t value, const string_t &) override { return put(value); }
    bool string(string_t &value) override { return put(std::move(value)); }
    bool binary(binary_t &) override { return false; }

    bool start_object(std::size_t) override { return open(Json::object()); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool key(string_t &value) override
    {
        m_key = std::move(value);
        return true;
    }

    bool parse_error(
        std::size_t, const std::string &, const nlohmann::detail::exception &ex) override
    {
        // An unterminated string is its whole rest of the text: the message quotes only
        // its start.
        error = withShortLastRead(ex.what());
        // "[json.exception.parse_error.101] parse error at line 1, ..." -> "at line 1, ..."
        if (const auto at = error.find("parse error"); at != std::string::npos)
            error = error.substr(at + 12);
        return false;
    }

private:
    // An open array or object. An object with many members finds its keys through an index
    // beside its ordered members: a search of the members for each key would make reading an
    // object of n keys take time growing with n squared.
    struct Open {
        Json *container;
        std::unique_ptr<std::unordered_map<std::string, std::size_t>> index;
    };
    // Below this many members a search is as quick as the index and costs nothing to keep.
    static constexpr std::size_t indexedFrom = 32;

    // The new value's place: the root, an array's end, or the member under the last key. A
    // repeated key reuses the first member, so its place stays and its value is replaced.
    Json *place()
    {
        if (m_stack.empty())
            return &root;
        Open &parent = m_stack.back();
        if (parent.container->is_array()) {
            parent.container->push_back(nullptr);
            return &parent.container->back();
        }
        return &member(parent);
    }
    Json &member(Open &parent)
    {
        // The members as the vector they are: the object's own operator[] and emplace
        // search for the key.
        Json::object_t::Container &members = parent.container->get_ref<Json::object_t &>();
        if (!parent.index && members.size() >= indexedFrom) {
            parent.index = std::make_unique<std::unordered_map<std::string, std::size_t>>();
            parent.index->reserve(members.size() * 2);
            for (std::size_t i = 0; i < members.size(); ++i)
                parent.index->emplace(members[i].first, i);
        }
        if (parent.index) {
            const auto [found, added] = parent.index->try_emplace(m_key, members.size());
            if (!added)
                return members[found->second].second;
        } else {
            for (auto &[key, value] : members)
                if (key == m_key)
                    return value;
        }
        members.emplace_back(std::move(m_key), nullptr);
        return members.back().second;
    }
    template <typename T> bool put(T &&value)
    {
        *place() = std::forward<T>(value);
        handOn();
        return true;
    }
    bool open(Json container)
    {
        if (int(m_stack.size()) >= jsonDepthLimit) {
            error = ": nested deeper than " + std::to_string(jsonDepthLimit) + " levels";
            return false;
        }
        Json *target = place();
        *target = std::move(container);
        m_stack.push_back({ target, nullptr });
        return true;
    }
    bool close()
    {
        m_stack.pop_back();
        handOn();
        return true;
    }
    // A value just read whole as an element of the top-level array goes to the sink and
    // leaves the array, when elements are streamed.
    void handOn()
    {
        if (!m_element || m_stack.size() != 1 || !root.is_array())
            return;
        (*m_element)(root.back());
        root.get_ref<Json::array_t &>().pop_back();
    }

    const JsonElementSink *m_element;
    std::vector<Open> m_stack;
    std::string m_key;
};

Json readWith(Builder &builder, std::string_view utf8)
{
    bool ok = false;
    try {
        ok = Json::sax_parse(utf8.begin(), utf8.end(), &builder);
    } catch (const nlohmann::json::exception &ex) {
        builder.error = ex.what();
    }
    if (!ok)
        throw JsonTextError("Invalid JSON " + builder.error);
    return std::move(builder.root);
}

} // namespace

nlohmann::ordered_json readJson(std::string_view utf8)
{
    Builder builder;
    return readWith(builder, utf8);
}

nlohmann::ordered_json readJsonElements(std::string_view utf8, const JsonElementSink &element)
{
    Builder builder(&element);
    return readWith(builder, utf8);
}

nlohmann::ordered_json readJson(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return readJson(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

} // namespace plenwick
