#pragma once

#include "pipeline/output/output_error.h"

#include <QFile>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace plenwick {

// The folder "plenwick/data" where the output files of runs are written when they are saved.
// It is private to the user: every folder on the way is created with mode 0700, an existing
// one must belong to the user, and none is ever followed through a symbolic link. It lives
// under the system's temporary directory, or, where that cannot give a private folder,
// under the user's runtime or cache directory.
//
// Several windows of the program may run at once, each its own process. So that one never
// deletes what another still shows or saves, each keeps its files in a folder of its own
// inside "plenwick/data", named by its process id and a random part ("4711-9f3c02ab"). The
// folder holds a lock file ".lock", which the process keeps locked (flock) while it uses the
// folder. The system drops that lock when the process ends, however it ends, so a lock
// that can be taken marks a folder whose program is gone, even after its process id went
// to another process. A folder without a lock file is still being made when the process of
// its name runs; a process makes its lock file at once and checks, after locking it, that
// no start-up took it away meanwhile.

// This program's own folder, created when needed (again after it was removed under it);
// returns its path. Throws OutputError when no base directory gives a private folder.
QString outputFolder();
// The shared folder "plenwick/data" under one base directory (a test's, for one), created
// when needed. Throws OutputError when it cannot be private.
QString privateFolderUnder(const QString &base);

// Deletes this program's own folder with everything in it, and lets go of its lock; the
// next file saved makes a new one. The run dialog's "Done" calls it. Throws OutputError
// naming what could not be removed; no folder is no failure.
void removeOwnOutputFolder();

// Deletes, under every base where they may have been made, the folders of programs that no
// longer run, and loose files that earlier versions left in "plenwick/data"; the folders
// of running programs stay as they are. Symbolic links are removed as links, never
// followed. Start-up calls it. Throws OutputError naming what could not be removed.
void removeStaleOutputFolders();
void removeStaleFoldersUnder(const QString &base);

// Writes every byte to `file`, opened unbuffered. A write that takes only part is carried
// on, so that a failure comes with the system's reason. That reason, or none when every
// byte was written.
std::optional<QString> writeWhole(QFileDevice &file, std::string_view bytes);

// A new file at `path`, written piece by piece; small pieces are gathered and written
// together. Throws WriteFailure when it cannot be opened, written or closed.
class WrittenFile {
public:
    explicit WrittenFile(const QString &path);
    void write(std::string_view bytes);
    // Writes what is gathered and closes the file; only then is everything known to be
    // written.
    void finish();

private:
    void writeGathered();

    QFile m_file;
    std::string m_gathered;
};

// Writes one file of the output folder: `fill` writes the content into a new private
// temporary file there, which then replaces the file `fileName` (a symbolic link of that
// name is replaced, not followed). Returns the file's path. Throws OutputError; a
// WriteFailure of `fill` becomes one naming the file and the reason.
QString writeIntoOutputFolder(
    const QString &fileName, const std::function<void(const QString &path)> &fill);

// The content of a file as bytes; for encoders that can only write files.
QByteArray readWholeFile(const QString &path);

} // namespace plenwick
