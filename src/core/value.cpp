#include "core/value.h"

#include "platform/number_text.h"

namespace plenwick {

void Value::appendDefaultText(QString &out) const
{
    switch (kind()) {
    case Kind::None:
        out += u"null";
        return;
    case Kind::Int:
        out += QString::number(toInt());
        return;
    case Kind::Double:
        out += numberText(toDouble());
        return;
    case Kind::Text:
        out += text();
        return;
    case Kind::Bool:
        out += toBool() ? u"true" : u"false";
        return;
    case Kind::DateTime:
        out += dateTime().defaultText();
        return;
    case Kind::List: {
        out += u'[';
        bool first = true;
        for (const Value &item : items()) {
            if (!first)
                out += u", ";
            first = false;
            item.appendDefaultText(out);
        }
        out += u']';
        return;
    }
    case Kind::Map: {
        out += u'{';
        bool first = true;
        for (const auto &[key, item] : entries()) {
            if (!first)
                out += u", ";
            first = false;
            out += key;
            out += u": ";
            item.appendDefaultText(out);
        }
        out += u'}';
        return;
    }
    }
}

QString Value::defaultText() const
{
    if (isText())
        return text();
    QString out;
    appendDefaultText(out);
    return out;
}

bool Value::identical(const Value &other) const
{
    if (kind() != other.kind())
        return false;
    switch (kind()) {
    case Kind::None:
        return true;
    case Kind::Int:
        return toInt() == other.toInt();
    case Kind::Double:
        return toDouble() == other.toDouble();
    case Kind::Text:
        return text() == other.text();
    case Kind::Bool:
        return toBool() == other.toBool();
    case Kind::DateTime:
        return dateTime() == other.dateTime();
    case Kind::List:
        return listPtr() == other.listPtr();
    case Kind::Map:
        return mapPtr() == other.mapPtr();
    }
    return false;
}

void Value::deleteBox() noexcept
{
    switch (m_kind) {
    case Kind::Text:
        delete static_cast<const TextBox *>(box());
        return;
    case Kind::List:
        delete static_cast<const ListBox *>(box());
        return;
    case Kind::Map:
        delete static_cast<const MapBox *>(box());
        return;
    default:
        return;
    }
}

QString Value::kindName(Kind kind)
{
    static const char16_t *const names[]
        = { u"none", u"int", u"double", u"text", u"bool", u"datetime", u"list", u"map" };
    return QString::fromUtf16(names[int(kind)]);
}

} // namespace plenwick
