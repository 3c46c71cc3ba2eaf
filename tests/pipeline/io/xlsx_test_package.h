#pragma once

#include <QByteArray>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace plenwick::test {

// A zip archive in memory holding the given parts (name, content), deflated.
QByteArray zipParts(const std::vector<std::pair<std::string, std::string>> &parts);

// One entry of a zip archive made byte by byte: the bytes as stored, and what its headers
// claim about them, so a test can make headers that lie.
struct RawZipEntry {
    std::string name;
    uint16_t method = 8; // 0 stored, 8 deflated
    std::string data;
    uint32_t crc = 0;
    uint32_t size = 0; // the uncompressed size the headers record
    uint16_t flags = 0; // bit 0 marks the entry encrypted
};
QByteArray rawZip(const std::vector<RawZipEntry> &entries);
// An honest entry for content, deflated at the given zlib level and strategy (level 0 gives
// stored blocks inside the deflate stream).
RawZipEntry deflatedEntry(
    const std::string &name, const std::string &content, int level = 6, int strategy = 0);
// Raw deflate data (no zlib header or trailer); a finished stream unless finish is false,
// when it ends after a sync flush instead.
std::string rawDeflate(
    const std::string &content, int level = 6, int strategy = 0, bool finish = true);
uint32_t crc32Of(const std::string &content);

// The parts of a one-sheet workbook around the given XML fragments.
struct TestWorkbook {
    std::string sheetData; // the inside of <sheetData>
    std::string sharedStrings; // the inside of <sst>; no part when empty
    std::string numberFormats; // the inside of <numFmts>
    std::string cellFormats; // the inside of <cellXfs>; no styles part when both are empty
    bool date1904 = false;
    bool absoluteTargets = false;
    std::string sheetName = "Sheet1";
};
std::vector<std::pair<std::string, std::string>> workbookParts(const TestWorkbook &workbook);
QByteArray buildWorkbook(const TestWorkbook &workbook);

} // namespace plenwick::test
