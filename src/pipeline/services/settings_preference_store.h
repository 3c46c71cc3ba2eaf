#pragma once

#include "pipeline/services/preference_store.h"

#include <QSettings>

namespace plenwick {

// The preference store on an INI file. The file format's own habits would lose data, so
// neither keys nor values reach it as they are:
// - keys are escaped: only "a"-"z", "0"-"9", "." and "-" stay, every other UTF-8 byte is
//   written "_" and two lower-case hex digits, so letter case survives a case-blind file and
//   "/" or "\" never split a key into groups (the empty key is "_" alone);
// - every value is one text with a kind mark, "s" + text or "l" + a JSON array of texts, so a
//   list of one or of no elements reads back as a list;
// - every write is synced to disk before it returns, and a failed sync throws.
class SettingsPreferenceStore : public PreferenceStore {
public:
    // Opens (or creates on the first write) the INI file at `path`. Throws
    // PreferenceStoreError when an existing file cannot be read.
    explicit SettingsPreferenceStore(const QString &path);

    // The user's preference file of this program.
    static QString defaultPath();
    // The escaped form of a key as it stands in the file.
    static QString escapeKey(const QString &key);
    // The key an escaped name stands for; none for a name that no key escapes to.
    static std::optional<QString> unescapeKey(const QString &escaped);

    std::optional<QString> getString(const QString &key) const override;
    std::optional<QStringList> getStringList(const QString &key) const override;
    void setString(const QString &key, const QString &value) override;
    void setStringList(const QString &key, const QStringList &value) override;
    void remove(const QString &key) override;
    bool containsKey(const QString &key) const override;
    QStringList keys() const override;

private:
    std::optional<QString> stored(const QString &key) const;
    void write(const QString &key, const QString &value);
    void sync();

    mutable QSettings m_settings;
};

} // namespace plenwick
