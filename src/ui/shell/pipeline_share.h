#pragma once

#include "pipeline/model/account.h"
#include "pipeline/model/shared_pipeline.h"
#include "ui/shell/url_opener.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QStackedLayout;

namespace plenwick {

class ServicePack;

struct PipelineShareConfig {
    ServicePack *pack = nullptr; // the program's bundle; required
    // A copy of the bundle the page owns while open (a signed-out sample's server store);
    // none: the page works over `pack`.
    std::shared_ptr<ServicePack> ownPack;
    QString uid;
    std::optional<QString> cachedDocument; // a SharedPipeline document for offline use
    std::optional<QString> routeName; // a finished run returns there
    std::function<void()> onDone; // after a stored clone
    ProductLinks links; // "Powered by Plenwick"
    bool showBack = false; // pushed as a page: a back button in the app bar
};

// The text of a token balance: in full up to 9999, above as thousands with one decimal
// and "K".
QString balanceText(int64_t tokens);
// Whether a run of the pipeline asks the AI text service (AI images do not count).
bool usesAiText(const PipelineDetail &detail);

// The page of one shared pipeline: loads the share (or the cached document offline or after
// a failed fetch) with the account when signed in, then shows the pipeline's card with
// "Clone" and "Run this pipeline". Loads start on first display, after a sign-in from the
// page and after a run from it; the newest load wins.
class PipelineShare : public QWidget {
    Q_OBJECT
public:
    explicit PipelineShare(PipelineShareConfig config, QWidget *parent = nullptr);
    ~PipelineShare() override;

    // The bundle the page works over: its own copy, or the program's.
    ServicePack &bundle() const;
    // The layout rule: wide when the body is more than 700 across and less than 0.8 as high
    // as it is wide.
    bool isWideLayout() const { return m_wide; }
    QSize sizeHint() const override;
    const std::optional<SharedPipeline> &pipeline() const { return m_pipeline; }
    const std::optional<Account> &account() const { return m_account; }

    void reload();
    QCoro::Task<void> clonePipeline();
    QCoro::Task<void> runPipeline();
    QCoro::Task<void> logIn();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<void> load(int generation);
    void showFailure(const QString &text);
    void showSpinner();
    void showCard();
    void placeCard();
    QWidget *buildCard();
    QWidget *buildAppBar();

    PipelineShareConfig m_config;
    std::optional<Account> m_account;
    std::optional<SharedPipeline> m_pipeline;
    int m_generation = 0;
    bool m_started = false;
    bool m_wide = false;
    QWidget *m_appBar = nullptr;
    QStackedLayout *m_pages = nullptr;
    QLabel *m_failure = nullptr;
    QWidget *m_spinner = nullptr;
    QWidget *m_cardPage = nullptr;
    QPointer<QWidget> m_card;
};

// Pushes the page through the navigator of context (route config.routeName), as a dialog when
// wide and as a page otherwise; does not wait.
void openPipelineShare(QWidget *context, bool wide, PipelineShareConfig config);

} // namespace plenwick
