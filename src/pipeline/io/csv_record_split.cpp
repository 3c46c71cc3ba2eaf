#include "pipeline/io/csv_record_split.h"

#include "pipeline/io/byte_search.h"
#include "platform/parallel_ranges.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace plenwick {

namespace {

// The reader's state between two bytes, as a table of steps by byte class:
//
//   state           quote           comma        CR, LF ending a row   other, CR or LF as text
//   fieldStart      quoted          fieldStart   fieldStart (row)      unquoted
//   unquoted        unquoted        fieldStart   fieldStart (row)      unquoted
//   quoted          quoteInQuoted   quoted       quoted                quoted
//   quoteInQuoted   quoted          fieldStart   fieldStart (row)      unquoted
//   carriageReturn  LF ends the row; any other byte is read as in unquoted
//
// quoteInQuoted is after a quote inside a quoted field: a second quote makes it a doubled
// one, anything else closes the field (text after the closing quote is read as unquoted).
// carriageReturn is after a CR outside quotes when rows end in CR LF.
enum State : uint8_t { fieldStart, unquoted, quoted, quoteInQuoted, carriageReturn };
constexpr size_t stateCount = 5;

enum ByteClass : uint8_t { other, quote, comma, cr, lf };
constexpr size_t classCount = 5;

struct Step {
    State next = fieldStart;
    bool rowEnds = false; // the byte ends a line end: a row starts after it
    bool separates = false; // a comma between two fields
};

using Steps = std::array<std::array<Step, stateCount>, classCount>; // by class, then state

Steps stepsFor(CsvLineEnd lineEnd)
{
    const auto outsideQuotes = [lineEnd](ByteClass byteClass) {
        switch (byteClass) {
        case comma:
            return Step { fieldStart, false, true };
        case cr:
            if (lineEnd == CsvLineEnd::CrLf)
                return Step { carriageReturn };
            return lineEnd == CsvLineEnd::Cr ? Step { fieldStart, true } : Step { unquoted };
        case lf:
            return lineEnd == CsvLineEnd::Lf ? Step { fieldStart, true } : Step { unquoted };
        case quote:
        case other:
            break;
        }
        return Step { unquoted };
    };
    Steps steps {};
    for (size_t c = 0; c < classCount; ++c) {
        const auto byteClass = ByteClass(c);
        const Step outside = outsideQuotes(byteClass);
        const bool isQuote = byteClass == quote;
        steps[c][fieldStart] = isQuote ? Step { quoted } : outside;
        steps[c][unquoted] = outside;
        steps[c][quoted] = isQuote ? Step { quoteInQuoted } : Step { quoted };
        steps[c][quoteInQuoted] = isQuote ? Step { quoted } : outside;
        steps[c][carriageReturn] = byteClass == lf ? Step { fieldStart, true } : outside;
    }
    return steps;
}

ByteClass classOf(char c)
{
    switch (c) {
    case '"':
        return quote;
    case ',':
        return comma;
    case '\r':
        return cr;
    case '\n':
        return lf;
    default:
        return other;
    }
}

// The first quote, comma, CR or LF at or after p, or end.
qsizetype nextSpecial(const char *data, qsizetype p, qsizetype end)
{
    return firstOf<'"', ',', '\r', '\n'>(data, p, end);
}

// Calls onByte(position, class) for each special byte of [begin, end) and
// onByte(-1, other) before each one that follows other bytes (a run of other bytes acts
// as one: from every state its second byte changes nothing).
template <class OnByte> void walk(const char *data, qsizetype begin, qsizetype end, OnByte &&onByte)
{
    qsizetype p = begin;
    while (p < end) {
        const qsizetype special = nextSpecial(data, p, end);
        if (special > p)
            onByte(-1, other);
        if (special == end)
            return;
        onByte(special, classOf(data[special]));
        p = special + 1;
    }
}

// The first line end outside quotes decides which sequence ends rows; Unknown when there
// is none, and then the whole text is one row of `separators` + 1 fields.
CsvLineEnd firstLineEnd(
    const char *data, qsizetype start, qsizetype size, qsizetype &separators, qsizetype &at)
{
    // Up to the first CR or LF outside quotes the steps are those of any line end.
    const Steps steps = stepsFor(CsvLineEnd::Lf);
    State state = fieldStart;
    qsizetype p = start;
    while (p < size) {
        const qsizetype special = nextSpecial(data, p, size);
        if (special > p)
            state = steps[other][state].next;
        if (special == size)
            break;
        const ByteClass byteClass = classOf(data[special]);
        if ((byteClass == cr || byteClass == lf) && state != quoted) {
            at = special;
            if (byteClass == lf)
                return CsvLineEnd::Lf;
            return special + 1 < size && data[special + 1] == '\n' ? CsvLineEnd::CrLf
                                                                   : CsvLineEnd::Cr;
        }
        separators += steps[byteClass][state].separates;
        state = steps[byteClass][state].next;
        p = special + 1;
    }
    return CsvLineEnd::Unknown;
}

using StateMap = std::array<State, stateCount>; // the state after a stretch, by first state

StateMap endStates(const char *data, qsizetype begin, qsizetype end, const Steps &steps)
{
    StateMap states { fieldStart, unquoted, quoted, quoteInQuoted, carriageReturn };
    walk(data, begin, end, [&](qsizetype, ByteClass byteClass) {
        for (State &state : states)
            state = steps[byteClass][state].next;
    });
    return states;
}

// What one stretch holds, walked from its true first state.
struct StretchCount {
    qsizetype firstRow = -1; // where its first row starts; -1 when none does
    qsizetype rows = 0;
    qsizetype separatorsBefore = 0; // commas before firstRow, or all when it has no row
    qsizetype separatorsAfter = 0;
};

StretchCount countStretch(const char *data, qsizetype begin, qsizetype end, qsizetype size,
    State state, const Steps &steps)
{
    StretchCount count;
    walk(data, begin, end, [&](qsizetype position, ByteClass byteClass) {
        const Step &step = steps[byteClass][state];
        state = step.next;
        if (step.separates)
            ++(count.firstRow < 0 ? count.separatorsBefore : count.separatorsAfter);
        // A final line end starts no row.
        if (step.rowEnds && position + 1 < size) {
            if (count.firstRow < 0)
                count.firstRow = position + 1;
            ++count.rows;
        }
    });
    return count;
}

} // namespace

CsvRecordSplit splitCsvRecords(
    const char *data, qsizetype start, qsizetype size, std::span<const qsizetype> cuts)
{
    CsvRecordSplit split;
    if (start >= size)
        return split;
    qsizetype separators = 0;
    qsizetype at = -1;
    split.lineEnd = firstLineEnd(data, start, size, separators, at);
    if (split.lineEnd == CsvLineEnd::Unknown) {
        split.pieces.push_back({ start, size, 1, separators + 1 });
        return split;
    }

    std::vector<qsizetype> bounds { start };
    for (const qsizetype cut : cuts) {
        if (cut > bounds.back() && cut < size)
            bounds.push_back(cut);
    }
    bounds.push_back(size);
    const size_t stretches = bounds.size() - 1;
    const Steps steps = stepsFor(split.lineEnd);

    // The last stretch's end state is never needed.
    std::vector<StateMap> ends(stretches - 1);
    runTasks(
        ends.size(), [&](size_t i) { ends[i] = endStates(data, bounds[i], bounds[i + 1], steps); });
    std::vector<State> firstStates(stretches, fieldStart);
    for (size_t i = 1; i < stretches; ++i)
        firstStates[i] = ends[i - 1][firstStates[i - 1]];

    std::vector<StretchCount> counts(stretches);
    runTasks(stretches, [&](size_t i) {
        counts[i] = countStretch(data, bounds[i], bounds[i + 1], size, firstStates[i], steps);
    });
    // The text's first row starts at its start, which no line end before it marks.
    StretchCount &first = counts.front();
    first.separatorsAfter += first.separatorsBefore;
    first.separatorsBefore = 0;
    first.firstRow = start;
    ++first.rows;

    for (const StretchCount &count : counts) {
        if (!split.pieces.empty())
            split.pieces.back().cells += count.separatorsBefore;
        if (count.firstRow < 0)
            continue;
        if (!split.pieces.empty())
            split.pieces.back().end = count.firstRow;
        split.pieces.push_back(
            { count.firstRow, size, count.rows, count.rows + count.separatorsAfter });
    }
    return split;
}

CsvLineEnd csvLineEnd(const char *data, qsizetype start, qsizetype size)
{
    qsizetype at = -1;
    return csvLineEnd(data, start, size, at);
}

CsvLineEnd csvLineEnd(const char *data, qsizetype start, qsizetype size, qsizetype &at)
{
    qsizetype separators = 0;
    at = -1;
    return firstLineEnd(data, start, size, separators, at);
}

qsizetype csvRowStartGuess(const char *data, qsizetype from, qsizetype size, CsvLineEnd lineEnd)
{
    const Steps steps = stepsFor(lineEnd);
    State state = unquoted;
    qsizetype p = from;
    while (p < size) {
        const qsizetype special = nextSpecial(data, p, size);
        if (special == size)
            break;
        // Quotes are read as in an unquoted field: the guess is that `from` is outside quotes.
        const ByteClass byteClass = classOf(data[special]);
        const Step &step = steps[byteClass == quote ? other : byteClass][state];
        if (step.rowEnds)
            return special + 1;
        state = step.next;
        p = special + 1;
    }
    return size;
}

} // namespace plenwick
