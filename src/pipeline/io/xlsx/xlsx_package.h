#pragma once

#include "pipeline/contracts/load_progress.h"
#include "pipeline/io/xlsx/xlsx_limits.h"

#include <QByteArrayView>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct zip;

namespace plenwick {

// One relationship of a part: its type URI and the resolved name of the target part.
struct XlsxRelationship {
    std::string id;
    std::string type;
    std::string target; // a part name without leading "/", or "" for external targets
};

// The zip package of a workbook, opened over bytes in memory. Every byte inflated counts
// against one budget, so a zip bomb stops at the limit instead of filling memory.
class XlsxPackage {
public:
    XlsxPackage(QByteArrayView bytes, const XlsxLimits &limits);
    ~XlsxPackage();
    XlsxPackage(const XlsxPackage &) = delete;
    XlsxPackage &operator=(const XlsxPackage &) = delete;

    bool hasPart(std::string_view name) const;
    // The whole part, held in memory; for the small parts only.
    std::string readPart(std::string_view name);
    // Hands the part's bytes to sink in chunks, so that large sheets are never held whole.
    void streamPart(std::string_view name, const std::function<void(const char *, size_t)> &sink);

    // The relationships of a part ("xl/workbook.xml" -> "xl/_rels/workbook.xml.rels"; "" for
    // the package's own), with targets resolved; none when the package has no such part.
    std::optional<std::vector<XlsxRelationship>> relationships(std::string_view sourcePart);

    const XlsxLimits &limits() const { return m_limits; }
    // The bytes inflated so far, and putting that count back to what it was, for a part that
    // is read again from its start.
    int64_t inflatedBytes() const { return m_inflated; }
    void rewindInflatedBytes(int64_t inflated) { m_inflated = inflated; }
    // From now on `progress` follows the bytes inflated against the recorded sizes of the
    // package's XML parts (the parts a read takes), short of the whole: the caller ends it.
    void followProgress(LoadProgress *progress);

private:
    int64_t locate(std::string_view name) const;

    zip *m_archive = nullptr;
    XlsxLimits m_limits;
    int64_t m_inflated = 0;
    LoadProgress *m_progress = nullptr;
    int64_t m_expected = 0; // the XML parts' recorded sizes
};

// Joins a relationship target to the folder of its source part: "worksheets/sheet1.xml"
// from "xl/workbook.xml" is "xl/worksheets/sheet1.xml"; "/xl/x.xml" is absolute; "." and
// ".." segments are resolved and %XX escapes decoded.
std::string resolvePartName(std::string_view sourcePart, std::string_view target);

} // namespace plenwick
