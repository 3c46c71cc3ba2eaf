/*
 * Holds the file-backed and the in-memory preference store to the same behaviour by running each
 * parameterised test once per kind. Tests write through the common interface, restart, and read
 * back; for the file-backed kind that means a new object over the same file. The plain tests at
 * the end cover what only the file-backed store has: immediate writes, key escaping and write
 * errors.
 */
#include "pipeline/services/memory_preference_store.h"
#include "pipeline/services/settings_preference_store.h"
#include "support/qstring_print.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace plenwick {
namespace {

// One kind of store, with how to "restart" it: a new object over the same data.
struct StoreKind {
    const char *name;
    // Decides which class open() builds and whether restart() replaces the object.
    bool persists;
};

class PreferenceStores : public testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        store = open();
    }

    std::unique_ptr<PreferenceStore> open()
    {
        if (GetParam().persists)
            return std::make_unique<SettingsPreferenceStore>(path());
        return std::make_unique<MemoryPreferenceStore>();
    }

    // The persistent kind is reopened from its file; the memory kind keeps its object.
    void restart()
    {
        if (GetParam().persists) {
            // The old object is gone before the file is opened again, so the new one can rely only
            // on what was written.
            store.reset();
            store = open();
        }
    }

    QString path() const { return dir.filePath(u"prefs.ini"_s); }

    QTemporaryDir dir;
    std::unique_ptr<PreferenceStore> store;
};

struct TextCase {
    QString key;
    QString value;
};

// Keys and values that a text file format could confuse. "a_2fb" is what "a/b" turns into when
// escaped, so the two stay apart only if the underscore is escaped too. "@Invalid()" is how
// QSettings writes an empty variant, but here it must come back as text.
const std::vector<TextCase> textCases {
    { u"ids"_s, u""_s },
    { u"themeMode"_s, u"dark"_s },
    { u"ThemeMode"_s, u"light"_s }, // differs only in case from the one above
    { u"a/b"_s, u"slash"_s },
    { u"a\\b"_s, u"backslash"_s },
    { u"a_2fb"_s, u"looks escaped"_s },
    { u""_s, u"empty key"_s },
    { u"runtime-Ab_c-9"_s, u"{\"loadConfig\":{\"skipRows\":0},\"limit\":null}"_s },
    { u"Ünï çødé"_s, u"line one\nline two, with \"quotes\" and ; = # [x]"_s },
    { u"at"_s, u"@Invalid()"_s },
    { u"%25"_s, u"100%"_s },
};

struct ListCase {
    QString key;
    QStringList value;
};

// Lists of no item and of one item must not turn into a missing value or a plain text. The long
// one has an empty item and a comma inside an item.
const std::vector<ListCase> listCases {
    { u"empty"_s, {} },
    { u"one"_s, { u"only"_s } },
    { u"many"_s, { u"A"_s, u"a"_s, u""_s, u"x, y"_s, u"@"_s } },
    { u"ID/s"_s, { u"k"_s } },
};

TEST_P(PreferenceStores, TextsReadBackAfterARestart)
{
    // All cases are written before the first is read, so two keys that fell together would show as
    // a wrong value.
    for (const TextCase &c : textCases)
        store->setString(c.key, c.value);
    restart();
    for (const TextCase &c : textCases) {
        SCOPED_TRACE(c.key.toStdString());
        EXPECT_EQ(store->getString(c.key), c.value);
        EXPECT_TRUE(store->containsKey(c.key));
        // Asking for the other kind gives no value instead of a conversion.
        EXPECT_EQ(store->getStringList(c.key), std::nullopt);
    }
}

TEST_P(PreferenceStores, ListsOfAnyLengthReadBackAsLists)
{
    for (const ListCase &c : listCases)
        store->setStringList(c.key, c.value);
    restart();
    for (const ListCase &c : listCases) {
        SCOPED_TRACE(c.key.toStdString());
        EXPECT_EQ(store->getStringList(c.key), c.value);
        EXPECT_EQ(store->getString(c.key), std::nullopt);
    }
}

TEST_P(PreferenceStores, RemoveTakesOnlyItsKey)
{
    store->setString(u"A"_s, u"upper"_s);
    store->setString(u"a"_s, u"lower"_s);
    store->setString(u""_s, u"empty"_s);
    store->remove(u"a"_s);
    // The empty key counts as an ordinary key. QSettings itself takes removal of an empty key as
    // clearing the whole group, which would lose "A" as well.
    store->remove(u""_s);
    store->remove(u"never there"_s);
    restart();
    EXPECT_EQ(store->getString(u"A"_s), u"upper"_s);
    EXPECT_FALSE(store->containsKey(u"a"_s));
    EXPECT_FALSE(store->containsKey(u""_s));
    EXPECT_EQ(store->getString(u"missing"_s), std::nullopt);
}

TEST_P(PreferenceStores, AKeyHoldsTheKindLastWritten)
{
    store->setString(u"k"_s, u"text"_s);
    // The later write replaces the text, so the key never answers as both kinds.
    store->setStringList(u"k"_s, { u"x"_s });
    restart();
    EXPECT_EQ(store->getStringList(u"k"_s), QStringList { u"x"_s });
    EXPECT_EQ(store->getString(u"k"_s), std::nullopt);
}

// The kind's name ends each test name, as in Kinds/PreferenceStores.RemoveTakesOnlyItsKey/ini, so
// it may hold only characters that GoogleTest allows there.
INSTANTIATE_TEST_SUITE_P(Kinds, PreferenceStores,
    testing::Values(StoreKind { "ini", true }, StoreKind { "memory", false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SettingsPreferenceStore, EveryWriteIsOnDiskAtOnce)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"prefs.ini"_s);
    SettingsPreferenceStore store(path);
    store.setStringList(u"ids"_s, { u"Abc"_s });
    // A second store over the same file sees the write while the first is still open.
    SettingsPreferenceStore other(path);
    EXPECT_EQ(other.getStringList(u"ids"_s), QStringList { u"Abc"_s });
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Reads the raw file while both stores are still open, so the write cannot have waited for a
    // destructor.
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(u"ids="_s)) << text.toStdString();
}

TEST(SettingsPreferenceStore, KeysAreEscapedForTheFile)
{
    EXPECT_EQ(SettingsPreferenceStore::escapeKey(u"ids"_s), u"ids"_s);
    EXPECT_EQ(SettingsPreferenceStore::escapeKey(u"runtime-x1"_s), u"runtime-x1"_s);
    // Each escaped character becomes an underscore and its two-digit hex code: B gives _42, the
    // slash _2f, the backslash _5c and the underscore _5f.
    EXPECT_EQ(SettingsPreferenceStore::escapeKey(u"aB/c\\_"_s), u"a_42_2fc_5c_5f"_s);
    // A lone underscore cannot clash with another key, since a real underscore becomes _5f.
    EXPECT_EQ(SettingsPreferenceStore::escapeKey(u""_s), u"_"_s);
}

TEST(SettingsPreferenceStore, AFailedWriteThrows)
{
    QTemporaryDir dir;
    // The file's folder is a plain file, so nothing can be written below it.
    QFile blocker(dir.filePath(u"blocker"_s));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Opening must not throw even though the path is unusable; the error is due at the first
    // write.
    SettingsPreferenceStore store(dir.filePath(u"blocker/prefs.ini"_s));
    EXPECT_THROW(store.setString(u"k"_s, u"v"_s), PreferenceStoreError);
}

} // namespace
} // namespace plenwick
