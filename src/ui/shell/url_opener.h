#pragma once

#include <QString>
#include <QUrl>
#include <memory>

namespace plenwick {

// Opens an address in the system's browser; tests replace it to record the addresses. An
// address that cannot be opened is not reported.
class UrlOpener {
public:
    virtual ~UrlOpener();

    virtual void openUrl(const QUrl &url);
};

// The product's web pages that the settings page links to, from the deployment settings.
struct ProductPages {
    QString tutorialsPage;
    QString releaseNotesPage;
    QString communityChat;
    QString productSite; // the shared page's "Powered by" opens its "/app"
};

// The product's pages and the way to open them, handed from start-up to the settings page.
struct ProductLinks {
    ProductPages pages;
    // None: the links open nothing.
    std::shared_ptr<UrlOpener> opener;
};

} // namespace plenwick
