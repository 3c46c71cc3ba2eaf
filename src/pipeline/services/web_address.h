#pragma once

#include <QString>

class QUrl;

namespace plenwick {

// An address as error texts, dialogs and log lines show it: without its user information
// (a password may be there), its query and its fragment (keys and tokens often are). Works
// on the text, so an address that does not parse is cut the same way.
QString addressForDisplay(const QString &address);
QString addressForDisplay(const QUrl &address);

// `text` with every web address in it ("scheme://" up to a space or a quote) shown as
// addressForDisplay shows it; `address`, when given, is also found in each of the forms Qt
// writes it in, so a password with a space in it is caught whole. Qt's error texts of
// replies and of the URL parser quote the address they are about.
QString withAddressesRedacted(const QString &text, const QUrl &address);
QString withAddressesRedacted(const QString &text);

// Whether the address's host is this machine: "localhost", 127.0.0.0/8 or ::1. Plain http
// is acceptable only there, where nothing crosses a network.
bool isLoopbackHost(const QUrl &address);

} // namespace plenwick
