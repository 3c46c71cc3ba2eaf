#include "pipeline/io/xlsx/xlsx_shared_strings.h"

#include "pipeline/io/xlsx/xlsx_error.h"
#include "pipeline/io/xlsx/xlsx_part_pieces.h"
#include "pipeline/io/xlsx/xlsx_text.h"
#include "pipeline/io/xlsx/xlsx_xml.h"
#include "platform/parallel_ranges.h"

#include <limits>
#include <memory>
#include <optional>

namespace plenwick {

namespace {

// sst > si > (t | r > t | rPh > t | phoneticPr)
class SharedStringsHandler : public XlsxXmlHandler {
public:
    SharedStringsHandler(std::vector<QString> &texts, int64_t &textUnits, size_t maxBytes) :
        m_texts(texts), m_textUnits(textUnits), m_maxBytes(maxBytes)
    {
    }

    void startElement(std::string_view name, const char **) override
    {
        if (name == "si") {
            m_inItem = true;
            m_buffer.clear();
        } else if (name == "rPh") {
            ++m_phonetic;
        } else if (name == "t" && m_inItem && m_phonetic == 0) {
            m_capture = true;
        }
    }

    void endElement(std::string_view name) override
    {
        if (name == "t") {
            m_capture = false;
        } else if (name == "rPh") {
            --m_phonetic;
        } else if (name == "si" && m_inItem) {
            m_inItem = false;
            QString text = xlsxText(m_buffer);
            m_textUnits -= text.size() + 1;
            if (m_textUnits < 0)
                throw XlsxError("The workbook holds too much text");
            m_texts.push_back(std::move(text));
        }
    }

    void characters(const char *data, int length) override
    {
        if (!m_capture)
            return;
        if (m_buffer.size() + size_t(length) > m_maxBytes)
            throw XlsxError("A shared string holds too much text");
        m_buffer.append(data, size_t(length));
    }

private:
    std::vector<QString> &m_texts;
    int64_t &m_textUnits;
    size_t m_maxBytes;
    std::string m_buffer;
    bool m_inItem = false;
    bool m_capture = false;
    int m_phonetic = 0;
};

// The items between two item ends, read on their own.
struct SharedStringsPiece : XlsxPiece {
    static constexpr int64_t unbounded = std::numeric_limits<int64_t>::max();

    std::vector<QString> texts;
    int64_t textUnits = unbounded; // counted down; the merge spends what the piece used
};

// Pieces framed by the part's own root start tag. Between items, at depth 1, the handler
// holds nothing from the items before (all it tracks is closed), so a piece's handler starts
// as the head's is then.
class SharedStringsPieceWork : public XlsxPieceWork {
public:
    SharedStringsPieceWork(
        std::vector<QString> &texts, int64_t &textUnits, size_t maxBytes, std::string partName) :
        m_texts(texts),
        m_textUnits(textUnits), m_maxBytes(maxBytes), m_partName(std::move(partName))
    {
    }

    std::optional<XlsxPieceFrame> begin(std::string_view head, const XlsxXmlStream &stream) override
    {
        if (stream.depth() != 1)
            return std::nullopt;
        const std::optional<XlsxOpenTag> open = xlsxOpenTag(head, stream, 1);
        if (!open)
            return std::nullopt;
        return XlsxPieceFrame { std::string(open->tag), "</" + std::string(open->name) + ">" };
    }

    std::unique_ptr<XlsxPiece> parse(
        const XlsxPieceFrame &frame, std::string_view xml, bool last, int maxDepth) const override
    {
        auto piece = std::make_unique<SharedStringsPiece>();
        SharedStringsHandler handler(piece->texts, piece->textUnits, m_maxBytes);
        XlsxXmlStream stream(handler, maxDepth, m_partName);
        stream.feed(frame.opening.data(), frame.opening.size());
        stream.feed(xml.data(), xml.size());
        if (!last) {
            if (stream.depth() != 1)
                throw XlsxError("A piece of " + m_partName + " ends inside an item");
            stream.feed(frame.closing.data(), frame.closing.size());
        }
        stream.finish();
        return piece;
    }

    void merge(XlsxPiece &done) override
    {
        auto &piece = static_cast<SharedStringsPiece &>(done);
        m_textUnits -= SharedStringsPiece::unbounded - piece.textUnits;
        if (m_textUnits < 0)
            throw XlsxError("The workbook holds too much text");
        m_texts.insert(m_texts.end(), std::make_move_iterator(piece.texts.begin()),
            std::make_move_iterator(piece.texts.end()));
    }

private:
    std::vector<QString> &m_texts;
    int64_t &m_textUnits;
    size_t m_maxBytes;
    std::string m_partName;
};

void readAlone(XlsxPackage &package, const std::string &partName, std::vector<QString> &texts,
    int64_t &textUnits)
{
    SharedStringsHandler handler(texts, textUnits, package.limits().cellTextBytes);
    XlsxXmlStream stream(handler, package.limits().xmlDepth, partName);
    package.streamPart(partName, [&](const char *data, size_t size) { stream.feed(data, size); });
    stream.finish();
}

} // namespace

void readXlsxSharedStrings(XlsxPackage &package, const std::string &partName,
    std::vector<QString> &texts, int64_t &textUnits)
{
    if (workerThreads() < 2) {
        readAlone(package, partName, texts, textUnits);
        return;
    }
    const size_t count = texts.size();
    const int64_t units = textUnits;
    const int64_t inflated = package.inflatedBytes();
    try {
        const size_t maxBytes = package.limits().cellTextBytes;
        SharedStringsHandler head(texts, textUnits, maxBytes);
        SharedStringsPieceWork work(texts, textUnits, maxBytes, partName);
        // Items merge at little cost beside their parse: smaller pieces keep all threads busy
        // and the last one short.
        readXlsxPartInPieces(
            work, head, package, partName, "si", { size_t(128) << 10, size_t(512) << 10 });
        return;
    } catch (...) {
        // Whatever failed, or ran out, a read of the whole part on this thread finds the first
        // fault and tells of it in its own words.
    }
    countXlsxPartReadAgain();
    texts.erase(texts.begin() + qsizetype(count), texts.end());
    textUnits = units;
    package.rewindInflatedBytes(inflated);
    readAlone(package, partName, texts, textUnits);
}

} // namespace plenwick
