#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace plenwick {

// Error texts name the input they blame, and that input may be a whole file's worth: an
// unterminated string, a key, a name. They quote at most this many characters of it.
constexpr std::size_t excerptCharacters = 100;

// `text` as an error text quotes it: whole when it has at most excerptCharacters characters
// (code points), else its first excerptCharacters characters followed by "…". The cut falls
// between characters; bytes that are not UTF-8 count one each.
std::string errorExcerpt(std::string_view utf8);
QString errorExcerpt(const QString &text);

// A JSON reader's failure message whose "last read: '...'" token is cut to an excerpt.
std::string withShortLastRead(std::string message);

} // namespace plenwick
