#include "pipeline/output/output_names.h"

#include "platform/grapheme_clusters.h"

#include <QFile>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

constexpr qsizetype maxFileNameLength = 200;
// File systems hold 255 bytes per name. A save beside the target may first write under the
// target's name followed by ".XXXXXX", so a whole name keeps room for those 7 bytes.
constexpr qsizetype maxFileNameBytes = 255 - 7;
constexpr qsizetype maxSheetNameLength = 31;

bool isControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Cuts to at most `length` UTF-16 units without splitting a surrogate pair.
void cut(QString &text, qsizetype length)
{
    if (text.size() <= length)
        return;
    if (text[length - 1].isHighSurrogate())
        --length;
    text.truncate(length);
}

// Replaces each character that `refused` names, and each unpaired surrogate, by "_".
template <class Refused> QString replaced(const QString &name, Refused refused)
{
    QString out = name;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const char16_t c = out[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < out.size() && out[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (QChar::isSurrogate(c) || refused(c))
            out[i] = u'_';
    }
    return out;
}

qsizetype encodedSize(QStringView text)
{
    return QFile::encodeName(text.toString()).size();
}

// The units of the code point that starts at `at`: two for a surrogate pair.
qsizetype codePointUnits(const QString &text, qsizetype at)
{
    return text[at].isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
}

// `base` cut so that it and `tail` take at most maxFileNameBytes in the file system's
// encoding, then `tail` after it. The cut falls between user-perceived characters, or
// between code points where a single one of those is already too long.
QString fitted(const QString &base, const QString &tail)
{
    const qsizetype budget = maxFileNameBytes - encodedSize(tail);
    if (encodedSize(base) <= budget)
        return base + tail;
    // The cut by UTF-8 lengths first, then shorter while the file system's own encoding of
    // what is left (another one on some systems) is still too long.
    qsizetype end = 0;
    qsizetype bytes = 0;
    while (end < base.size()) {
        const qsizetype units = codePointUnits(base, end);
        const char16_t unit = base[end].unicode();
        const qsizetype size = units == 2 ? 4 : unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
        if (bytes + size > budget)
            break;
        bytes += size;
        end += units;
    }
    while (end > 0 && encodedSize(QStringView(base).first(end)) > budget)
        end -= end >= 2 && base[end - 1].isLowSurrogate() && base[end - 2].isHighSurrogate() ? 2
                                                                                             : 1;
    if (const qsizetype boundary = graphemeBoundaryAtOrBefore(base, end); boundary > 0)
        end = boundary;
    return base.left(end) + tail;
}

} // namespace

QString safeFileName(const QString &name)
{
    static const QString refusedCharacters = u"<>:\"/\\|?*"_s;
    QString safe = replaced(
        name, [](char16_t c) { return isControl(c) || refusedCharacters.contains(QChar(c)); });
    cut(safe, maxFileNameLength);
    if (safe.isEmpty() || safe == u"."_s || safe == u".."_s)
        return u"ERROR"_s;
    return safe;
}

QString safeSheetName(const QString &name)
{
    static const QString refusedCharacters = u"[]:*?/\\"_s;
    QString safe = replaced(
        name, [](char16_t c) { return isControl(c) || refusedCharacters.contains(QChar(c)); });
    cut(safe, maxSheetNameLength);
    if (safe.startsWith(u'\''))
        safe[0] = u'_';
    if (safe.endsWith(u'\''))
        safe[safe.size() - 1] = u'_';
    return safe.isEmpty() ? u"ERROR"_s : safe;
}

QString OutputNames::claim(const QString &baseName, const QString &extension)
{
    const QString requested = baseName + u'.' + extension;
    if (const auto found = m_given.constFind(requested); found != m_given.cend())
        return *found;
    const QString tail = u'.' + extension;
    QString given = fitted(baseName, tail);
    const QString first = given.toCaseFolded();
    if (m_folded.contains(first)) {
        // Numbers go up from where the last name of this start stopped, so that many files
        // of one name do not try every number taken before them.
        int &n = m_nextNumber[first];
        n = std::max(n, 2);
        do {
            given = fitted(baseName, u" ("_s + QString::number(n++) + u')' + tail);
        } while (m_folded.contains(given.toCaseFolded()));
    }
    m_given.insert(requested, given);
    m_folded.insert(given.toCaseFolded());
    return given;
}

} // namespace plenwick
