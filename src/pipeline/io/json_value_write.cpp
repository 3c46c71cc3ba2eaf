/*
 * Appends a value to the caller's string as compact JSON. Lists and maps recurse for each item
 * they hold, and every string, map keys and date-times included, goes through the same escaping
 * routine. Text already appended is not taken back when a number throws, so the string may then
 * end in the middle of a value.
 */
#include "pipeline/io/json_value_write.h"

#include "pipeline/io/utf8_append.h"
#include "platform/json_writer.h"

namespace plenwick {

void appendJsonText(std::string &out, QStringView text)
{
    static constexpr char hex[] = "0123456789abcdef";
    out.push_back('"');
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Both halves of a surrogate pair pass this test, so a run never ends between them and
        // appendUtf8 gets the pair whole.
        if (c >= 0x20 && c != u'"' && c != u'\\')
            continue;
        // Copies the plain run before this character in one call; the run is empty when two
        // escaped characters stand side by side.
        appendUtf8(out, text.sliced(from, i - from));
        from = i + 1;
        switch (c) {
        case u'"':
            out += "\\\"";
            break;
        case u'\\':
            out += "\\\\";
            break;
        case u'\b':
            out += "\\b";
            break;
        case u'\f':
            out += "\\f";
            break;
        case u'\n':
            out += "\\n";
            break;
        case u'\r':
            out += "\\r";
            break;
        case u'\t':
            out += "\\t";
            break;
        default:
            // Only characters below 0x20 get here, so two hex digits are enough: 0x1F gives 1 and
            // f.
            out += "\\u00";
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0xF]);
        }
    }
    appendUtf8(out, text.sliced(from));
    out.push_back('"');
}

void appendJsonValue(std::string &out, const Value &value)
{
    switch (value.kind()) {
    case Value::Kind::None:
        out += "null";
        return;
    case Value::Kind::Int:
        appendJsonInteger(out, value.toInt());
        return;
    case Value::Kind::Double:
        appendJsonNumber(out, value.toDouble());
        return;
    case Value::Kind::Text: {
        QString scratch;
        appendJsonText(out, value.utf16View(scratch));
        return;
    }
    case Value::Kind::Bool:
        out += value.toBool() ? "true" : "false";
        return;
    case Value::Kind::DateTime:
        appendJsonText(out, value.dateTime().defaultText());
        return;
    case Value::Kind::List: {
        out.push_back('[');
        bool first = true;
        for (const Value &item : value.items()) {
            if (!first)
                out.push_back(',');
            first = false;
            appendJsonValue(out, item);
        }
        out.push_back(']');
        return;
    }
    case Value::Kind::Map: {
        out.push_back('{');
        bool first = true;
        // Entries go out in stored order, and a key held twice is written twice.
        for (const auto &[key, item] : value.entries()) {
            if (!first)
                out.push_back(',');
            first = false;
            appendJsonText(out, key);
            out.push_back(':');
            appendJsonValue(out, item);
        }
        out.push_back('}');
        return;
    }
    }
}

} // namespace plenwick
