#pragma once

#include "pipeline/model/account.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <stdexcept>

namespace plenwick {

class PageContext;

// An account request that failed after the user was told; the text may be empty when the
// error dialog has already shown the service's answer.
class AccountError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The signed-in user's account on the product's service.
class AccountService {
public:
    virtual ~AccountService();

    // Tells the service about a session after every sign-in; error replies do not fail it.
    virtual QCoro::Task<void> createAccount(PageContext &context, QString token) = 0;
    // E-mail address, token balance and `pro` flag; fails on a body that is not an Account,
    // and with an empty AccountError on a refusal, once its answer has been shown.
    virtual QCoro::Task<Account> getAccount(PageContext &context) = 0;
    // A refusal fails it as above: the account is still there.
    virtual QCoro::Task<void> deleteAccount(PageContext &context) = 0;
};

} // namespace plenwick
