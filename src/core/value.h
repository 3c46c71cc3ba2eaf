#pragma once

#include "platform/datetime.h"

#include <QString>
#include <atomic>
#include <bit>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace plenwick {

class Value;
using ValueList = std::vector<Value>;
// Maps keep their insertion order (JSON objects read by the formula functions).
using ValueMap = std::vector<std::pair<QString, Value>>;
using ListPtr = std::shared_ptr<ValueList>;
using MapPtr = std::shared_ptr<ValueMap>;

// The dynamically typed value of cells, formula results, arguments and variables.
// Copies are cheap: texts are implicitly shared, lists and maps are shared by pointer,
// and a list keeps its identity across copies (list equality is by identity).
//
// A value is 16 bytes, as tables of millions of rows hold one per cell: a kind, the UTC
// flag of a date-time and an 8-byte payload. Numbers, booleans and date-times sit in the
// payload; a text, a list or a map is one pointer to a shared, immutable, reference-counted
// box that keeps the QString or the shared pointer, so that text(), listPtr() and mapPtr()
// still hand out references and no caller changes. (Making the cell type of the tables
// compact instead would have changed every stage that reads a cell, and the formula engine
// would have converted between the two at each read.)
class Value {
public:
    enum class Kind : uint8_t { None, Int, Double, Text, Bool, DateTime, List, Map };

    Value() noexcept = default;
    Value(std::nullptr_t) noexcept {}
    Value(int64_t v) noexcept : m_payload(uint64_t(v)), m_kind(Kind::Int) {}
    Value(int v) noexcept : m_payload(uint64_t(int64_t(v))), m_kind(Kind::Int) {}
    Value(double v) noexcept : m_payload(std::bit_cast<uint64_t>(v)), m_kind(Kind::Double) {}
    Value(bool v) noexcept : m_payload(v ? 1 : 0), m_kind(Kind::Bool) {}
    Value(QString v) : m_payload(boxed(new TextBox(std::move(v)))), m_kind(Kind::Text) {}
    Value(const char16_t *v) : Value(QString::fromUtf16(v)) {}
    Value(const DateTime &v) noexcept :
        m_payload(uint64_t(v.microsecondsSinceEpoch())), m_kind(Kind::DateTime), m_utc(v.isUtc())
    {
    }
    Value(ListPtr v) : m_payload(boxed(new ListBox(std::move(v)))), m_kind(Kind::List) {}
    Value(MapPtr v) : m_payload(boxed(new MapBox(std::move(v)))), m_kind(Kind::Map) {}
    Value(const char *) = delete; // say u"..." or QString explicitly

    Value(const Value &other) noexcept :
        m_payload(other.m_payload), m_kind(other.m_kind), m_utc(other.m_utc)
    {
        if (holdsBox())
            box()->references.fetch_add(1, std::memory_order_relaxed);
    }
    Value(Value &&other) noexcept :
        m_payload(other.m_payload), m_kind(other.m_kind), m_utc(other.m_utc)
    {
        other.m_kind = Kind::None;
    }
    Value &operator=(const Value &other) noexcept
    {
        Value copy(other);
        swap(copy);
        return *this;
    }
    Value &operator=(Value &&other) noexcept
    {
        Value taken(std::move(other));
        swap(taken);
        return *this;
    }
    ~Value()
    {
        if (holdsBox())
            release();
    }
    void swap(Value &other) noexcept
    {
        std::swap(m_payload, other.m_payload);
        std::swap(m_kind, other.m_kind);
        std::swap(m_utc, other.m_utc);
    }

    static Value list(ValueList items = {})
    {
        return Value(std::make_shared<ValueList>(std::move(items)));
    }
    static Value map(ValueMap entries = {})
    {
        return Value(std::make_shared<ValueMap>(std::move(entries)));
    }

    Kind kind() const { return m_kind; }
    bool isNone() const { return kind() == Kind::None; }
    bool isInt() const { return kind() == Kind::Int; }
    bool isDouble() const { return kind() == Kind::Double; }
    bool isNumber() const { return isInt() || isDouble(); }
    bool isText() const { return kind() == Kind::Text; }
    bool isBool() const { return kind() == Kind::Bool; }
    bool isDateTime() const { return kind() == Kind::DateTime; }
    bool isList() const { return kind() == Kind::List; }
    bool isMap() const { return kind() == Kind::Map; }

    // Accessors for a value of the matching kind (checked by the caller).
    int64_t toInt() const { return int64_t(m_payload); }
    double toDouble() const { return std::bit_cast<double>(m_payload); }
    bool toBool() const { return m_payload != 0; }
    const QString &text() const { return static_cast<const TextBox *>(box())->text; }
    DateTime dateTime() const { return DateTime::fromParts(int64_t(m_payload), m_utc); }
    const ListPtr &listPtr() const { return static_cast<const ListBox *>(box())->list; }
    const ValueList &items() const { return *listPtr(); }
    const MapPtr &mapPtr() const { return static_cast<const MapBox *>(box())->map; }
    const ValueMap &entries() const { return *mapPtr(); }

    // An integer or a double as a double.
    double numberAsDouble() const { return isInt() ? double(toInt()) : toDouble(); }

    // The plain text form used where no conversion rule applies ("null", "3.0", "[1, a]").
    QString defaultText() const;
    void appendDefaultText(QString &out) const;

    // Same kind and same content; lists and maps by identity. (Formula equality, where an
    // integer equals a double, is the comparison functions' own rule.)
    bool identical(const Value &other) const;

    static QString kindName(Kind kind);

private:
    // What a text, list or map value points to. Boxes are never changed once made, so
    // values on several threads share one safely; the last value to let go deletes it.
    struct Box {
        mutable std::atomic<int32_t> references { 1 };
    };
    struct TextBox : Box {
        explicit TextBox(QString text) : text(std::move(text)) {}
        const QString text;
    };
    struct ListBox : Box {
        explicit ListBox(ListPtr list) : list(std::move(list)) {}
        const ListPtr list;
    };
    struct MapBox : Box {
        explicit MapBox(MapPtr map) : map(std::move(map)) {}
        const MapPtr map;
    };

    bool holdsBox() const
    {
        constexpr unsigned boxed
            = 1u << unsigned(Kind::Text) | 1u << unsigned(Kind::List) | 1u << unsigned(Kind::Map);
        return (boxed >> unsigned(m_kind)) & 1u;
    }
    void release() noexcept
    {
        if (box()->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
            deleteBox();
    }
    void deleteBox() noexcept;

    static uint64_t boxed(const Box *box) { return uint64_t(reinterpret_cast<uintptr_t>(box)); }
    const Box *box() const { return reinterpret_cast<const Box *>(uintptr_t(m_payload)); }

    // One integer rather than a union, so that no payload is read as another type than it
    // was written as: the integer, the boolean (0 or 1), the double's bits, a date-time's
    // microseconds since the epoch or the box's address.
    uint64_t m_payload = 0;
    Kind m_kind = Kind::None;
    bool m_utc = false; // a date-time's UTC flag
};

static_assert(sizeof(Value) == 16, "a table cell stays 16 bytes");

} // namespace plenwick
