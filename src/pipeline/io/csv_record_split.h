#pragma once

#include <QtGlobal>
#include <span>
#include <vector>

namespace plenwick {

// The line end a CSV text's rows end in: the first CR LF, CR or LF met outside a quoted
// field decides it (csv_codec.h gives the grammar).
enum class CsvLineEnd { Unknown, CrLf, Cr, Lf };

// A run of whole rows of a CSV text, [begin, end): begin is where a row starts, end where
// the next piece's first row starts or the end of the text. rows and cells are how many
// the reader makes of it.
struct CsvPiece {
    qsizetype begin = 0;
    qsizetype end = 0;
    qsizetype rows = 0;
    qsizetype cells = 0;
};

struct CsvRecordSplit {
    CsvLineEnd lineEnd = CsvLineEnd::Unknown;
    std::vector<CsvPiece> pieces; // in text order, covering [start, size); none when empty
};

// Splits data[start, size) into pieces at the row starts nearest after the given cuts
// (ascending positions in (start, size)), so that each piece can be read on its own
// thread. A quoted field may hold line ends, so whether a byte ends a row depends on
// everything before it: each stretch between two cuts is first walked on its own thread
// from every state the reader can be in at its first byte, which gives what state it ends
// in for each; chaining those from the start gives each stretch its true first state, and
// a second walk from that state finds its row starts and counts its rows and cells. A cut
// inside a row that runs on past the next cut (a long quoted field) joins the stretches
// into one piece.
CsvRecordSplit splitCsvRecords(
    const char *data, qsizetype start, qsizetype size, std::span<const qsizetype> cuts);

// The line end of data[start, size); Unknown when no CR or LF is met outside quotes.
CsvLineEnd csvLineEnd(const char *data, qsizetype start, qsizetype size);
// The same, with where the CR or LF that decides it is (-1 for Unknown): for a text that is
// still arriving, the answer holds once the byte after that one is in.
CsvLineEnd csvLineEnd(const char *data, qsizetype start, qsizetype size, qsizetype &at);

// Where the first row would start after `from` if `from` were outside quotes: just past the
// first line end from there on, or size when there is none. A guess, since `from` may be
// inside a quoted field: a reader of pieces that start at such guesses checks that each
// piece before them ended on a line end.
qsizetype csvRowStartGuess(const char *data, qsizetype from, qsizetype size, CsvLineEnd lineEnd);

} // namespace plenwick
