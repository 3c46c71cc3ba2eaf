#pragma once

#include "format/nfp_token.h"

#include <utility>
#include <vector>

namespace plenwick::nfp {

// Splits a format code into up to four sections of typed tokens in one left-to-right pass.
// It never fails: unbalanced quotes or brackets run to the end of the code, and a fifth
// section empties the whole result. A Parser serves one code.
class Parser {
public:
    QString formatCode;
    int offset = 0; // in characters (code points) of formatCode
    bool inBracket = false;
    bool inString = false;
    Tokens tokens;
    Token token; // the pending token

    // Stores the trimmed code, scans it and returns the sections.
    std::vector<Section> parse(const QString &code);
    // Scans the stored formatCode.
    Tokens getTokens();

    // The AM/PM marker at offset: its index among "AM/PM", "A/P", "上午/下午" and the text
    // as written, or -1 and "".
    std::pair<int, QString> apPattern() const;
    // 0 and the word as written when "general" (any case) starts at offset, else -1 and "".
    std::pair<int, QString> generalPattern() const;

private:
    enum class Step { Done, Again, Stop, Next };

    std::u32string m_chars;
    qsizetype m_scannedLength = 0; // code units of the pending text known to hold no date
    bool m_dateLetterSeen = false; // letter, or that one was seen

    bool hasNext() const { return offset + 1 < int(m_chars.size()); }
    char32_t next() const { return hasNext() ? m_chars[size_t(offset) + 1] : U'\0'; }
    bool pendingIs(const QString &type) const { return token.tType == type; }
    void emit(const Token &t) { tokens.addRef(t); }
    void endPending();
    void renew() { setPending(Token()); }
    void setPending(Token pending)
    {
        token = std::move(pending);
        forgetScan();
    }
    // After the pending text was replaced rather than extended.
    void forgetScan()
    {
        m_scannedLength = 0;
        m_dateLetterSeen = false;
    }
    bool pendingHasDateLetter();
    bool isPendingAmPmMarker() const;
    Step done(int advance = 1);

    Step scan(char32_t c);
    Step bracketRules(char32_t c);
    Step placeholderRules(char32_t c);
    Step signRule(char32_t c);
    Step punctuationRules(char32_t c);
    Step structureRules(char32_t c);
    Step dateLetterRules(char32_t c);
    Step appendRule(char32_t c);
};

Parser numberFormatParser();

// Whether the character's upper-case form holds one of A, E, Y, M, D, H, S, G.
bool isDateLetter(char32_t c);
bool containsDateLetter(const QString &text);
bool isAmPmMarker(const QString &text);

} // namespace plenwick::nfp
