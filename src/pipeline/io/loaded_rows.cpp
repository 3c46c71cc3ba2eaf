/*
 * Shares ownership of the loader and fails on construction if its rows cannot be shown.
 */
#include "pipeline/io/loaded_rows.h"

namespace plenwick {

LoadedRows::LoadedRows(std::shared_ptr<const ProcessorService> loader) : m_loader(std::move(loader))
{
    m_loader->checkShowable();
}

} // namespace plenwick
