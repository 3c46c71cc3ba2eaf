#pragma once

#include "pipeline/output/output_error.h"

#include <QFile>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace plenwick {

// The folder "plenwick/data" where a run's output files are written when they are saved.
// It is private to the user: both folders are created with mode 0700, an existing one
// must belong to the user, and neither is ever followed through a symbolic link. It lives
// under the system's temporary directory, or, where that cannot give a private folder,
// under the user's runtime or cache directory.

// Creates the folder when needed and returns its path. Throws OutputError when no base
// directory gives a private folder.
QString outputFolder();
// The same under one base directory (a test's, for one).
QString privateFolderUnder(const QString &base);

// Deletes the folder and everything in it under every base where it may have been made,
// removing symbolic links inside it rather than following them. Start-up and the run
// dialog's "Done" call it. Throws OutputError naming what could not be removed; a folder
// that does not exist is no failure.
void removeOutputFolder();
void removePrivateFolderUnder(const QString &base);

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
