/*
 * Hands addresses to the desktop's default handler and drops the result.
 */
#include "ui/shell/url_opener.h"

#include <QDesktopServices>

namespace plenwick {

UrlOpener::~UrlOpener() = default;

void UrlOpener::openUrl(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}

} // namespace plenwick
