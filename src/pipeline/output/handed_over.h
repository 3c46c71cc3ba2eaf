#pragma once

#include "pipeline/output/file_saver.h"

#include <QString>
#include <utility>
#include <vector>

namespace plenwick {

// The output files a run handed over, in the order it reported them. A name reported again
// replaces the earlier file and keeps its place, so a later export of the same name wins
// without reordering the list the user sees.
struct HandedOver {
    std::vector<std::pair<QString, FileSaverPtr>> files;

    void add(const QString &name, FileSaverPtr saver)
    {
        for (auto &[known, earlier] : files) {
            if (known == name) {
                earlier = std::move(saver);
                return;
            }
        }
        files.emplace_back(name, std::move(saver));
    }
    bool empty() const { return files.empty(); }
    size_t size() const { return files.size(); }
};

} // namespace plenwick
