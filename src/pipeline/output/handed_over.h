#pragma once

#include "pipeline/output/file_saver.h"

#include <QHash>
#include <QString>
#include <utility>
#include <vector>

namespace plenwick {

// The output files a run handed over, in the order it reported them. A name reported again
// replaces the earlier file and keeps its place, so a later export of the same name wins
// without reordering the list the user sees.
struct HandedOver {
    // Read freely; changed only through add(), which keeps the positions by name.
    std::vector<std::pair<QString, FileSaverPtr>> files;

    void add(const QString &name, FileSaverPtr saver)
    {
        // Found by name, not by a walk through the list: a run may hand over many thousands.
        if (const auto found = m_positions.constFind(name); found != m_positions.cend()) {
            files[*found].second = std::move(saver);
            return;
        }
        m_positions.insert(name, files.size());
        files.emplace_back(name, std::move(saver));
    }
    bool empty() const { return files.empty(); }
    size_t size() const { return files.size(); }

private:
    QHash<QString, size_t> m_positions; // a name's place in `files`
};

} // namespace plenwick
