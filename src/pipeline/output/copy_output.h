#pragma once

#include <QString>

namespace plenwick {

class FileSaver;

// Copies a written output file to `QDir(folder).filePath(name)`: the bytes go to a temporary
// file beside the target, which is then renamed over it, so an existing file is replaced
// whole or not at all. Returns the target's path. Throws OutputError naming the path and
// the reason (an unwritten saver, an unreadable source, a folder without write access).
QString copyOutputInto(const QString &folder, const QString &name, const FileSaver &saver);

} // namespace plenwick
