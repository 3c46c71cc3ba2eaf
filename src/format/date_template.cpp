#include "format/date_template.h"

#include "core/lexer_simple.h"
#include "format/date_formatter.h"
#include "format/lcid.h"
#include "format/recent_slots.h"
#include "platform/error_excerpt.h"

#include <QHash>

namespace plenwick {

using namespace Qt::StringLiterals;

namespace {
// Each thread keeps its own memo, like its own formatters (XLSX decoding runs on a worker).
// Patterns and codes live in separate maps so that no template's key can meet another's.
struct Memo {
    QHash<QString, QString> patterns;
    QHash<QString, QString> codes;
    // The last (template, locale tag) pairs formatted or parsed: a table's date columns
    // repeat theirs on every row.
    RecentSlots<std::pair<QString, QString>, std::shared_ptr<const DateFormatter>> formatters;
};

Memo &memo()
{
    thread_local Memo state;
    return state;
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// A literal run of the template as pattern text. Apostrophes around a (signed) run of
// digits vanish, so elapsed counts print as plain digits; every other apostrophe is kept.
void appendLiteralRun(QString &pattern, const QString &run)
{
    QString text;
    text.reserve(run.size());
    const qsizetype n = run.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (run[i] != u'\'') {
            text += run[i];
            continue;
        }
        qsizetype first = i + 1;
        if (first < n && run[first] == u'-')
            ++first;
        qsizetype end = first;
        while (end < n && isAsciiDigit(run[end]))
            ++end;
        if (end > first && end < n && run[end] == u'\'') {
            text += QStringView(run).sliced(i + 1, end - i - 1);
            i = end;
        } else {
            text += u'\'';
        }
    }
    if (text.isEmpty())
        return;
    const bool onlyApostrophes = text.count(u'\'') == text.size();
    text.replace(u"'"_s, u"''"_s);
    if (onlyApostrophes)
        pattern += text; // a quoted run of '' alone would read as two apostrophes
    else
        pattern += u'\'' + text + u'\'';
}

QString buildPattern(const QString &dateTemplate)
{
    QString pattern;
    QString run;
    SimpleLexer lexer;
    lexer.text = dateTemplate;
    for (;;) {
        lexer.moveNext();
        const Token token = lexer.current();
        if (token.type == TokenType::eof)
            break;
        if (token.type == TokenType::name) {
            appendLiteralRun(pattern, run);
            run.clear();
            pattern += token.text;
        } else {
            run += token.text;
        }
    }
    appendLiteralRun(pattern, run);
    return pattern;
}

// Characters that the format-code tokenizer reads specially even between double quotes:
// escapes, padding, repeats, text and section marks, brackets, quotes and placeholders.
bool needsBackslash(QChar c)
{
    return QStringView(u"\\_*@;[\"0#?%").contains(c);
}

void appendCodeLiteral(QString &code, QStringView characters)
{
    if (characters.size() == 1 && needsBackslash(characters[0])) {
        code += u'\\';
        code += characters[0];
        return;
    }
    code += u'"';
    code += characters;
    code += u'"';
}

const QHash<QString, QString> &transcoderIndex()
{
    static const QHash<QString, QString> index = [] {
        QHash<QString, QString> built;
        for (const auto &[field, code] : transcoder())
            built.insert(field, code);
        return built;
    }();
    return index;
}

QString buildCode(const QString &dateTemplate)
{
    const std::vector<Token> tokens = lexAllSimple(dateTemplate);
    QString code;
    bool twelveHour = false;
    bool hasMarker = false;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token &token = tokens[i];
        if (token.type == TokenType::eof)
            break;
        if (token.type != TokenType::name) {
            // A surrogate pair stays within one quoted literal.
            const bool pair = token.text.size() == 1 && token.text[0].isHighSurrogate()
                && i + 1 < tokens.size() && tokens[i + 1].type == TokenType::text
                && tokens[i + 1].text.size() == 1 && tokens[i + 1].text[0].isLowSurrogate();
            if (pair) {
                appendCodeLiteral(code, QString(token.text + tokens[i + 1].text));
                ++i;
            } else {
                appendCodeLiteral(code, token.text);
            }
            continue;
        }
        // The 12-hour fields take one "AM/PM" for the whole code: the template's own marker
        // field, or one added at the end. A marker right after the hour would turn a
        // following "mm" into a month.
        if (token.text == u"h" || token.text == u"hh") {
            twelveHour = true;
            code += token.text;
            continue;
        }
        const auto found = transcoderIndex().constFind(token.text);
        if (found == transcoderIndex().constEnd())
            throw DateTemplateError(
                "unknown date field: " + errorExcerpt(token.text).toStdString());
        hasMarker = hasMarker || token.text == u"a";
        code += *found;
    }
    if (twelveHour && !hasMarker)
        code += u" AM/PM";
    return code;
}

// Held by the caller while in use: the slot may be given to another template meanwhile.
std::shared_ptr<const DateFormatter> formatterFor(
    const QString &dateTemplate, const QString &locale)
{
    static const QString defaultLocale = u"en-US"_s;
    const QString &tag = locale.isEmpty() ? defaultLocale : locale;
    return memo().formatters.find({ dateTemplate, tag },
        [](const auto &key) { return DateFormatter::cached(datePattern(key.first), key.second); });
}
} // namespace

QString defaultDateTemplate()
{
    return u"{::yyyy}-{::MM}-{::dd}T{::HH}:{::mm}:{::ss}"_s;
}

const DateCodeMap &transcoder()
{
    static const DateCodeMap map = excelDateFormatReplaceMap();
    return map;
}

QString datePattern(const QString &dateTemplate)
{
    auto &patterns = memo().patterns;
    const auto found = patterns.constFind(dateTemplate);
    if (found != patterns.constEnd())
        return *found;
    return *patterns.insert(dateTemplate, buildPattern(dateTemplate));
}

QString formatDTX(const QString &dateTemplate, const DateTime &dateTime, const QString &locale)
{
    return formatterFor(dateTemplate, locale)->format(dateTime);
}

DateTime parseDT(const QString &dateTemplate, const QString &text, const QString &locale)
{
    const auto parsed = formatterFor(dateTemplate, locale)->parse(text);
    if (!parsed)
        throw DateTemplateError("text does not fit the date format");
    return *parsed;
}

std::optional<DateTime> tryParseDT(
    const QString &dateTemplate, const QString &text, const QString &locale)
{
    try {
        return formatterFor(dateTemplate, locale)->parse(text);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QString toEcmaFmtCode(const QString &dateTemplate, const QString &locale)
{
    if (dateTemplate.isEmpty())
        return u"yyyy-mm-dd h:mm:ss"_s;
    auto &codes = memo().codes;
    auto found = codes.constFind(dateTemplate);
    if (found == codes.constEnd())
        found = codes.insert(dateTemplate, buildCode(dateTemplate));
    if (locale.isEmpty() || locale == u"en-US")
        return *found;
    const std::optional<QString> lcid = codeMap(locale);
    if (!lcid)
        return *found;
    return u"[$-"_s + *lcid + u']' + *found;
}

} // namespace plenwick
