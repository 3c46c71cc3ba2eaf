/*
 * Keeps a date template as editable text in which a field is a single character, with m_tokens
 * telling which token stands behind it. The constructor reserves the placeholder characters
 * already in the text and then reads it into the display; the caller edits that text, puts it back
 * with setDisplayText, and templateOf writes the fields out again. Chip labels and variants come
 * from the table of date format options, and samples are rendered from the stored form.
 */
#include "ui/models/date_format_input_state.h"

#include "core/lexer_simple.h"
#include "format/date_replace_map.h"
#include "format/date_template.h"
#include "format/format_dt.h"

#include <QHash>
#include <exception>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

// From 0x16A0, where m_next starts, up to and including 0x16C7 there are 0x28 = 40 codes.
constexpr char16_t lastCode = 0x16C7;

struct TokenPlace {
    int group = 0;
    int variant = 0; // from 1
};

const QHash<QString, TokenPlace> &tokenIndex()
{
    static const QHash<QString, TokenPlace> index = [] {
        QHash<QString, TokenPlace> built;
        const auto options = dateFormatOptions();
        for (int group = 0; group < int(options.size()); ++group) {
            const auto variants = options[size_t(group)].variants;
            for (int variant = 0; variant < int(variants.size()); ++variant)
                built.insert(
                    QString::fromUtf16(variants[size_t(variant)].token), { group, variant + 1 });
        }
        return built;
    }();
    return index;
}

QString firstToken(int group)
{
    return QString::fromUtf16(dateFormatOptions()[size_t(group)].variants[0].token);
}

QString render(const QString &dateTemplate, const QString &locale)
{
    try {
        return formatDTX(dateTemplate, formatDTDefaultDate(), locale);
    } catch (const std::exception &error) {
        return u"ERROR "_s + QString::fromUtf8(error.what());
    }
}

} // namespace

DateFormatInputState::DateFormatInputState(const QString &startTemplate, QString locale) :
    m_locale(std::move(locale))
{
    const QString start = startTemplate.isEmpty() ? defaultDateTemplate() : startTemplate;
    // This has to run before displayTextOf hands out codes. If the text holds U+16A0 as a plain
    // character, the first field gets U+16A1, and the plain one is not taken for a chip.
    for (const QChar c : start) {
        if (isPlaceholderCharacter(c.unicode()))
            m_reserved.insert(c.unicode());
    }
    m_display = displayTextOf(start);
}

QString DateFormatInputState::displayTextOf(const QString &stored)
{
    QString display;
    for (const Token &token : lexAllSimple(stored)) {
        if (token.type == TokenType::eof)
            break;
        if (token.type != TokenType::name) {
            display += token.text;
            continue;
        }
        while (m_next <= lastCode && m_reserved.contains(m_next))
            ++m_next;
        if (m_next > lastCode) {
            // Past the 40th field the mark stays typed text.
            display += u"{::"_s + token.text + u'}';
            continue;
        }
        // Two fields with the same token get two codes, so setToken can change one chip without
        // the other. m_next carries on from earlier calls, which keeps a pasted field apart from
        // those already in the display.
        m_tokens[m_next] = token.text;
        display += QChar(m_next++);
    }
    return display;
}

std::vector<FtCharBlock> DateFormatInputState::elements() const
{
    std::vector<FtCharBlock> cells;
    cells.reserve(size_t(m_display.size()));
    for (const QChar c : m_display) {
        // m_tokens decides, not the code range, so a reserved character shows as itself. One cell
        // is made per QChar, so cell and cursor positions agree.
        const auto found = m_tokens.find(c.unicode());
        if (found == m_tokens.end()) {
            cells.push_back({ c.isSpace() ? u" "_s : QString(c), QChar(), 0 });
            continue;
        }
        const auto place = tokenIndex().constFind(found->second);
        if (place == tokenIndex().constEnd()) {
            cells.push_back({ found->second, c, 0 });
            continue;
        }
        cells.push_back({ QString::fromUtf16(dateFormatOptions()[size_t(place->group)].group), c,
            place->variant });
    }
    return cells;
}

std::optional<int> DateFormatInputState::groupOf(char16_t code) const
{
    const auto found = m_tokens.find(code);
    if (found == m_tokens.end())
        return std::nullopt;
    const auto place = tokenIndex().constFind(found->second);
    if (place == tokenIndex().constEnd())
        return std::nullopt;
    return place->group;
}

QString DateFormatInputState::chipLabel(char16_t code) const
{
    const auto found = m_tokens.find(code);
    if (found == m_tokens.end())
        return {};
    const auto place = tokenIndex().constFind(found->second);
    if (place == tokenIndex().constEnd())
        return found->second;
    return QString::fromUtf16(dateFormatOptions()[size_t(place->group)].group) + u'('
        + QString::number(place->variant) + u')';
}

std::optional<QString> DateFormatInputState::tokenOf(char16_t code) const
{
    const auto found = m_tokens.find(code);
    if (found == m_tokens.end())
        return std::nullopt;
    return found->second;
}

void DateFormatInputState::setToken(char16_t code, const QString &token)
{
    const auto found = m_tokens.find(code);
    // A code without an entry is ignored; adding one would turn plain text into a chip.
    if (found != m_tokens.end())
        found->second = token;
}

std::optional<char16_t> DateFormatInputState::freeCode() const
{
    char16_t next = m_next;
    while (next <= lastCode && m_reserved.contains(next))
        ++next;
    if (next <= lastCode)
        return next;
    // Every code is out: one whose chips were all deleted can serve again.
    for (const auto &[code, token] : m_tokens) {
        if (!m_display.contains(QChar(code)))
            return code;
    }
    return std::nullopt;
}

std::optional<DateFormatInputState::Edit> DateFormatInputState::insertField(int group, int position)
{
    const std::optional<char16_t> code = freeCode();
    if (!code)
        return std::nullopt;
    // A recycled code lies below m_next, and moving the counter back to it would hand out codes
    // still in use.
    if (*code >= m_next)
        m_next = char16_t(*code + 1);
    m_tokens[*code] = firstToken(group);
    const int at = std::clamp(position, 0, int(m_display.size()));
    // m_display stays as it is until the caller passes the edit's text to setDisplayText. For a
    // display of 3 characters, position 99 becomes 3 and the cursor 4.
    Edit edit { m_display, at + 1 };
    edit.text.insert(at, QChar(*code));
    return edit;
}

QString DateFormatInputState::templateOf(const QString &display) const
{
    QString out;
    for (const QChar c : display) {
        const auto found = m_tokens.find(c.unicode());
        if (found == m_tokens.end())
            out += c;
        else
            out += u"{::"_s + found->second + u'}';
    }
    return out;
}

bool DateFormatInputState::savable() const
{
    // Reads the written template again instead of m_tokens, which still holds entries of deleted
    // chips and knows nothing of a field typed by hand.
    for (const Token &token : lexAllSimple(saveTemplate())) {
        if (token.type == TokenType::name && !tokenIndex().contains(token.text))
            return false;
    }
    return true;
}

QString DateFormatInputState::sample() const
{
    if (m_display.isEmpty())
        return {};
    return render(saveTemplate(), m_locale);
}

QString DateFormatInputState::groupSample(int group) const
{
    return render(u"{::"_s + firstToken(group) + u'}', m_locale);
}

} // namespace plenwick
