#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

namespace plenwick::test {

// Points the temporary, runtime and cache directories of this process at fresh folders
// for one test, so that output folders are made and deleted there alone.
class ScopedOutputBases {
public:
    ScopedOutputBases()
    {
        for (const char *name : { "TMPDIR", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME" }) {
            m_saved.push_back({ name,
                qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name))
                                                : std::nullopt });
        }
        QDir root(m_root.path());
        root.mkdir(QStringLiteral("tmp"));
        root.mkdir(QStringLiteral("run"));
        root.mkdir(QStringLiteral("cache"));
        QFile::setPermissions(root.filePath(QStringLiteral("run")),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("TMPDIR", temp().toUtf8());
        qputenv("XDG_RUNTIME_DIR", runtime().toUtf8());
        qputenv("XDG_CACHE_HOME", cache().toUtf8());
    }
    ~ScopedOutputBases()
    {
        for (const auto &[name, value] : m_saved) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }

    QString root() const { return m_root.path(); }
    QString temp() const { return m_root.path() + QStringLiteral("/tmp"); }
    QString runtime() const { return m_root.path() + QStringLiteral("/run"); }
    QString cache() const { return m_root.path() + QStringLiteral("/cache"); }
    // The folder under the temporary directory that holds the own folders of the programs.
    QString sharedOutput() const { return temp() + QStringLiteral("/plenwick/data"); }
    // This process's own folder under the temporary directory, where its files are written;
    // while it has none, a path that does not exist.
    QString tempOutput() const
    {
        const QString prefix = QString::number(QCoreApplication::applicationPid()) + u'-';
        const QStringList own
            = QDir(sharedOutput()).entryList({ prefix + u'*' }, QDir::Dirs | QDir::NoDotAndDotDot);
        return sharedOutput() + u'/' + (own.isEmpty() ? prefix : own.front());
    }
    // What that folder holds besides its lock file, hidden files too.
    QStringList outputEntries() const
    {
        QStringList entries
            = QDir(tempOutput())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        entries.removeAll(QStringLiteral(".lock"));
        return entries;
    }

private:
    QTemporaryDir m_root;
    std::vector<std::pair<const char *, std::optional<QByteArray>>> m_saved;
};

// A file holding `content`, made for a test.
inline void writeTestFile(const QString &path, const QByteArray &content = {})
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

// A symbolic link at `path` pointing at `target`.
inline void makeTestLink(const QString &target, const QString &path)
{
    EXPECT_EQ(
        ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()), 0)
        << path.toStdString();
}

} // namespace plenwick::test
