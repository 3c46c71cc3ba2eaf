#include "platform/error_excerpt.h"

namespace plenwick {

std::string errorExcerpt(std::string_view utf8)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        // Continuation bytes (10xxxxxx) belong to the character before them.
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80)
            continue;
        if (characters++ == excerptCharacters)
            return std::string(utf8.substr(0, i)) + "…";
    }
    return std::string(utf8);
}

QString errorExcerpt(const QString &text)
{
    if (std::size_t(text.size()) <= excerptCharacters)
        return text;
    // A character takes at most two UTF-16 units, so this head holds more characters than
    // the excerpt whenever it is shorter than the text.
    const std::string head = text.left(qsizetype(2 * excerptCharacters + 2)).toStdString();
    return QString::fromStdString(errorExcerpt(std::string_view(head)));
}

std::string withShortLastRead(std::string message)
{
    // "...; last read: '<token>'", sometimes followed by "; expected <what>".
    static constexpr std::string_view opening = "; last read: '";
    const std::size_t at = message.find(opening);
    if (at == std::string::npos)
        return message;
    const std::size_t start = at + opening.size();
    std::size_t end = message.rfind("'; expected ");
    if (end == std::string::npos || end < start)
        end = message.size() - (message.ends_with('\'') ? 1 : 0);
    if (end - start <= excerptCharacters)
        return message;
    const std::string token = errorExcerpt(std::string_view(message).substr(start, end - start));
    return message.replace(start, end - start, token);
}

} // namespace plenwick
