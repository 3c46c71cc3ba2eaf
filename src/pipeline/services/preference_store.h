#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

namespace plenwick {

// The preference store could not be read or written; the text says which.
class PreferenceStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The machine's key-value preference store: texts and lists of texts under case-sensitive
// keys of any characters. A key holds one kind at a time; reading it as the other kind gives
// none. Writes are visible to later reads at once.
class PreferenceStore {
public:
    virtual ~PreferenceStore();

    virtual std::optional<QString> getString(const QString &key) const = 0;
    virtual std::optional<QStringList> getStringList(const QString &key) const = 0;
    virtual void setString(const QString &key, const QString &value) = 0;
    virtual void setStringList(const QString &key, const QStringList &value) = 0;
    // Removing a key that holds nothing does nothing.
    virtual void remove(const QString &key) = 0;
    virtual bool containsKey(const QString &key) const = 0;
    // Every key that holds a value, of either kind, in no particular order.
    virtual QStringList keys() const = 0;
};

} // namespace plenwick
