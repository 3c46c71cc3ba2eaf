// A part's bytes as the package hands them on: damaged and lying entries fail with the texts
// the reader has always shown, and sound parts arrive byte for byte, whatever their size and
// however their deflate stream is built.
#include "pipeline/io/xlsx/xlsx_error.h"
#include "pipeline/io/xlsx/xlsx_package.h"
#include "xlsx_test_package.h"

#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <zlib.h>

namespace plenwick {
namespace xlsx_inflate_test {

// The name is also written out in `damaged` and `cannotUnpack`, so the three must change together.
const std::string partName = "xl/worksheets/sheet1.xml";
// Expected for a CRC-32 that does not match and for deflate data that breaks off or is invalid.
const std::string damaged = "The workbook's part xl/worksheets/sheet1.xml is damaged";
// Covers two causes: passing the total limit, and inflating to more bytes than the entry's own
// header records.
const std::string tooLarge = "The workbook is too large when unpacked";
// For entries refused because of how they are packed, whether marked as encrypted or using an
// unknown method.
const std::string cannotUnpack = "The workbook's part xl/worksheets/sheet1.xml cannot be unpacked";

// Rows of a sheet with numbers drawn from a fixed seed: compressible, but not trivially.
std::string sheetText(size_t size)
{
    // The seed is set anew in each call, so equal sizes give equal text and a test can build its
    // expected content again.
    std::mt19937 random(7);
    std::string text;
    text.reserve(size + 64);
    for (int row = 1; text.size() < size; ++row)
        text += "<row r=\"" + std::to_string(row) + "\"><c><v>" + std::to_string(random() % 100000)
            + "</v></c><c t=\"s\"><v>" + std::to_string(random() % 50) + "</v></c></row>";
    // The last row usually runs past `size`, which is why a little more is reserved. Cutting it
    // back gives the exact length but may end inside a tag; the tests here only compare bytes.
    text.resize(size);
    return text;
}

// The part as streamPart hands it on, or the text of the error it fails with.
struct Outcome {
    // Chunks are added as they arrive, so after an error this may hold the part's beginning.
    std::string content;
    std::string error;
    size_t chunks = 0;
};

// The package is opened inside the try as well, so an error from opening it and one from streaming
// the part both end up in `error`.
Outcome streamed(const QByteArray &bytes, const XlsxLimits &limits = {})
{
    Outcome outcome;
    try {
        XlsxPackage package(bytes, limits);
        package.streamPart(partName, [&](const char *data, size_t size) {
            outcome.content.append(data, size);
            ++outcome.chunks;
        });
    } catch (const XlsxError &error) {
        outcome.error = error.what();
    }
    return outcome;
}

test::RawZipEntry sheetEntry(const std::string &content)
{
    return test::deflatedEntry(partName, content);
}

QByteArray sheetZip(const test::RawZipEntry &entry)
{
    return test::rawZip({ entry });
}

// An entry edited by one change to the bytes or to what its headers claim.
QByteArray edited(const std::string &content, const std::function<void(test::RawZipEntry &)> &edit)
{
    // The edit comes after compression, so the CRC-32 and size still describe `content` unless the
    // edit changes them. That is how headers and data are made to disagree.
    test::RawZipEntry entry = sheetEntry(content);
    edit(entry);
    return sheetZip(entry);
}

XlsxLimits totalOf(int64_t bytes)
{
    XlsxLimits limits;
    limits.totalUncompressedBytes = bytes;
    return limits;
}

// The empty part has both `content` and `error` empty, which stands for a successful read of no
// bytes.
struct DamageCase {
    std::string name;
    std::function<QByteArray()> bytes;
    XlsxLimits limits;
    std::string content; // what arrives when no error is expected
    std::string error; // the whole text, or empty when the part reads
};

void PrintTo(const DamageCase &c, std::ostream *out)
{
    *out << c.name;
}

class XlsxInflateDamage : public testing::TestWithParam<DamageCase> {};

// Compares the whole error text, so a change of wording fails too. The content counts only where
// no error is expected, because a failing part may already have handed on some chunks.
TEST_P(XlsxInflateDamage, GivesTheSameOutcomeAsEver)
{
    const Outcome outcome = streamed(GetParam().bytes(), GetParam().limits);
    EXPECT_EQ(outcome.error, GetParam().error);
    if (GetParam().error.empty()) {
        EXPECT_EQ(outcome.content, GetParam().content);
    }
}

// The limits in the cases depend on this length: a total of 100,000 must refuse the part, and one
// of exactly 200,000 must let it through.
const std::string text = sheetText(200'000);

INSTANTIATE_TEST_SUITE_P(XlsxPackage, XlsxInflateDamage,
    testing::Values(
        DamageCase { "wrong CRC",
            [] { return edited(text, [](test::RawZipEntry &entry) { entry.crc ^= 1; }); }, {}, "",
            damaged },
        DamageCase { "truncated deflate stream",
            [] {
                // Half the data is gone while the recorded size and CRC-32 still describe the full
                // text.
                return edited(text,
                    [](test::RawZipEntry &entry) { entry.data.resize(entry.data.size() / 2); });
            },
            {}, "", damaged },
        DamageCase { "stream without its final block",
            [] {
                // Every byte of the text is there and matches the recorded size and CRC-32, so the
                // missing end mark alone is no error.
                test::RawZipEntry entry = sheetEntry(text);
                entry.data = test::rawDeflate(text, 6, Z_DEFAULT_STRATEGY, /*finish=*/false);
                return sheetZip(entry);
            },
            {}, text, "" },
        DamageCase { "reserved block type",
            [] { return edited(text, [](test::RawZipEntry &entry) { entry.data[0] = '\x07'; }); },
            {}, "", damaged },
        DamageCase { "flipped bytes in the stream",
            [] {
                // Changes 16 bytes from the middle on, so the first half of the stream still
                // decodes as before.
                return edited(text, [](test::RawZipEntry &entry) {
                    for (size_t i = 0; i < 16; ++i)
                        entry.data[entry.data.size() / 2 + i] ^= char(0x5a);
                });
            },
            // They decode to more bytes than recorded before any code is invalid.
            {}, "", tooLarge },
        DamageCase { "distance before the start",
            [] {
                // A fixed block whose first symbol copies from 1 byte back, with no history.
                test::RawZipEntry entry = sheetEntry("aaa");
                // The length is given because the data contains zero bytes; built from the literal
                // alone, the string would end at the first of them.
                entry.data = std::string("\x03\x02\x00\x00", 4);
                return sheetZip(entry);
            },
            {}, "", damaged },
        DamageCase { "garbage after the stream",
            [] { return edited(text, [](test::RawZipEntry &entry) { entry.data += "garbage"; }); },
            {}, text, "" },
        DamageCase { "inflates past its recorded size",
            [] { return edited(text, [](test::RawZipEntry &entry) { --entry.size; }); }, {}, "",
            tooLarge },
        DamageCase { "inflates far past its recorded size",
            [] { return edited(text, [](test::RawZipEntry &entry) { entry.size = 10; }); }, {}, "",
            tooLarge },
        // Only the CRC-32 holds a short part to account.
        DamageCase { "shorter than its recorded size",
            [] { return edited(text, [](test::RawZipEntry &entry) { ++entry.size; }); }, {}, text,
            "" },
        DamageCase { "recorded size past the total limit",
            [] { return sheetZip(sheetEntry(text)); }, totalOf(100'000), "", tooLarge },
        DamageCase { "inflated bytes past the total limit",
            [] { return edited(text, [](test::RawZipEntry &entry) { entry.size = 10; }); },
            totalOf(100'000), "", tooLarge },
        DamageCase { "exactly the total limit", [] { return sheetZip(sheetEntry(text)); },
            totalOf(200'000), text, "" },
        DamageCase { "stored entry",
            [] {
                // Method 0 keeps the bytes as they are, so the entry is put together by hand, with
                // `data` being the text itself.
                return sheetZip({ .name = partName,
                    .method = 0,
                    .data = text,
                    .crc = test::crc32Of(text),
                    .size = uint32_t(text.size()) });
            },
            {}, text, "" },
        DamageCase { "stored entry with a wrong CRC",
            [] {
                // One bit of the CRC-32 is wrong. Stored parts must be checked as well, although
                // nothing is inflated.
                return sheetZip({ .name = partName,
                    .method = 0,
                    .data = text,
                    .crc = test::crc32Of(text) ^ 1,
                    .size = uint32_t(text.size()) });
            },
            {}, "", damaged },
        DamageCase { "empty part", [] { return sheetZip(sheetEntry("")); }, {}, "", "" },
        DamageCase { "empty deflate data",
            [] {
                // Even an empty deflate stream normally has an end-of-block code, but here there
                // are no bytes at all. It must read as an empty part; the CRC-32 of no bytes is 0.
                return sheetZip({ .name = partName, .method = 8, .data = "", .crc = 0, .size = 0 });
            },
            {}, "", "" },
        DamageCase { "encrypted entry",
            [] { return edited(text, [](test::RawZipEntry &entry) { entry.flags = 1; }); }, {}, "",
            cannotUnpack },
        DamageCase { "unknown method",
            [] { return edited(text, [](test::RawZipEntry &entry) { entry.method = 77; }); }, {},
            "", cannotUnpack }),
    [](const testing::TestParamInfo<DamageCase> &info) {
        std::string name = info.param.name;
        for (char &c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// Level and strategy go to zlib and decide which kinds of deflate blocks the stream is made of;
// the text depends on `size` alone.
struct SoundCase {
    std::string name;
    size_t size;
    int level;
    int strategy;
};

void PrintTo(const SoundCase &c, std::ostream *out)
{
    *out << c.name;
}

class XlsxInflateSound : public testing::TestWithParam<SoundCase> {};

// Packs the text, streams it back and compares the two, so the expected content never passes
// through the reader.
TEST_P(XlsxInflateSound, ArrivesByteForByte)
{
    const std::string content = sheetText(GetParam().size);
    const Outcome outcome = streamed(
        sheetZip(test::deflatedEntry(partName, content, GetParam().level, GetParam().strategy)));
    EXPECT_EQ(outcome.error, "");
    // EXPECT_TRUE instead of EXPECT_EQ, so a failure does not print megabytes of text.
    EXPECT_TRUE(outcome.content == content) << "the part differs";
    // Large parts come in chunks, so no sheet is held whole.
    if (content.size() > (size_t(1) << 20)) {
        // Keeps the average chunk below 1 MiB: 5,000,017 bytes shifted by 20 gives 4, so at least
        // five chunks must arrive. The cases of about a million bytes fall short of 1 MiB and skip
        // this.
        EXPECT_GT(outcome.chunks, content.size() >> 20);
    }
}

// A plain TEST that shares only the suite's name with the cases above and takes no SoundCase. It
// reads a package from `zipParts` instead of a raw entry.
TEST(XlsxInflateSound, PartsThatLibzipWroteArriveByteForByte)
{
    const std::string content = sheetText(3'000'000);
    // The large part sits between two small ones, so its data must be found by its place in the
    // archive and must end where the next part begins.
    const QByteArray bytes = test::zipParts({ { "xl/styles.xml", "<styleSheet/>" },
        { partName, content }, { "xl/workbook.xml", "<workbook/>" } });
    const Outcome outcome = streamed(bytes);
    EXPECT_EQ(outcome.error, "");
    EXPECT_TRUE(outcome.content == content) << "the part differs";
}

// Three sizes surround 65,536, where a full last chunk could be lost or doubled. Level 0 writes
// stored blocks of at most 65,535 bytes, so that text needs at least 16 of them. The strategies
// then force fixed codes, no back references, and back references of distance one only.
INSTANTIATE_TEST_SUITE_P(XlsxPackage, XlsxInflateSound,
    testing::Values(SoundCase { "one byte", 1, 6, Z_DEFAULT_STRATEGY },
        SoundCase { "one chunk less one", 65'535, 6, Z_DEFAULT_STRATEGY },
        SoundCase { "one chunk", 65'536, 6, Z_DEFAULT_STRATEGY },
        SoundCase { "one chunk and one", 65'537, 6, Z_DEFAULT_STRATEGY },
        SoundCase { "several megabytes", 5'000'017, 6, Z_DEFAULT_STRATEGY },
        SoundCase { "stored blocks", 1'000'003, 0, Z_DEFAULT_STRATEGY },
        SoundCase { "fixed codes", 1'000'003, 6, Z_FIXED },
        SoundCase { "best compression", 3'000'001, 9, Z_DEFAULT_STRATEGY },
        SoundCase { "literals only", 1'000'003, 6, Z_HUFFMAN_ONLY },
        SoundCase { "runs only", 1'000'003, 6, Z_RLE }),
    [](const testing::TestParamInfo<SoundCase> &info) {
        std::string name = info.param.name;
        for (char &c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

} // namespace xlsx_inflate_test
} // namespace plenwick
