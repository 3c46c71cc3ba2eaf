#include "pipeline/output/private_folder.h"

#include "pipeline/output/output_error.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <utility>

#ifndef Q_OS_WIN
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

const QString firstFolder = u"plenwick"_s;
const QString secondFolder = u"data"_s;

QStringList baseDirectories()
{
    QStringList bases { QDir::tempPath() };
    for (const auto location :
        { QStandardPaths::RuntimeLocation, QStandardPaths::GenericCacheLocation }) {
        const QString base = QStandardPaths::writableLocation(location);
        if (!base.isEmpty() && !bases.contains(base))
            bases << base;
    }
    return bases;
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

#ifndef Q_OS_WIN

// A file descriptor closed on every path.
class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(Fd &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }

private:
    int m_fd;
};

constexpr int directoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Opens (creating it when asked) a folder inside parent that is ours alone: never a link,
// owned by us, and closed to everyone else. Gives the reason when it cannot.
Fd openPrivate(int parent, const QString &name, bool create, QString *reason)
{
    const QByteArray bytes = QFile::encodeName(name);
    if (create && ::mkdirat(parent, bytes.constData(), 0700) != 0 && errno != EEXIST) {
        *reason = systemError(errno);
        return Fd();
    }
    Fd fd(::openat(parent, bytes.constData(), directoryFlags));
    if (!fd.valid()) {
        *reason = errno == ELOOP || errno == ENOTDIR ? u"not a real folder"_s : systemError(errno);
        return Fd();
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) {
        *reason = systemError(errno);
        return Fd();
    }
    if (status.st_uid != ::geteuid()) {
        *reason = u"owned by another user"_s;
        return Fd();
    }
    if ((status.st_mode & 077) != 0 && ::fchmod(fd.get(), 0700) != 0) {
        *reason = systemError(errno);
        return Fd();
    }
    return fd;
}

// Removes everything inside the folder; symbolic links are removed as links.
bool removeContents(int folder, QString *reason)
{
    const int listing = ::dup(folder);
    if (listing < 0) {
        *reason = systemError(errno);
        return false;
    }
    DIR *dir = ::fdopendir(listing);
    if (!dir) {
        *reason = systemError(errno);
        ::close(listing);
        return false;
    }
    bool ok = true;
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        struct stat status {};
        if (::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // gone meanwhile
        if (S_ISDIR(status.st_mode)) {
            Fd inner(::openat(folder, name, directoryFlags));
            if (!inner.valid() || !removeContents(inner.get(), reason)
                || ::unlinkat(folder, name, AT_REMOVEDIR) != 0) {
                if (reason->isEmpty())
                    *reason = systemError(errno);
                ok = false;
            }
        } else if (::unlinkat(folder, name, 0) != 0 && errno != ENOENT) {
            *reason = systemError(errno);
            ok = false;
        }
    }
    ::closedir(dir);
    return ok;
}

#endif

std::optional<QString> tryPrivateFolder(const QString &base, QString *reason)
{
#ifdef Q_OS_WIN
    const QString path = base + u'/' + firstFolder + u'/' + secondFolder;
    if (!QDir().mkpath(path)) {
        *reason = u"cannot be created"_s;
        return std::nullopt;
    }
    return path;
#else
    Fd baseFd(::open(QFile::encodeName(base).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!baseFd.valid()) {
        *reason = systemError(errno);
        return std::nullopt;
    }
    const Fd first = openPrivate(baseFd.get(), firstFolder, true, reason);
    if (!first.valid())
        return std::nullopt;
    const Fd second = openPrivate(first.get(), secondFolder, true, reason);
    if (!second.valid())
        return std::nullopt;
    return base + u'/' + firstFolder + u'/' + secondFolder;
#endif
}

} // namespace

QString privateFolderUnder(const QString &base)
{
    QString reason;
    if (auto path = tryPrivateFolder(base, &reason))
        return *path;
    throw OutputError(u"The output folder under %1 is not private (%2)"_s.arg(base, reason));
}

QString outputFolder()
{
    // The temporary directory almost always serves; the other bases are only looked up when
    // it does not, since looking one up may create it (and warn) as a side effect.
    const QString temporary = QDir::tempPath();
    QString reasons;
    if (auto path = tryPrivateFolder(temporary, &reasons))
        return *path;
    reasons.prepend(temporary + u": "_s);
    for (const QString &base : baseDirectories()) {
        if (base == temporary)
            continue;
        QString reason;
        if (auto path = tryPrivateFolder(base, &reason))
            return *path;
        reasons += (reasons.isEmpty() ? u""_s : u"; "_s) + base + u": "_s + reason;
    }
    throw OutputError(u"No private output folder can be made (%1)"_s.arg(reasons));
}

void removePrivateFolderUnder(const QString &base)
{
#ifdef Q_OS_WIN
    QDir folder(base + u'/' + firstFolder + u'/' + secondFolder);
    if (folder.exists() && !folder.removeRecursively())
        throw OutputError(u"Could not delete %1"_s.arg(folder.path()));
#else
    Fd baseFd(::open(QFile::encodeName(base).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!baseFd.valid())
        return; // no such base, so nothing of ours in it
    QString reason;
    const Fd first = openPrivate(baseFd.get(), firstFolder, false, &reason);
    if (!first.valid())
        return; // missing, or not ours to touch
    const QByteArray second = QFile::encodeName(secondFolder);
    struct stat status {};
    if (::fstatat(first.get(), second.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    bool ok = true;
    if (S_ISDIR(status.st_mode)) {
        const Fd data(::openat(first.get(), second.constData(), directoryFlags));
        ok = data.valid() && removeContents(data.get(), &reason)
            && ::unlinkat(first.get(), second.constData(), AT_REMOVEDIR) == 0;
    } else {
        ok = ::unlinkat(first.get(), second.constData(), 0) == 0;
    }
    if (!ok)
        throw OutputError(u"Could not delete the output folder under %1 (%2)"_s.arg(
            base, reason.isEmpty() ? systemError(errno) : reason));
#endif
}

void removeOutputFolder()
{
    QString failures;
    for (const QString &base : baseDirectories()) {
        try {
            removePrivateFolderUnder(base);
        } catch (const OutputError &error) {
            failures += (failures.isEmpty() ? u""_s : u"; "_s) + QString::fromUtf8(error.what());
        }
    }
    if (!failures.isEmpty())
        throw OutputError(failures);
}

QString writeIntoOutputFolder(
    const QString &fileName, const std::function<void(const QString &path)> &fill)
{
    const QString folder = outputFolder();
    const QString target = folder + u'/' + fileName;
    QTemporaryFile temporary(folder + u"/.writing-XXXXXX"_s);
    if (!temporary.open())
        throw OutputError(u"Could not create %1 (%2)"_s.arg(target, temporary.errorString()));
    const QString path = temporary.fileName();
    temporary.close();
    try {
        fill(path);
    } catch (const WriteFailure &failure) {
        throw OutputError(
            u"Could not write %1 (%2)"_s.arg(target, QString::fromUtf8(failure.what())));
    }
    // Readable like any saved file once copied out; the folder keeps it private here.
    QFile::setPermissions(
        path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(path.toStdU16String()),
        std::filesystem::path(target.toStdU16String()), error);
    if (error)
        throw OutputError(
            u"Could not write %1 (%2)"_s.arg(target, QString::fromStdString(error.message())));
    temporary.setAutoRemove(false);
    return target;
}

std::optional<QString> writeWhole(QFileDevice &file, std::string_view bytes)
{
    while (!bytes.empty()) {
        const qint64 written = file.write(bytes.data(), qint64(bytes.size()));
        if (written <= 0)
            return file.error() == QFileDevice::NoError ? u"nothing was written"_s
                                                        : file.errorString();
        bytes.remove_prefix(size_t(written));
    }
    return std::nullopt;
}

// Pieces up to this size are gathered, so that a small file takes one write.
constexpr size_t gatheredBytes = size_t(64) << 10;

WrittenFile::WrittenFile(const QString &path) : m_file(path)
{
    // Unbuffered, with pieces gathered here: a failed write is reported with its reason at
    // once rather than by a later flush that may have lost it.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw WriteFailure(m_file.errorString());
}

void WrittenFile::write(std::string_view bytes)
{
    if (m_gathered.size() + bytes.size() <= gatheredBytes) {
        m_gathered.append(bytes);
        return;
    }
    writeGathered();
    if (bytes.size() <= gatheredBytes) {
        m_gathered.append(bytes);
        return;
    }
    if (const auto reason = writeWhole(m_file, bytes))
        throw WriteFailure(*reason);
}

void WrittenFile::writeGathered()
{
    if (const auto reason = writeWhole(m_file, m_gathered))
        throw WriteFailure(*reason);
    m_gathered.clear();
}

void WrittenFile::finish()
{
    writeGathered();
    m_file.close();
    if (m_file.error() != QFileDevice::NoError)
        throw WriteFailure(m_file.errorString());
}

QByteArray readWholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw OutputError(u"Could not read %1 (%2)"_s.arg(path, file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw OutputError(u"Could not read %1 (%2)"_s.arg(path, file.errorString()));
    return bytes;
}

} // namespace plenwick
