#pragma once

#include "platform/datetime.h"

#include <QAnyStringView>
#include <QString>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <type_traits>
#include <unordered_map>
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
// A value is 16 bytes, as tables of millions of rows hold one per cell: 15 bytes of payload,
// of which all but an inline text use the first eight, and one byte that holds the kind with
// either a tag (the UTC flag of a date-time, the form of a boxed text) or the length of an
// inline text. Numbers, booleans and
// date-times sit in the payload; a list or a map is one pointer to a shared, immutable,
// reference-counted box that keeps the shared pointer. (Making the cell type of the tables
// compact instead would have changed every stage that reads a cell, and the formula engine
// would have converted between the two at each read.)
//
// A text takes one of three forms, which are the same value to every caller: a box keeping
// a QString (what formulas make, and what a workbook's number formats render), or, for the
// texts of a loaded table that are all Latin-1, a box of one byte per character (shared
// among a file's cells that repeat it), or up to inlineCapacity (15) such characters in the value
// itself with no box at all (the empty text among them), which covers most short names, codes and
// labels of a narrow table. Loaders make the compact forms (compactText); text() makes the QString
// of those when asked, and textView() reads any form without making one.
class Value {
public:
    enum class Kind : uint8_t { None, Int, Double, Text, Bool, DateTime, List, Map };

    // The most Latin-1 characters a text holds in the value itself, without a box.
    static constexpr qsizetype inlineCapacity = 15;

    Value() noexcept = default;
    Value(std::nullptr_t) noexcept {}
    Value(int64_t v) noexcept : Value(Kind::Int, uint64_t(v)) {}
    Value(int v) noexcept : Value(Kind::Int, uint64_t(int64_t(v))) {}
    Value(double v) noexcept : Value(Kind::Double, std::bit_cast<uint64_t>(v)) {}
    Value(bool v) noexcept : Value(Kind::Bool, v ? 1 : 0) {}
    Value(QString v) : Value(Kind::Text, boxed(new TextBox(std::move(v)))) {}
    Value(const char16_t *v) : Value(QString::fromUtf16(v)) {}
    Value(const DateTime &v) noexcept :
        Value(Kind::DateTime, uint64_t(v.microsecondsSinceEpoch()), v.isUtc() ? 1 : 0)
    {
    }
    Value(ListPtr v) : Value(Kind::List, boxed(new ListBox(std::move(v)))) {}
    Value(MapPtr v) : Value(Kind::Map, boxed(new MapBox(std::move(v)))) {}
    Value(const char *) = delete; // say u"..." or QString explicitly

    // The whole state at once: an inline text's characters past the eighth come along.
    Value(const Value &other) noexcept : m_state(other.m_state)
    {
        if (holdsBox())
            box()->references.fetch_add(1, std::memory_order_relaxed);
    }
    Value(Value &&other) noexcept : m_state(other.m_state) { other.m_state.control = noneCode; }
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
    void swap(Value &other) noexcept { std::swap(m_state, other.m_state); }

    static Value list(ValueList items = {})
    {
        return Value(std::make_shared<ValueList>(std::move(items)));
    }
    static Value map(ValueMap entries = {})
    {
        return Value(std::make_shared<ValueMap>(std::move(entries)));
    }

    // The empty text, without a box.
    static Value emptyText() noexcept
    {
        Value value;
        value.setInlineLength(0);
        return value;
    }
    // A text in its most compact form (see above): for the cells a loader does not share.
    static Value compactText(QStringView text);
    // The same from UTF-8 bytes, which must be valid UTF-8.
    static Value compactText(QByteArrayView utf8);
    // The same when the bytes are ASCII that fits in the value itself; none otherwise. A text
    // held so costs nothing to share, so loaders need not look it up.
    static std::optional<Value> inlineText(QByteArrayView utf8);

    Kind kind() const { return kindOfCode[code()]; }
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
    int64_t toInt() const { return int64_t(payload()); }
    double toDouble() const { return std::bit_cast<double>(payload()); }
    bool toBool() const { return payload() != 0; }
    QString text() const
    {
        if (textForm() == TextForm::Utf16)
            return static_cast<const TextBox *>(box())->text;
        return compactTextCopy();
    }
    // The text without making a QString; valid while this value is neither changed, moved
    // nor destroyed.
    QAnyStringView textView() const
    {
        if (textForm() == TextForm::Utf16)
            return QStringView(static_cast<const TextBox *>(box())->text);
        return latin1View();
    }
    // The text as UTF-16, without a copy when it is held so; a compact text is written into
    // `scratch` first. Valid while this value and `scratch` live unchanged.
    QStringView utf16View(QString &scratch) const
    {
        if (textForm() == TextForm::Utf16)
            return QStringView(static_cast<const TextBox *>(box())->text);
        scratch = compactTextCopy();
        return QStringView(scratch);
    }
    // The hash of the text, the same in every form (qHash of its QString).
    size_t textHash() const;
    // The same value with its text in a new allocation; a list or a map stays shared. A big
    // table that lost most of its rows copies its kept ones this way, so that the old
    // memory comes free in whole runs. `copies` keeps the copies of texts that were shared,
    // so that values sharing a text before share its copy after.
    using RelocatedTexts = std::unordered_map<uint64_t, Value>;
    Value relocated(RelocatedTexts &copies) const;
    // Two values share one text box (what a loader's sharing of repeated texts gives).
    bool sharesTextWith(const Value &other) const
    {
        return isText() && other.isText() && textForm() != TextForm::Inline
            && payload() == other.payload();
    }
    DateTime dateTime() const { return DateTime::fromParts(int64_t(payload()), tag() != 0); }
    const ListPtr &listPtr() const { return static_cast<const ListBox *>(box())->list; }
    const ValueList &items() const { return *listPtr(); }
    const MapPtr &mapPtr() const { return static_cast<const MapBox *>(box())->map; }
    const ValueMap &entries() const { return *mapPtr(); }

    // Asks the processor to start loading what the value points to (its text, list or map
    // box): loops that copy or let go of many values otherwise wait on memory for each box.
    void prefetchBox() const
    {
#if defined(__GNUC__) || defined(__clang__)
        if (holdsBox())
            __builtin_prefetch(box(), 1);
#endif
    }

    // An integer or a double as a double.
    double numberAsDouble() const
    {
        return isInt() ? double(toInt()) : toDouble();
    }

    // The plain text form used where no conversion rule applies ("null", "3.0", "[1, a]").
    QString defaultText() const;
    void appendDefaultText(QString &out) const;

    // Same kind and same content; lists and maps by identity. (Formula equality, where an
    // integer equals a double, is the comparison functions' own rule.)
    bool identical(const Value &other) const;
    // Held the same way: the same box, or the same bytes. Implies identical(); a cheap check
    // for a value that is usually the very one seen before.
    bool sameState(const Value &other) const
    {
        return std::memcmp(&m_state, &other.m_state, sizeof(State)) == 0;
    }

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
    // Its characters follow it in the same allocation.
    struct Latin1Box : Box {
        explicit Latin1Box(int32_t length) : length(length) {}
        const int32_t length;
        const char *characters() const { return reinterpret_cast<const char *>(this + 1); }
        char *characters() { return reinterpret_cast<char *>(this + 1); }
    };
    enum class TextForm : uint8_t { Utf16, Latin1, Inline };

    // The control byte: a code in its low four bits, and in its high four the tag of a kind
    // that has one (a date-time's UTC flag, a boxed text's form) or an inline text's length.
    // The codes are the kinds' own numbers, and one more for an inline text, so that the
    // code alone tells whether the value holds a box.
    static constexpr uint8_t noneCode = uint8_t(Kind::None);
    static constexpr uint8_t inlineTextCode = 8;
    static constexpr Kind kindOfCode[16] = { Kind::None, Kind::Int, Kind::Double, Kind::Text,
        Kind::Bool, Kind::DateTime, Kind::List, Kind::Map, Kind::Text, Kind::None, Kind::None,
        Kind::None, Kind::None, Kind::None, Kind::None, Kind::None };
    static_assert(uint8_t(Kind::Map) < inlineTextCode);
    static_assert(inlineCapacity < 16, "an inline text's length fits four bits");

    Value(Kind kind, uint64_t bits, uint8_t tag = 0) noexcept
    {
        m_state.control = uint8_t(uint8_t(kind) | tag << 4);
        setPayload(bits);
    }

    uint8_t code() const
    {
        return m_state.control & 0x0f;
    }
    uint8_t tag() const
    {
        return m_state.control >> 4;
    }
    // Makes this an inline text of `length` characters; they are written by the caller.
    void setInlineLength(qsizetype length)
    {
        m_state.control = uint8_t(inlineTextCode | unsigned(length) << 4);
    }

    TextForm textForm() const
    {
        return code() == inlineTextCode ? TextForm::Inline : TextForm(tag());
    }
    // The characters of a text in one of the two Latin-1 forms.
    QLatin1StringView latin1View() const
    {
        if (textForm() == TextForm::Latin1) {
            const auto *latin1 = static_cast<const Latin1Box *>(box());
            return QLatin1StringView(latin1->characters(), latin1->length);
        }
        return QLatin1StringView(m_state.bytes, tag());
    }
    QString compactTextCopy() const;
    static Value latin1Text(QLatin1StringView text);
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
        // An inline text has a code of its own, so it is not among these.
        constexpr unsigned boxed
            = 1u << unsigned(Kind::Text) | 1u << unsigned(Kind::List) | 1u << unsigned(Kind::Map);
        return (boxed >> code()) & 1u;
    }
    void release() noexcept
    {
        if (box()->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
            deleteBox();
    }
    void deleteBox() noexcept;

    static uint64_t boxed(const Box *box)
    {
        return uint64_t(reinterpret_cast<uintptr_t>(box));
    }
    const Box *box() const
    {
        return reinterpret_cast<const Box *>(uintptr_t(payload()));
    }

    // The payload of every kind but an inline text: one integer in the first eight bytes,
    // copied in and out whole rather than read through a union, so that no payload is read
    // as another type than it was written as: the integer, the boolean (0 or 1), the double's
    // bits, a date-time's microseconds since the epoch or the box's address.
    uint64_t payload() const
    {
        uint64_t bits;
        std::memcpy(&bits, m_state.bytes, sizeof bits);
        return bits;
    }
    void setPayload(uint64_t bits) noexcept
    {
        std::memcpy(m_state.bytes, &bits, sizeof bits);
    }

    // One struct of plain bytes, so that a copy, a move or a swap takes all of it at once,
    // whatever the kind.
    struct State {
        // The payload (see payload()), or an inline text's characters from the first byte on;
        // an inline text's bytes past its length are zero, so equal texts have equal states.
        char bytes[inlineCapacity] = {};
        uint8_t control = noneCode; // see code() and tag()
    };
    static_assert(inlineCapacity >= qsizetype(sizeof(uint64_t)), "the payload fits the bytes");
    static_assert(sizeof(State) == 16 && std::is_trivially_copyable_v<State>);
    alignas(uint64_t) State m_state;
};

static_assert(sizeof(Value) == 16, "a table cell stays 16 bytes");

} // namespace plenwick
