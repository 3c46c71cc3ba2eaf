#include "ui/shell/shared_mode.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace plenwick {

SharedMode detectSharedMode(const QString &path)
{
    // Segments as an address has them: one leading "/" starts the path, empty segments count.
    QString relative = path;
    relative.replace(u'\\', u'/');
    if (relative.startsWith(u'/'))
        relative.remove(0, 1);
    const QStringList segments = relative.split(u'/');
    if (segments.size() < 2 || segments[0] != u"share"_s || segments[1].size() <= 2)
        return {};
    return { true, segments[1] };
}

} // namespace plenwick
