#pragma once

#include "pipeline/services/preference_store.h"

#include <QMap>
#include <variant>

namespace plenwick {

// A preference store held in memory, for tests and for runs that must leave nothing behind.
class MemoryPreferenceStore : public PreferenceStore {
public:
    std::optional<QString> getString(const QString &key) const override;
    std::optional<QStringList> getStringList(const QString &key) const override;
    void setString(const QString &key, const QString &value) override;
    void setStringList(const QString &key, const QStringList &value) override;
    void remove(const QString &key) override;
    bool containsKey(const QString &key) const override;
    QStringList keys() const override { return m_values.keys(); }

private:
    QMap<QString, std::variant<QString, QStringList>> m_values;
};

} // namespace plenwick
