#pragma once

#include "pipeline/io/csv_codec.h"

#include <QByteArray>
#include <memory>

namespace plenwick {

// Reads a CSV file while its bytes are still arriving, so that the scan runs behind the
// reading instead of after it. The text is cut into pieces of about `pieceBytes`, each
// starting at the row start guessed after its cut (csvRowStartGuess); as soon as a piece's
// bytes and the next piece's start are in, a worker checks the piece's UTF-8 and reads its
// rows into a table of its own. finish() joins the pieces into what checkUtf8 and readCsv
// make of the whole text. A wrong guess (a cut inside a quoted field that holds a line end)
// costs a second read of the whole text with readCsv; the UTF-8 check holds whatever the
// quoting, since every piece but the first starts just after a CR or LF.
//
// The pieces are read on workerThreads() - 1 threads beside the caller's. With one thread
// there is nothing to overlap: the whole text is checked and read as it stands once in,
// and never copied from pieces.
class CsvBlockRead {
public:
    explicit CsvBlockRead(qsizetype pieceBytes);
    ~CsvBlockRead(); // waits for the pieces being read
    CsvBlockRead(const CsvBlockRead &) = delete;
    CsvBlockRead &operator=(const CsvBlockRead &) = delete;

    // The text's first `filled` bytes are in at `data`, and stay there until the next call
    // or pause().
    void arrived(const char *data, qsizetype filled);
    // Waits for the pieces being read: before the caller moves the bytes.
    void pause();
    // The whole text as a table (rows from past a byte-order mark). Throws ProcessorError
    // when it is not valid UTF-8.
    CsvTable finish(QByteArray utf8);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace plenwick
