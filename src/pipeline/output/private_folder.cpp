#include "pipeline/output/private_folder.h"

#include "pipeline/output/output_error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#ifndef Q_OS_WIN
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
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

constexpr char lockName[] = ".lock";

// A new name for this program's folder: its process id, which tells a start-up that the
// folder may still be being made, and a random part, so that a process id used again (or
// the same id in another process namespace) never meets an old folder.
QString folderName()
{
    return u"%1-%2"_s.arg(QCoreApplication::applicationPid())
        .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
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
    Fd &operator=(Fd &&other) noexcept
    {
        if (this != &other) {
            if (m_fd >= 0)
                ::close(m_fd);
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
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

// Calls `take` with the name of each entry of the folder but "." and "..". False with the
// reason when the folder cannot be listed.
bool forEachEntry(int folder, QString *reason, const std::function<void(const char *)> &take)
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
    // The copy shares its position with the original, which may have been listed before.
    ::rewinddir(dir);
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
            take(name);
    }
    ::closedir(dir);
    return true;
}

// Removes everything inside the folder but the entry `keep`; symbolic links are removed
// as links.
bool removeContents(int folder, QString *reason, const char *keep = nullptr)
{
    bool ok = true;
    const bool listed = forEachEntry(folder, reason, [&](const char *name) {
        if (keep && std::strcmp(name, keep) == 0)
            return;
        struct stat status {};
        if (::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            return; // gone meanwhile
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
    });
    return listed && ok;
}

// The shared folder "plenwick/data" under base, opened (created when asked).
Fd openShared(const QString &base, bool create, QString *reason)
{
    Fd baseFd(::open(QFile::encodeName(base).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!baseFd.valid()) {
        *reason = systemError(errno);
        return Fd();
    }
    const Fd first = openPrivate(baseFd.get(), firstFolder, create, reason);
    if (!first.valid())
        return Fd();
    return openPrivate(first.get(), secondFolder, create, reason);
}

// Whether `name` inside parent still names the file open as fd.
bool stillNamed(int parent, const char *name, int fd)
{
    struct stat named {};
    struct stat held {};
    return ::fstatat(parent, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &held) == 0
        && named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

#endif

// This program's folder inside the shared one, and its lock, held for as long as both live.
struct OwnFolder {
    QString base;
    QString path;
#ifdef Q_OS_WIN
    std::unique_ptr<QLockFile> lock;
#else
    QByteArray name;
    Fd folder;
    Fd lock;
#endif
};

// Output files are written from worker threads as well.
std::mutex ownMutex;
std::optional<OwnFolder> own;

#ifndef Q_OS_WIN

// Makes a new folder of this program inside data and locks it. A start-up elsewhere may
// sweep a folder away between its making and its locking; then another name is tried.
std::optional<OwnFolder> makeOwnFolder(int data, const QString &base, QString *reason)
{
    constexpr int attempts = 8;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const QString name = folderName();
        const QByteArray bytes = QFile::encodeName(name);
        if (::mkdirat(data, bytes.constData(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            *reason = systemError(errno);
            return std::nullopt;
        }
        Fd folder = openPrivate(data, name, false, reason);
        if (!folder.valid())
            return std::nullopt;
        Fd lock(::openat(
            folder.get(), lockName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!lock.valid()) {
            if (errno == ENOENT)
                continue;
            *reason = systemError(errno);
            return std::nullopt;
        }
        if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK)
                continue;
            *reason = systemError(errno);
            return std::nullopt;
        }
        // A start-up that locked it first has deleted it, or is deleting it.
        if (!stillNamed(folder.get(), lockName, lock.get())
            || !stillNamed(data, bytes.constData(), folder.get()))
            continue;
        return OwnFolder { base, base + u'/' + firstFolder + u'/' + secondFolder + u'/' + name,
            bytes, std::move(folder), std::move(lock) };
    }
    *reason = u"no folder of its own could be made"_s;
    return std::nullopt;
}

// Whether the process whose id begins the folder's name runs: it may be making the folder.
bool makerRuns(const char *name)
{
    char *end = nullptr;
    errno = 0;
    const long pid = std::strtol(name, &end, 10);
    if (end == name || *end != '-' || errno != 0 || pid <= 0)
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// Deletes the entry `name` of the shared folder unless it is the folder of a running
// program. Entries of other users stay.
bool removeUnlessRunning(int data, const char *name, QString *reason)
{
    struct stat status {};
    if (::fstatat(data, name, &status, AT_SYMLINK_NOFOLLOW) != 0 || status.st_uid != ::geteuid())
        return true; // gone meanwhile, or not ours
    if (!S_ISDIR(status.st_mode)) {
        // A file an earlier version left here, or a link: no program's folder.
        if (::unlinkat(data, name, 0) == 0 || errno == ENOENT)
            return true;
        *reason = systemError(errno);
        return false;
    }
    const Fd folder(::openat(data, name, directoryFlags));
    if (!folder.valid())
        return true; // gone meanwhile
    // Held while the folder is deleted, so that no start-up elsewhere takes it for its own.
    const Fd lock(::openat(folder.get(), lockName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (lock.valid()) {
        if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0)
            return true; // its program runs
    } else if (errno == ENOENT) {
        if (makerRuns(name))
            return true;
    } else if (errno != ELOOP) {
        return true; // cannot tell: kept (a link in its place is no program's lock)
    }
    if (removeContents(folder.get(), reason)
        && (::unlinkat(data, name, AT_REMOVEDIR) == 0 || errno == ENOENT))
        return true;
    if (reason->isEmpty())
        *reason = systemError(errno);
    return false;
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
    if (!openShared(base, true, reason).valid())
        return std::nullopt;
    return base + u'/' + firstFolder + u'/' + secondFolder;
#endif
}

// The own folder under base, made when needed; nothing with the reason when base gives no
// private folder.
std::optional<QString> tryOwnFolder(const QString &base, QString *reason)
{
#ifdef Q_OS_WIN
    const std::optional<QString> shared = tryPrivateFolder(base, reason);
    if (!shared)
        return std::nullopt;
    const QString path = *shared + u'/' + folderName();
    auto lock = std::make_unique<QLockFile>(path + u'/' + QLatin1StringView(lockName));
    // Held for the program's life, however long it runs.
    lock->setStaleLockTime(0);
    if (!QDir().mkpath(path) || !lock->tryLock(0)) {
        *reason = u"cannot be created"_s;
        return std::nullopt;
    }
    own = OwnFolder { base, path, std::move(lock) };
    return path;
#else
    const Fd data = openShared(base, true, reason);
    if (!data.valid())
        return std::nullopt;
    own = makeOwnFolder(data.get(), base, reason);
    if (!own)
        return std::nullopt;
    return own->path;
#endif
}

// Whether the own folder made earlier is still where it was made.
bool ownFolderStands()
{
#ifdef Q_OS_WIN
    return QFileInfo(own->path).isDir();
#else
    QString reason;
    const Fd data = openShared(own->base, false, &reason);
    return data.valid() && stillNamed(data.get(), own->name.constData(), own->folder.get());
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
    const std::lock_guard guard(ownMutex);
    if (own) {
        if (ownFolderStands())
            return own->path;
        own.reset(); // deleted under this program: a new one is made
    }
    // The temporary directory almost always serves; the other bases are only looked up when
    // it does not, since looking one up may create it (and warn) as a side effect.
    const QString temporary = QDir::tempPath();
    QString reasons;
    if (auto path = tryOwnFolder(temporary, &reasons))
        return *path;
    reasons.prepend(temporary + u": "_s);
    for (const QString &base : baseDirectories()) {
        if (base == temporary)
            continue;
        QString reason;
        if (auto path = tryOwnFolder(base, &reason))
            return *path;
        reasons += (reasons.isEmpty() ? u""_s : u"; "_s) + base + u": "_s + reason;
    }
    throw OutputError(u"No private output folder can be made (%1)"_s.arg(reasons));
}

void removeOwnOutputFolder()
{
    const std::lock_guard guard(ownMutex);
    if (!own)
        return;
#ifdef Q_OS_WIN
    const QString path = own->path;
    own.reset(); // the lock file cannot be deleted while it is held
    QDir folder(path);
    if (folder.exists() && !folder.removeRecursively())
        throw OutputError(u"Could not delete %1"_s.arg(path));
    return;
#else
    QString reason;
    const Fd data = openShared(own->base, false, &reason);
    reason.clear();
    if (data.valid() && stillNamed(data.get(), own->name.constData(), own->folder.get())) {
        // The lock goes last: until then no start-up elsewhere takes the folder.
        if (!removeContents(own->folder.get(), &reason, lockName))
            throw OutputError(u"Could not delete %1 (%2)"_s.arg(own->path, reason));
        if (::unlinkat(own->folder.get(), lockName, 0) != 0 && errno != ENOENT)
            throw OutputError(u"Could not delete %1 (%2)"_s.arg(own->path, systemError(errno)));
        // Without its lock the folder is no longer this program's, whatever happens next.
        const QString path = own->path;
        const bool removed = ::unlinkat(data.get(), own->name.constData(), AT_REMOVEDIR) == 0;
        const int error = errno;
        own.reset();
        if (!removed && error != ENOENT)
            throw OutputError(u"Could not delete %1 (%2)"_s.arg(path, systemError(error)));
    }
#endif
    own.reset();
}

void removeStaleFoldersUnder(const QString &base)
{
#ifdef Q_OS_WIN
    QDir data(base + u'/' + firstFolder + u'/' + secondFolder);
    QStringList failures;
    for (const QString &name : data.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        QLockFile lock(data.filePath(name) + u'/' + QLatin1StringView(lockName));
        lock.setStaleLockTime(0);
        // Taken when its program is gone (or had not made it yet).
        if (lock.tryLock(0)) {
            lock.unlock();
            if (!QDir(data.filePath(name)).removeRecursively())
                failures << data.filePath(name);
        }
    }
    if (!failures.isEmpty())
        throw OutputError(u"Could not delete %1"_s.arg(failures.join(u", "_s)));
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
    if (!S_ISDIR(status.st_mode)) {
        // A link in its place is removed as a link.
        if (::unlinkat(first.get(), second.constData(), 0) != 0)
            throw OutputError(u"Could not delete the output folder under %1 (%2)"_s.arg(
                base, systemError(errno)));
        return;
    }
    const Fd data = openPrivate(first.get(), secondFolder, false, &reason);
    if (!data.valid())
        throw OutputError(u"Could not delete the output folder under %1 (%2)"_s.arg(base, reason));
    const bool ok = forEachEntry(data.get(), &reason, [&](const char *name) {
        QString failure;
        if (!removeUnlessRunning(data.get(), name, &failure) && reason.isEmpty())
            reason = failure;
    });
    if (!ok || !reason.isEmpty())
        throw OutputError(u"Could not delete the output folder under %1 (%2)"_s.arg(base, reason));
#endif
}

void removeStaleOutputFolders()
{
    QString failures;
    for (const QString &base : baseDirectories()) {
        try {
            removeStaleFoldersUnder(base);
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
