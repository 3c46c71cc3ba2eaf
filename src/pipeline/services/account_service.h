#pragma once

#include "pipeline/model/account.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace plenwick {

class PageContext;

// The signed-in user's account on the product's service.
class AccountService {
public:
    virtual ~AccountService();

    // Tells the service about a session after every sign-in; error replies do not fail it.
    virtual QCoro::Task<void> createAccount(PageContext &context, QString token) = 0;
    // E-mail address, token balance and `pro` flag; fails on a body that is not an Account.
    virtual QCoro::Task<Account> getAccount(PageContext &context) = 0;
    // Error replies do not fail it.
    virtual QCoro::Task<void> deleteAccount(PageContext &context) = 0;
};

} // namespace plenwick
