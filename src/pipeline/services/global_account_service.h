#pragma once

#include "pipeline/services/account_service.h"

namespace plenwick {

class ApiClient;

// The account service over the REST client: POST "/v1/accounts" with {"token": <token>},
// GET and DELETE "/v1/accounts/me". Error statuses are shown once; the read and the deletion
// then fail, the registration after a sign-in does not.
class GlobalAccountService : public AccountService {
public:
    explicit GlobalAccountService(ApiClient &client);

    QCoro::Task<void> createAccount(PageContext &context, QString token) override;
    QCoro::Task<Account> getAccount(PageContext &context) override;
    QCoro::Task<void> deleteAccount(PageContext &context) override;

private:
    ApiClient &m_client;
};

} // namespace plenwick
