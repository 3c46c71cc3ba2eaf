#pragma once

#include "pipeline/services/api_reply.h"

#include <QString>
#include <optional>
#include <stdexcept>

namespace plenwick {

// What the sign-in page shows when the identity service answered nothing usable.
inline const QString identityFallbackText
    = QStringLiteral("Something went wrong, please try again later");

// The text of a refused identity request, from the body of its reply:
//   1. a JSON list whose first item has a text "text": that text;
//   2. a JSON text: the text itself; a body that is not JSON: the body unchanged;
//   3. anything else (a JSON object, an empty list or body, a first item without a text
//      "text", a number): the fallback.
QString identityErrorText(const QString &body);

// A failed identity request: no connection, a status outside 200-299, or a reply that lacks
// what the flow needs. `text()` is what the sign-in page shows; the sign-up form shows the
// connection failure's own text instead when there was no reply at all.
class IdentityError : public std::runtime_error {
public:
    // A refusal or an unusable reply, with the text to show.
    explicit IdentityError(const QString &text);
    // No reply: the sign-in page shows the fallback, the sign-up form `connectionError`.
    static IdentityError connectionFailed(const QString &connectionError);

    QString text() const { return m_text; }
    bool isConnectionFailure() const { return m_connectionError.has_value(); }
    // The sign-up form's text: the connection failure's own, else `text()`.
    QString signUpText() const { return m_connectionError.value_or(m_text); }

private:
    QString m_text;
    std::optional<QString> m_connectionError;
};

} // namespace plenwick
