#pragma once

#include "format/number_format.h"

#include <QHash>
#include <QString>
#include <list>
#include <mutex>

namespace plenwick {

// The parsed sections of the most recently used format codes, keyed by the code exactly
// as given. Reading an entry makes it the most recent; a new entry beyond the capacity
// drops the least recent. Safe to use from the XLSX worker and the UI thread at once.
class FormatCodeCache {
public:
    explicit FormatCodeCache(size_t capacity = 100) : m_capacity(capacity) {}

    // The sections of the code, parsed on a miss.
    SectionsPtr sections(const QString &code);

    size_t size() const;
    bool contains(const QString &code) const;
    void clear();

private:
    using Entry = std::pair<QString, SectionsPtr>;

    size_t m_capacity;
    mutable std::mutex m_mutex;
    std::list<Entry> m_entries; // most recent first
    QHash<QString, std::list<Entry>::iterator> m_index;
};

// The one cache of the process (fmtCache).
FormatCodeCache &fmtCache();

// The sections of the code as fmtCache() gives them, looked up first among the codes this
// thread used last: the workers that render a workbook's cells each find their columns'
// codes there without taking the process cache's lock, which every hit there takes to move
// its entry to the front.
const SectionsPtr &recentSections(const QString &code);

} // namespace plenwick
