#pragma once

#include <QChar>
#include <QString>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace plenwick {

// One character of the custom date editor's display: a plain character (a blank for
// whitespace), or a field chip showing its group and variant.
struct FtCharBlock {
    QString text; // the character, " ", or a chip's group name (its field name for no token)
    QChar placeholder; // null for a plain character
    int variant = 0; // from 1 within the group; 0 for plain characters and unknown fields

    bool isChip() const { return !placeholder.isNull(); }
    bool operator==(const FtCharBlock &) const = default;
};

// The custom date editor's text: each field of the template is one placeholder character
// (U+16A0 upward, 40 at most) whose token the map gives; everything else is literal text.
// Codes are never reused while another character of the text still holds them.
class DateFormatInputState {
public:
    // An empty template opens on the writers' default.
    DateFormatInputState(const QString &startTemplate, QString locale);

    const QString &displayText() const { return m_display; }
    void setDisplayText(QString text) { m_display = std::move(text); }
    const QString &locale() const { return m_locale; }

    std::vector<FtCharBlock> elements() const;
    bool isChip(char16_t code) const { return m_tokens.contains(code); }
    // The group of a chip's token in the token table, or none (a field that is no token).
    std::optional<int> groupOf(char16_t code) const;
    // "MONTH(2)"; a field that is no token shows its own name.
    QString chipLabel(char16_t code) const;
    std::optional<QString> tokenOf(char16_t code) const;
    void setToken(char16_t code, const QString &token);

    struct Edit {
        QString text;
        int cursor = 0;
    };
    // A new field of the group's first variant at `position`, the cursor after it; none
    // when every one of the 40 codes is in the text.
    std::optional<Edit> insertField(int group, int position);

    // The stored form of a piece of the display: each chip as "{::token}".
    QString templateOf(const QString &display) const;
    QString saveTemplate() const { return templateOf(m_display); }
    // A stored template read into display text, handing out codes (a paste).
    QString displayTextOf(const QString &stored);

    // "Save" writes only fields that spreadsheet codes know.
    bool savable() const;
    // The sample date through the template Save would write, in the editor's locale;
    // "ERROR " and the reason when it cannot be rendered.
    QString sample() const;
    // A suggestion row's sample: the group's first token alone.
    QString groupSample(int group) const;

private:
    std::optional<char16_t> freeCode() const;

    QString m_display;
    QString m_locale;
    std::map<char16_t, QString> m_tokens;
    std::set<char16_t> m_reserved; // placeholder characters the stored text already held
    char16_t m_next = 0x16A0;
};

} // namespace plenwick
