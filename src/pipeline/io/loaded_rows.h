#pragma once

#include "pipeline/io/processor_service.h"
#include "pipeline/model/row_source.h"

#include <memory>

namespace plenwick {

// A loaded file's data rows as `simpleBuild` shows them, a cell at a time: the source holds
// the loader, so the rows stay in its own form (a text file's slices of its bytes, a
// workbook's decoded sheet, a JSON file's values) and no cell is turned into text before the
// table asks for it. The loader is neither preprocessed nor built from while the source
// lives.
class LoadedRows final : public RowSource {
public:
    // Fails as `simpleBuild` fails before it makes a row (checkShowable).
    explicit LoadedRows(std::shared_ptr<const ProcessorService> loader);

    qsizetype rowCount() const override { return m_loader->dataRowCount(); }
    QString cellText(qsizetype row, qsizetype column) const override
    {
        return m_loader->shownText(row, column);
    }

private:
    std::shared_ptr<const ProcessorService> m_loader;
};

} // namespace plenwick
