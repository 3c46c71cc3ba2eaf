#pragma once

#include "pipeline/model/stage_context.h"
#include "ui/models/char_block.h"
#include "ui/models/placeholder_map.h"
#include "ui/models/test_values.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace plenwick {

// The edited form of a column-aware text, shared by an owner page and its field: created
// over the stored text, turned into the display text (one placeholder per reference) when
// the field is first shown, and back into the stored form by toRawText when the owner saves.
class ColumnAwareEncoder {
public:
    ColumnAwareEncoder(QString storedText, TestValuesPtr testValues);

    // The stored text until the field loads, the display text afterwards.
    QString text;
    PlaceholderMap placeholders;
    TestValuesPtr testValues;

    bool isLoaded() const { return m_loaded; }
    // A stored text with more than 40 distinct ids cannot be edited with chips: it stays
    // stored, the field shows it read-only, and toRawText returns it unchanged.
    bool isReadOnly() const { return m_readOnly; }

    // Turns the stored text into the display text, once; a display text holds no fields, so
    // loading again changes nothing.
    void load();
    QString toRawText() const;

    // The placeholder of a picked id; none when it would be a 41st distinct id.
    std::optional<QChar> placeholderFor(const QString &id, bool isVar);
    // A stored text read with this encoder's placeholders (a paste); none when it needs more
    // ids than are left.
    std::optional<QString> displayTextOf(const QString &stored);
    // The stored form of a piece of display text.
    QString storedTextOf(const QString &display) const;

private:
    bool m_loaded = false;
    bool m_readOnly = false;
};

using ColumnAwareEncoderPtr = std::shared_ptr<ColumnAwareEncoder>;

// A field typed by hand ("{::" ... "}") collapses to its inner text once complete, which is
// what the field shows and stores; a chip typed inside it so stays a reference. The cursor
// moves with the text.
struct CollapsedFields {
    QString text;
    int cursor = 0;
    bool changed = false;
};
CollapsedFields collapseTypedFields(const QString &text, int cursor);

// One cell per character of the encoder's display text: a chip for a placeholder with an
// entry, the character otherwise. A chip whose column or variable has no test value gets
// its default first ("1.0" for a number, "foobar" for a text, none for a date).
std::vector<CharBlock> columnAwareCells(ColumnAwareEncoder &encoder, const StageContext &ctx);

// The column or variable a chip of the encoder shows, or null ("Unknown column").
ColumnPtr columnAwareChipColumn(
    const ColumnAwareEncoder &encoder, const StageContext &ctx, char16_t code);

} // namespace plenwick
