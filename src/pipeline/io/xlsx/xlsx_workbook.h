#pragma once

#include "pipeline/contracts/load_progress.h"
#include "pipeline/io/xlsx/xlsx_limits.h"
#include "pipeline/io/xlsx/xlsx_sheet.h"

#include <QByteArrayView>
#include <QStringList>
#include <memory>
#include <vector>

namespace plenwick {

// A decoded workbook: its sheets in workbook order. Immutable once read, so it may be read
// on a worker thread and handed to another.
class XlsxWorkbook {
public:
    const std::vector<XlsxSheet> &sheets() const { return m_sheets; }
    QStringList sheetNames() const;
    // The sheet of that name (compared with case), or nullptr.
    const XlsxSheet *sheet(const QString &name) const;
    bool date1904() const { return m_date1904; }
    // The text pool: the shared strings, then each other text as the sheets first give it.
    const std::vector<QString> &texts() const { return m_shared->texts; }
    // The cell styles, in the order cells name them.
    const std::vector<XlsxStyle> &styles() const { return m_shared->styles; }

private:
    friend XlsxWorkbook readXlsxWorkbook(
        QByteArrayView bytes, const XlsxLimits &limits, LoadProgress *progress);

    std::shared_ptr<const XlsxSharedData> m_shared;
    std::vector<XlsxSheet> m_sheets;
    bool m_date1904 = false;
};

// Decodes an XLSX workbook from its bytes. A pure function: it touches no process-wide
// state, so it may run on any thread. Throws XlsxError with a short text for a file that is
// not a workbook, is damaged, or passes a limit. `progress`, when given, follows the bytes
// inflated and reaches 1 when the workbook is read.
XlsxWorkbook readXlsxWorkbook(
    QByteArrayView bytes, const XlsxLimits &limits = {}, LoadProgress *progress = nullptr);

} // namespace plenwick
