#include "pipeline/services/local_pipeline_service.h"
#include "pipeline/services/settings_preference_store.h"
#include "support/qstring_print.h"
#include "support/recording_page_context.h"
#include "support/run_task.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>

using namespace Qt::StringLiterals;

namespace plenwick {
namespace {

QString unreadableDocumentText(const QString &name)
{
    return uR"({"name":"%1","description":"","input":{"columns":[],"variables":[]},)"
           R"("stages":[],"exports":[]})"_s.arg(name);
}

PipelineDetail unreadableDocument(const QString &id, const QString &name)
{
    PipelineDetail detail
        = PipelineDetail::fromJsonText(unreadableDocumentText(name).toStdString());
    detail.id = id;
    return detail;
}

QStringList unreadableNamesOf(const PipelineListing &listing)
{
    QStringList names;
    for (const PipelineDetail &detail : listing.pipelines)
        names.append(detail.name);
    return names;
}

QStringList idsOf(const std::vector<UnreadablePipeline> &entries)
{
    QStringList ids;
    for (const UnreadablePipeline &entry : entries)
        ids.append(entry.id);
    return ids;
}

// One state of the "ids" preference, written into the file as it stands there (the store
// marks a text "s" and a list "l" + JSON). Every case also holds the documents "aaaaaa" (A)
// and "bbbbbb" (B), run settings of A, a theme and a damaged document "broken".
struct IdsCase {
    const char *name;
    std::optional<QString> raw; // none: no "ids" at all
    bool listReads; // the value reads as a list of texts (or is missing)
    QStringList names; // listed, in order
    QStringList unreadable; // listed by id, in order
};

void PrintTo(const IdsCase &c, std::ostream *os)
{
    *os << c.name;
}

class UnreadableIds : public testing::TestWithParam<IdsCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        {
            QSettings file(path(), QSettings::IniFormat);
            const auto put = [&file](const QString &key, const QString &value) {
                file.setValue(SettingsPreferenceStore::escapeKey(key), value);
            };
            put(u"aaaaaa"_s, u"s"_s + unreadableDocumentText(u"A"_s));
            put(u"bbbbbb"_s, u"s"_s + unreadableDocumentText(u"B"_s));
            put(u"broken"_s, u"s{\"name\":\"Bro"_s);
            put(u"runtime-aaaaaa"_s, u"s{}"_s);
            put(u"themeMode"_s, u"slight"_s);
            if (GetParam().raw)
                put(u"ids"_s, *GetParam().raw);
        }
        restart();
    }

    QString path() const { return dir.filePath(u"prefs.ini"_s); }

    void restart()
    {
        store.reset();
        prefs = std::make_shared<SettingsPreferenceStore>(path());
        store = std::make_unique<LocalPipelineService>(prefs);
    }

    // "ids" as it stands in the file now, read past the store.
    std::optional<QString> rawIds() const
    {
        const QSettings file(path(), QSettings::IniFormat);
        const QVariant value = file.value(u"ids"_s);
        if (!value.isValid())
            return std::nullopt;
        return value.toString();
    }

    PipelineListing list() { return runTask(store->listPipelines(page)); }

    QTemporaryDir dir;
    RecordingPageContext page;
    std::shared_ptr<SettingsPreferenceStore> prefs;
    std::unique_ptr<LocalPipelineService> store;
};

TEST_P(UnreadableIds, EveryReadablePipelineStaysListedAndTheValueIsNotWrittenOver)
{
    const IdsCase &c = GetParam();
    // What "ids" must hold after every step: as stored, or the empty list a fresh store starts.
    const QString kept = c.raw.value_or(u"l[]"_s);

    PipelineListing listing = list();
    EXPECT_EQ(unreadableNamesOf(listing), c.names);
    EXPECT_EQ(idsOf(listing.unreadable), c.unreadable);
    EXPECT_EQ(listing.listUnreadable, !c.listReads);
    EXPECT_EQ(rawIds(), kept);
    EXPECT_TRUE(page.errors.isEmpty());

    // The same after a new start of the program.
    restart();
    listing = list();
    EXPECT_EQ(unreadableNamesOf(listing), c.names);
    EXPECT_EQ(rawIds(), kept);

    // Saving a listed pipeline writes its document only.
    for (const PipelineDetail &detail : listing.pipelines) {
        PipelineDetail renamed = detail;
        renamed.name += u" 2"_s;
        runTask(store->update(page, renamed));
    }
    QStringList renamed;
    for (const QString &name : c.names)
        renamed.append(name + u" 2"_s);
    EXPECT_EQ(unreadableNamesOf(list()), renamed);
    EXPECT_EQ(rawIds(), kept);

    // A pipeline that does not read is deleted by its id; an unreadable list stays as it is.
    for (const QString &id : c.unreadable) {
        runTask(store->deletePipeline(page, id));
        EXPECT_FALSE(prefs->containsKey(id));
    }
    listing = list();
    EXPECT_TRUE(listing.unreadable.empty());
    EXPECT_EQ(unreadableNamesOf(listing), renamed);
    if (!c.listReads)
        EXPECT_EQ(rawIds(), kept);
    else
        EXPECT_FALSE(prefs->getStringList(u"ids"_s)->contains(u"broken"_s));

    // A new pipeline is listed only where the list reads; elsewhere nothing is written.
    if (c.listReads) {
        EXPECT_EQ(
            runTask(store->create(page, unreadableDocument(u"new001"_s, u"New"_s))), u"new001"_s);
        EXPECT_EQ(unreadableNamesOf(list()).value(0), u"New"_s);
    } else {
        EXPECT_THROW(runTask(store->create(page, unreadableDocument(u"new001"_s, u"New"_s))),
            PipelineStoreError);
        EXPECT_FALSE(prefs->containsKey(u"new001"_s));
        EXPECT_EQ(rawIds(), kept);
        EXPECT_EQ(unreadableNamesOf(list()), renamed);
    }
    // The store's own keys are never taken for documents.
    EXPECT_EQ(prefs->getString(u"themeMode"_s), u"light"_s);
    EXPECT_EQ(prefs->getString(u"runtime-aaaaaa"_s), u"{}"_s);
}

INSTANTIATE_TEST_SUITE_P(LocalStore, UnreadableIds,
    testing::Values(
        // A fresh store: the documents under no list are not its pipelines.
        IdsCase { "missing", std::nullopt, true, {}, {} },
        IdsCase { "plain_text", u"saaaaaa"_s, false, { u"A"_s, u"B"_s }, { u"broken"_s } },
        IdsCase { "unmarked_text", u"aaaaaa"_s, false, { u"A"_s, u"B"_s }, { u"broken"_s } },
        IdsCase { "broken_json", u"l[\"aaaaaa\","_s, false, { u"A"_s, u"B"_s }, { u"broken"_s } },
        IdsCase {
            "not_an_array", u"l{\"aaaaaa\":1}"_s, false, { u"A"_s, u"B"_s }, { u"broken"_s } },
        IdsCase { "non_text_element", u"l[\"aaaaaa\",7,\"bbbbbb\"]"_s, false, { u"A"_s, u"B"_s },
            { u"broken"_s } },
        // A damaged document under a valid list keeps its place, newest first.
        IdsCase { "damaged_document", u"l[\"aaaaaa\",\"broken\",\"bbbbbb\"]"_s, true,
            { u"B"_s, u"A"_s }, { u"broken"_s } }),
    [](const testing::TestParamInfo<IdsCase> &info) { return std::string(info.param.name); });

// A list under a listed id is as unreadable as broken text, and as deletable.
TEST(LocalStoreDocuments, AListUnderAListedIdIsListedByItsId)
{
    QTemporaryDir dir;
    auto prefs = std::make_shared<SettingsPreferenceStore>(dir.filePath(u"prefs.ini"_s));
    LocalPipelineService store(prefs);
    RecordingPageContext page;
    runTask(store.create(page, unreadableDocument(u"aaaaaa"_s, u"A"_s)));
    runTask(store.create(page, unreadableDocument(u"listed"_s, u"L"_s)));
    prefs->setStringList(u"listed"_s, { u"x"_s });
    PipelineListing listing = runTask(store.listPipelines(page));
    EXPECT_EQ(unreadableNamesOf(listing), QStringList { u"A"_s });
    EXPECT_EQ(idsOf(listing.unreadable), QStringList { u"listed"_s });
    runTask(store.deletePipeline(page, u"listed"_s));
    EXPECT_EQ(prefs->getStringList(u"ids"_s), QStringList { u"aaaaaa"_s });
    EXPECT_FALSE(prefs->containsKey(u"listed"_s));
}

struct KeyCase {
    const char *name;
    QString key;
};

void PrintTo(const KeyCase &c, std::ostream *os)
{
    *os << c.name;
}

class StoredKeys : public testing::TestWithParam<KeyCase> {};

// The file's names read back as the keys that were written, whatever their characters.
TEST_P(StoredKeys, ReadBackAsWritten)
{
    QTemporaryDir dir;
    const QString key = GetParam().key;
    const QString escaped = SettingsPreferenceStore::escapeKey(key);
    EXPECT_EQ(SettingsPreferenceStore::unescapeKey(escaped), key);
    {
        SettingsPreferenceStore prefs(dir.filePath(u"prefs.ini"_s));
        prefs.setString(key, u"v"_s);
        prefs.setStringList(u"other"_s, {});
    }
    SettingsPreferenceStore prefs(dir.filePath(u"prefs.ini"_s));
    QStringList keys = prefs.keys();
    keys.sort();
    QStringList expected { key, u"other"_s };
    expected.sort();
    EXPECT_EQ(keys, expected);
}

INSTANTIATE_TEST_SUITE_P(SettingsPreferenceStore, StoredKeys,
    testing::Values(KeyCase { "empty", u""_s }, KeyCase { "plain", u"abc-1.2"_s },
        KeyCase { "mixed_case", u"themeMode"_s }, KeyCase { "slashes", u"a/b\\c"_s },
        KeyCase { "underscore", u"_4d"_s }, KeyCase { "non_latin", u"\u00e4\u6f22"_s }),
    [](const testing::TestParamInfo<KeyCase> &info) { return std::string(info.param.name); });

// Names this store never writes stand for no key: they are not taken for documents.
TEST(StoredKeys, NamesNoKeyEscapesToAreSkipped)
{
    for (const QString &name :
        { u"ABC"_s, u"a b"_s, u"_4D"_s, u"_4"_s, u"_zz"_s, u"_ff"_s, u"group/key"_s }) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(SettingsPreferenceStore::unescapeKey(name));
    }
    QTemporaryDir dir;
    {
        QSettings file(dir.filePath(u"prefs.ini"_s), QSettings::IniFormat);
        file.setValue(u"Upper"_s, u"sx"_s);
        file.setValue(u"kept"_s, u"sx"_s);
    }
    EXPECT_EQ(
        SettingsPreferenceStore(dir.filePath(u"prefs.ini"_s)).keys(), QStringList { u"kept"_s });
}

} // namespace
} // namespace plenwick
