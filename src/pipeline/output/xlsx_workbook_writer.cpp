#include "pipeline/output/xlsx_workbook_writer.h"

#include "pipeline/output/output_error.h"

#include <QHash>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <xlsxwriter.h>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

// Each sheet of a constant-memory workbook keeps a work file open until the end, so many
// sheets are encoded in memory instead.
constexpr size_t maxConstantMemorySheets = 64;
// Above this a part may pass the 4 GiB of a plain zip entry.
constexpr int64_t zip64Threshold = int64_t(2) << 30;

void check(lxw_error error, const char *what)
{
    if (error != LXW_NO_ERROR)
        throw OutputError(u"Could not write the workbook (%1: %2)"_s.arg(
            QLatin1StringView(what), lxw_strerror(error)));
}

// The library's failures of the file system, whose reason errno still holds.
bool isFileSystemError(lxw_error error)
{
    switch (error) {
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        return true;
    default:
        return false;
    }
}

// Frees the library's workbook on every path that does not close it.
struct WorkbookHandle {
    lxw_workbook *book = nullptr;
    ~WorkbookHandle()
    {
        if (book)
            lxw_workbook_free(book);
    }
    lxw_error close()
    {
        lxw_workbook *closing = book;
        book = nullptr;
        return workbook_close(closing);
    }
};

class FormatTable {
public:
    explicit FormatTable(lxw_workbook *book) : m_book(book) {}

    // One library format per number-format code; "General" is the default style.
    lxw_format *forCode(const QString &code)
    {
        if (code.compare(u"General"_s, Qt::CaseInsensitive) == 0)
            return nullptr;
        if (const auto found = m_formats.constFind(code); found != m_formats.cend())
            return *found;
        lxw_format *format = workbook_add_format(m_book);
        if (!format)
            throw OutputError(u"Could not write the workbook (no memory for a format)"_s);
        format_set_num_format(format, code.toUtf8().constData());
        m_formats.insert(code, format);
        return format;
    }

private:
    lxw_workbook *m_book;
    QHash<QString, lxw_format *> m_formats;
};

void writeSheet(lxw_worksheet *worksheet, const OutputSheet &sheet, FormatTable &formats)
{
    // The formats of the columns, looked up once; cells of dates and times in a column
    // without one get a plain date or time code, so that they do not read as numbers.
    std::vector<lxw_format *> columnFormats(sheet.columnFormats().size(), nullptr);
    std::vector<bool> hasColumnFormat(columnFormats.size(), false);
    for (size_t c = 0; c < columnFormats.size(); ++c) {
        if (const auto &code = sheet.columnFormats()[c]) {
            columnFormats[c] = formats.forCode(*code);
            hasColumnFormat[c] = true;
        }
    }
    // Made on first use, so that the workbook has only the formats its cells use.
    std::array<std::optional<lxw_format *>, 3> ownFormats;
    const auto ownFormat = [&](OutputCell::Kind kind) {
        const size_t slot = kind == OutputCell::Kind::Date ? 0
            : kind == OutputCell::Kind::Time               ? 1
                                                           : 2;
        if (!ownFormats[slot])
            ownFormats[slot] = formats.forCode(slot == 0 ? u"yyyy-mm-dd"_s
                    : slot == 1                          ? u"[h]:mm:ss"_s
                                                         : u"yyyy-mm-dd hh:mm:ss"_s);
        return *ownFormats[slot];
    };

    for (int64_t r = 0; r < sheet.rowCount(); ++r) {
        const auto [begin, end] = sheet.rowCells(r);
        const auto row = lxw_row_t(r);
        for (size_t index = begin; index != end; ++index) {
            const OutputCell cell = sheet.cell(index);
            const size_t c = index - begin;
            const auto column = lxw_col_t(c);
            const bool styled = c < hasColumnFormat.size() && hasColumnFormat[c];
            lxw_format *const format = styled ? columnFormats[c] : nullptr;
            switch (cell.kind) {
            case OutputCell::Kind::Empty:
                if (format)
                    check(worksheet_write_blank(worksheet, row, column, format), "blank cell");
                break;
            case OutputCell::Kind::Text:
                check(
                    worksheet_write_string(worksheet, row, column, cell.text, format), "text cell");
                break;
            case OutputCell::Kind::Number:
                check(worksheet_write_number(worksheet, row, column, cell.number, format),
                    "number cell");
                break;
            case OutputCell::Kind::Boolean:
                check(worksheet_write_boolean(worksheet, row, column, cell.number != 0, format),
                    "boolean cell");
                break;
            case OutputCell::Kind::Date:
            case OutputCell::Kind::DateTime:
            case OutputCell::Kind::Time:
                check(worksheet_write_number(worksheet, row, column, cell.number,
                          styled ? format : ownFormat(cell.kind)),
                    "date cell");
                break;
            }
        }
    }
}

} // namespace

void writeXlsxFile(const OutputWorkbook &workbook, const QString &path, const QString &workFolder)
{
    if (workbook.sheets().empty())
        throw OutputError(u"A workbook needs at least one sheet"_s);

    bool large = false;
    for (const auto &sheet : workbook.sheets())
        large = large || sheet->estimatedXmlBytes() > zip64Threshold;

    const QByteArray pathBytes = path.toUtf8();
    QByteArray workFolderBytes = workFolder.toUtf8();
    lxw_workbook_options options {};
    options.constant_memory
        = workbook.sheets().size() <= maxConstantMemorySheets ? LXW_TRUE : LXW_FALSE;
    options.tmpdir = workFolderBytes.data();
    options.use_zip64 = large ? LXW_TRUE : LXW_FALSE;

    WorkbookHandle handle;
    handle.book = workbook_new_opt(pathBytes.constData(), &options);
    if (!handle.book)
        throw OutputError(u"Could not write the workbook (no memory)"_s);

    FormatTable formats(handle.book);
    for (const auto &sheet : workbook.sheets()) {
        lxw_worksheet *worksheet
            = workbook_add_worksheet(handle.book, sheet->name().toUtf8().constData());
        if (!worksheet)
            throw OutputError(
                u"Could not write the workbook (sheet name \"%1\")"_s.arg(sheet->name()));
        writeSheet(worksheet, *sheet, formats);
    }
    // Closing writes the package; a full disk shows there, and the library's own text for it
    // leaves out the system's reason.
    errno = 0;
    const lxw_error closed = handle.close();
    const int reason = errno;
    if (isFileSystemError(closed) && reason != 0)
        throw WriteFailure(QString::fromLocal8Bit(std::strerror(reason)));
    check(closed, "closing the file");
}

} // namespace plenwick
