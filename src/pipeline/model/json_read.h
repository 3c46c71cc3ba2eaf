#pragma once

#include "pipeline/model/enum_names.h"
#include "platform/error_excerpt.h"
#include "platform/json_writer.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace plenwick {

// A stored document that breaks the reading rules. The text names the first offending key
// path: "stages[2].type: unknown value addColumns".
class JsonReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses JSON text. Nesting deeper than maxJsonDepth is refused, so that copying, writing
// and destroying a parsed document never runs out of stack.
constexpr int maxJsonDepth = 512;
Json parseJson(std::string_view utf8);

// Reads the fields of one JSON object under the record rules:
// - required keys must be present, not null and of the stated kind;
// - optional keys that are missing or null take their default; another kind fails;
// - integers accept any number and truncate toward zero, failing outside int64;
// - enumeration names must match a value exactly, also for optional keys;
// - keys the record does not know are ignored.
// Every failure throws JsonReadError with the key's path.
class JsonReader {
public:
    // Fails unless `json` is an object. `path` is where it sits in the document ("" at the
    // top, "stages[2].rawConfig" further down).
    explicit JsonReader(const Json &json, QString path = {});
    JsonReader(Json &&, QString = {}) = delete; // the reader keeps a pointer to the JSON

    const Json &json() const { return *m_json; }
    const QString &path() const { return m_path; }
    QString keyPath(std::string_view key) const;
    bool has(std::string_view key) const; // present and not null

    QString requiredText(std::string_view key) const;
    QString optionalText(std::string_view key, const QString &fallback = {}) const;
    std::optional<QString> nullableText(std::string_view key) const;

    bool requiredBool(std::string_view key) const;
    bool optionalBool(std::string_view key, bool fallback) const;
    std::optional<bool> nullableBool(std::string_view key) const;

    int64_t requiredInt(std::string_view key) const;
    int64_t optionalInt(std::string_view key, int64_t fallback) const;
    std::optional<int64_t> nullableInt(std::string_view key) const;

    double requiredDouble(std::string_view key) const;
    double optionalDouble(std::string_view key, double fallback) const;

    template <class E> E requiredEnum(std::string_view key) const
    {
        return toEnum<E>(key, required(key));
    }
    template <class E> std::optional<E> nullableEnum(std::string_view key) const
    {
        const Json *value = optional(key);
        if (!value)
            return std::nullopt;
        return toEnum<E>(key, *value);
    }
    template <class E> E optionalEnum(std::string_view key, E fallback) const
    {
        return nullableEnum<E>(key).value_or(fallback);
    }

    JsonReader requiredObject(std::string_view key) const;
    std::optional<JsonReader> nullableObject(std::string_view key) const;

    // A required array whose every element is an object, read by `readElement`.
    template <class T, class F>
    std::vector<T> requiredObjects(std::string_view key, F readElement) const
    {
        const Json &array = requiredArray(key);
        std::vector<T> out;
        out.reserve(array.size());
        const QString base = keyPath(key);
        for (size_t i = 0; i < array.size(); ++i)
            out.push_back(readElement(JsonReader(array[i], elementPath(base, i))));
        return out;
    }
    const Json &requiredArray(std::string_view key) const;
    std::optional<QStringList> nullableTextList(std::string_view key) const;

    // The entries of a required object, each value read by `readValue(value, path)`.
    template <class F> void requiredEntries(std::string_view key, F readValue) const
    {
        const Json &object = required(key);
        if (!object.is_object())
            failKind(key, "object", object);
        const QString base = keyPath(key);
        for (const auto &[name, value] : object.items()) {
            const QString entryKey = QString::fromStdString(name);
            readValue(entryKey, value, base + u'.' + errorExcerpt(entryKey));
        }
    }

    [[noreturn]] void fail(std::string_view key, const QString &problem) const;
    [[noreturn]] static void failAt(const QString &path, const QString &problem);
    static QString elementPath(const QString &arrayPath, size_t index);

    // Reads one value found at `path` (a map entry, an element).
    static QString textAt(const Json &value, const QString &path);

private:
    const Json &required(std::string_view key) const;
    const Json *optional(std::string_view key) const; // null when missing or null
    [[noreturn]] void failKind(std::string_view key, const char *kind, const Json &found) const;
    template <class E> E toEnum(std::string_view key, const Json &value) const
    {
        if (!value.is_string())
            failKind(key, "text", value);
        const auto found = enumFromName<E>(value.get_ref<const std::string &>());
        if (!found)
            fail(key,
                QStringLiteral("unknown value ")
                    + QString::fromStdString(errorExcerpt(value.get_ref<const std::string &>())));
        return *found;
    }

    const Json *m_json;
    QString m_path;
};

} // namespace plenwick
