/*
 * Shows one shared pipeline on a page that switches between a spinner, a failure text and a card.
 * The first show starts a load, which fetches the pipeline and, when signed in, the account, with
 * a cached document as the fallback; the result ends in the failure text or the card. The card's
 * buttons clone the pipeline, run it through a PipelineOperator or sign in, and a sign-in or a
 * finished run loads the page again. Services come from bundle(), which is the page's own copy of
 * the service pack if it has one.
 */
#include "ui/shell/pipeline_share.h"

#include "pipeline/io/file_picker.h"
#include "pipeline/model/random_id.h"
#include "pipeline/services/account_service.h"
#include "pipeline/services/analytics_service.h"
#include "pipeline/services/api_client.h"
#include "pipeline/services/local_pipeline_service.h"
#include "pipeline/services/pipeline_service.h"
#include "pipeline/services/service_pack.h"
#include "pipeline/stages/stage_kinds.h"
#include "ui/kit/alert_dialog.h"
#include "ui/kit/buttons.h"
#include "ui/kit/circular_progress.h"
#include "ui/kit/divider.h"
#include "ui/kit/icons.h"
#include "ui/kit/loader_dialog.h"
#include "ui/kit/navigator_page_context.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/push_widget.h"
#include "ui/kit/snack_bar.h"
#include "ui/kit/theme.h"
#include "ui/kit/theme_metrics.h"
#include "ui/run/run_picker.h"
#include "ui/shell/assets.h"
#include "ui/shell/auth_gate.h"
#include "ui/shell/pipeline_operator.h"
#include "ui/shell/reachability.h"

#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <optional>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

constexpr int wideMinWidth = 700;
// The centred card needs a body broader than 700 pixels whose height is below this share of the
// width. 1000 by 700 gives 0.7 and is wide; 1000 by 800 gives 0.8 and is not.
constexpr double wideMaxRatio = 0.8;
// As a dialog the page asks for a body wide and low enough for the centred card.
constexpr QSize dialogSize(820, 660);

// The page's backdrop: the built-in picture scaled to cover, or a dark blue without it.
class Backdrop : public QWidget {
public:
    explicit Backdrop(QWidget *parent = nullptr) : QWidget(parent), m_picture(picture()) {}

    // Runs after every change of size, once the backdrop has its new geometry.
    std::function<void()> onResize;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        if (onResize)
            onResize();
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Without a picture there is no size to scale from, so the gradient is painted and the
        // rest skipped.
        if (m_picture.isNull()) {
            QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
            gradient.setColorAt(0, QColor(0x0b1533));
            gradient.setColorAt(1, QColor(0x1d3a7a));
            painter.fillRect(rect(), gradient);
            return;
        }
        // The picture keeps its proportions and overlaps the widget in one direction. In a widget
        // of 800 by 600, a picture of 400 by 200 becomes 1200 by 600 and starts at x = -200, so
        // 200 pixels are cut off on both sides.
        const QSize cover = m_picture.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
        const QRect target(
            QPoint((width() - cover.width()) / 2, (height() - cover.height()) / 2), cover);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_picture);
    }

private:
    // Decoded once for every backdrop of every page: the picture is large. A build without
    // it paints the plain colour.
    static const QImage &picture()
    {
        // A static local is initialised once, at the first backdrop. A failed read is remembered
        // as well: the null image stays for the life of the program and is not tried again.
        static const QImage decoded = [] {
            try {
                // Data that cannot be decoded gives a null image without an exception, which leads
                // to the gradient just as a missing asset does.
                return QImage::fromData(readAsset(u"bg3d1.jpg"_s));
            } catch (const AssetError &) {
                return QImage();
            }
        }();
        return decoded;
    }

    // Refers to the static image, which outlives the widgets, so a backdrop holds no picture of
    // its own.
    const QImage &m_picture;
};

// Informs and nothing more: its one action closes it, and signing in goes on from the card's own
// button.
QCoro::Task<void> pleaseLogIn(QWidget *context)
{
    AlertOptions options {
        .title = u"Please Log in"_s,
        .text = u"This pipeline contains AI autofill, please log in or sign up. (New user will "
                "get 5000 tokens)"_s,
        .actions = { { u"Close"_s, {} } },
        .objectName = u"please_log_in"_s,
    };
    co_await showAlert(context, std::move(options));
}

// A kit icon at the size of the card's text rows.
QLabel *iconLabel(const QString &name, const QColor &colour, QWidget *parent)
{
    constexpr int iconSize = 20;
    auto *label = new QLabel(parent);
    label->setPixmap(kitIcon(name, colour).pixmap(iconSize, iconSize));
    label->setFixedSize(iconSize, iconSize);
    return label;
}

QLabel *boldLabel(const QString &text, QWidget *parent)
{
    auto *label = plainLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// Takes the operator by value, so the coroutine's frame keeps it alive until the run step has
// finished, even if the callback that started it is destroyed earlier.
QCoro::Task<void> runShared(std::shared_ptr<PipelineOperator> runner, QWidget *at,
    std::shared_ptr<RuntimeConfig> config, std::shared_ptr<ProcessorService> processor)
{
    co_await runner->runWith(at, std::move(config), std::move(processor));
}

// The step after the input has loaded: the run settings of a shared run (never stored),
// returning to the page's route, whose reload follows "Done".
OnPicked sharedRunStep(std::shared_ptr<PipelineOperator> runner, Share share,
    std::optional<QString> routeName, QPointer<PipelineShare> page)
{
    return [runner, share, routeName, page](
               QWidget *at, QString, std::shared_ptr<ProcessorService> processor) {
        // Made anew at each call, so two runs never write into the same settings.
        auto config = std::make_shared<RuntimeConfig>();
        // Reading starts at the first row and column and includes the header; the row count is the
        // one load setting taken from the share.
        config->loadConfig.skipRows = 0;
        config->loadConfig.skipColumns = 0;
        config->loadConfig.includeHeader = true;
        config->loadConfig.rowCount = share.rowCount;
        config->returnTo = routeName;
        config->share = share;
        // The run may end after the page has been closed; the weak pointer then makes this do
        // nothing.
        config->callback = [page] {
            if (page)
                page->reload();
        };
        return runShared(runner, at, config, std::move(processor));
    };
}

} // namespace

// Amounts up to 9999 are written out, larger ones in thousands with one decimal: 9999 stays
// "9999", 10000 becomes "10.0K" and 12345 becomes "12.3K".
QString balanceText(int64_t tokens)
{
    if (tokens > 9999)
        return QString::number(double(tokens) / 1000.0, 'f', 1) + u"K"_s;
    return QString::number(tokens);
}

bool usesAiText(const PipelineDetail &detail)
{
    // A stage without a config is passed over, since the check dereferences it. A pipeline without
    // stages gives false.
    return std::any_of(detail.stages.begin(), detail.stages.end(), [](const PipelineStage &stage) {
        return stage.config && stageKind(stage.type).usesAiText(*stage.config);
    });
}

// Builds the app bar and the three stacked views and ends on the spinner. No request starts here;
// the first show does that.
PipelineShare::PipelineShare(PipelineShareConfig config, QWidget *parent) :
    QWidget(parent), m_config(std::move(config))
{
    setObjectName(u"pipeline_share"_s);
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_appBar = buildAppBar();
    column->addWidget(m_appBar);
    auto *body = new QWidget(this);
    body->setObjectName(u"share_body"_s);
    m_pages = new QStackedLayout(body);
    m_pages->setStackingMode(QStackedLayout::StackOne);

    m_failure = plainLabel({}, body);
    m_failure->setObjectName(u"share_failure"_s);
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setWordWrap(true);
    m_pages->addWidget(m_failure);

    m_spinner = new Backdrop(body);
    m_spinner->setObjectName(u"share_loading"_s);
    auto *spinnerLayout = new QVBoxLayout(m_spinner);
    spinnerLayout->addWidget(new CircularProgress(m_spinner), 0, Qt::AlignCenter);
    m_pages->addWidget(m_spinner);

    auto *cardPage = new Backdrop(body);
    // Only the layout follows the size; a load never starts here.
    cardPage->onResize = [this] {
        // Both conditions are needed. During a reload m_pipeline still holds the previous result
        // while the spinner is up, and before the first result there is nothing to build a card
        // from. showCard places the card itself afterwards.
        if (m_pipeline && m_pages->currentWidget() == m_cardPage)
            placeCard();
    };
    m_cardPage = cardPage;
    m_cardPage->setObjectName(u"share_page"_s);
    m_pages->addWidget(m_cardPage);
    // The stretch gives the body all the height the app bar leaves, or the whole page when the bar
    // is hidden.
    column->addWidget(body, 1);
    showSpinner();
}

PipelineShare::~PipelineShare()
{
    // The copy took the REST client's back link; it goes back to the program's bundle.
    if (m_config.ownPack) {
        // Taken before the copy is released, because the way to the client leads through it; the
        // client is used afterwards and has to outlive the copy.
        ApiClient &client = m_config.ownPack->apiClient();
        m_config.ownPack.reset();
        // Fills only an empty link, so a bundle that has become the client's owner meanwhile keeps
        // it.
        if (!client.servicePack())
            client.setServicePack(m_config.pack);
    }
}

// The program's pack must be set when the page has no copy. The copy may go with the page, so a
// coroutine has to check that the page still exists before it uses this reference after a wait.
ServicePack &PipelineShare::bundle() const
{
    return m_config.ownPack ? *m_config.ownPack : *m_config.pack;
}

QWidget *PipelineShare::buildAppBar()
{
    auto *bar = new QFrame(this);
    bar->setObjectName(u"app_bar"_s);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 4, 16, 4);
    // Set by openPipelineShare for the full page; a dialog has its own ways to close.
    if (m_config.showBack) {
        auto *back = makeButton(u"Back"_s, ButtonVariant::text, bar, true);
        back->setObjectName(u"back_button"_s);
        back->setToolTip(u"Back"_s);
        back->setAccessibleName(u"Back"_s);
        connect(back, &QPushButton::clicked, this, [this] { closeRoute(this); });
        row->addWidget(back);
    }
    auto *title = boldLabel(u"Shared Pipeline"_s, bar);
    title->setObjectName(u"app_bar_title"_s);
    row->addWidget(title, 1);
    return bar;
}

void PipelineShare::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A show event also comes when a hidden page appears again; the flag keeps that from starting
    // another load.
    if (!m_started) {
        m_started = true;
        reload();
    }
}

// Every load gets its own number. If load 1 is still waiting when load 2 starts, the counter reads
// 2, and load 1 drops its result on return.
void PipelineShare::reload()
{
    showSpinner();
    startDetached(load(++m_generation), showFailureOn(this));
}

// Offline with a cached document, that document is used without a request. Otherwise the service
// is asked first, even offline, and the cached document serves if that fails. Results stay in
// local variables until the load is known to be the current one.
QCoro::Task<void> PipelineShare::load(int generation)
{
    QPointer self(this);
    ServicePack &pack = bundle();
    const auto context = pageContextFor(this, pack);
    std::optional<SharedPipeline> pipeline;
    std::optional<Account> account;
    QString failure;
    const bool online = reachability().online();
    if (!online && m_config.cachedDocument) {
        try {
            pipeline = SharedPipeline::fromJsonText(m_config.cachedDocument->toStdString());
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        }
    } else {
        try {
            // Copied into the coroutine's frame, because m_config goes with the page and the page
            // may be closed while the request runs.
            const QString uid = m_config.uid;
            pipeline = co_await pack.pipelineService().getSharedPipeline(*context, uid);
            // The page is checked first: the pack may have been its own copy and gone with it.
            if (self && pack.loggedIn())
                account = co_await pack.accountService().getAccount(*context);
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
            // The pipeline may have arrived before the account request threw. It is dropped, so
            // the load counts as failed as a whole instead of showing half a result.
            pipeline.reset();
        }
        if (!pipeline && m_config.cachedDocument && self) {
            try {
                pipeline = SharedPipeline::fromJsonText(m_config.cachedDocument->toStdString());
                // The cached document takes the place of the failed request, so the error of that
                // request is not shown.
                failure.clear();
            } catch (const std::exception &error) {
                failure = QString::fromUtf8(error.what());
            }
        }
    }
    // The newest load wins; an older one that completes later changes nothing.
    if (!self || generation != m_generation)
        co_return;
    if (!pipeline) {
        // An error may carry no text, and the failure view would then be blank.
        if (failure.isEmpty())
            failure = u"The shared pipeline could not be loaded."_s;
        showFailure(failure);
        co_return;
    }
    // Both are replaced before the card is built, because it reads them. An absent account clears
    // the one from an earlier load.
    m_pipeline = std::move(pipeline);
    m_account = std::move(account);
    showCard();
}

// Hides the app bar together with its Back button; the spinner or the card brings it back at the
// next load.
void PipelineShare::showFailure(const QString &text)
{
    m_appBar->setVisible(false);
    m_failure->setText(text);
    m_pages->setCurrentWidget(m_failure);
}

void PipelineShare::showSpinner()
{
    m_appBar->setVisible(true);
    m_pages->setCurrentWidget(m_spinner);
}

void PipelineShare::showCard()
{
    m_appBar->setVisible(true);
    m_pages->setCurrentWidget(m_cardPage);
    // The old card shows the previous pipeline and account. With none left, placeCard builds a new
    // one even if the layout is the same.
    delete m_card;
    m_card = nullptr;
    placeCard();
}

// Picks the layout from the size of the body, rebuilds the card when there is none or the layout
// flips, and otherwise just moves it. A plain resize therefore keeps the same widgets.
void PipelineShare::placeCard()
{
    const QSize area = m_cardPage->size();
    const bool wide = area.width() > wideMinWidth
        && double(area.height()) / double(std::max(area.width(), 1)) < wideMaxRatio;
    if (!m_card || wide != m_wide) {
        // Set before the card is built, because buildCard reads it.
        m_wide = wide;
        delete m_card;
        m_card = buildCard();
        // A child added to a parent that is already visible stays hidden until it is shown.
        m_card->show();
    }
    if (m_wide) {
        // The card keeps 20 pixels free on both sides within its limits and is centred. A body of
        // 820 by 620 gives a card 450 wide and 580 high, at x = 185 and y = 20.
        const int width = std::clamp(area.width() - 40, 360, 450);
        const int height = std::clamp(area.height() - 40, 545, 600);
        m_card->setGeometry(
            (area.width() - width) / 2, (area.height() - height) / 2, width, height);
    } else {
        // Leaves 10 pixels at the sides, 50 above and 25 below: a body of 400 by 700 gives a card
        // of 380 by 625. The lower bound of 0 keeps a tiny body from giving negative sizes.
        m_card->setGeometry(
            10, 50, std::max(area.width() - 20, 0), std::max(area.height() - 75, 0));
    }
}

// Needs a loaded pipeline; the account may be absent. The texts are read once, so new data needs a
// new card. The card page is the parent and owns it.
QWidget *PipelineShare::buildCard()
{
    const ColorScheme &scheme = currentColorScheme();
    auto *card = new QFrame(m_cardPage);
    card->setObjectName(u"shared_run"_s);
    card->setProperty("wide", m_wide);
    card->setAutoFillBackground(true);
    // The selector names the card, so its background and rounded corners do not spread to the
    // widgets inside.
    card->setStyleSheet(u"#shared_run { background: %1; border-radius: %2px; }"_s
                            .arg(QColor(scheme.surfaceContainerLow).name())
                            .arg(cardRadius));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 16, 20, 12);
    column->setSpacing(10);

    auto *accountRow = new QHBoxLayout;
    accountRow->setSpacing(6);
    const QColor iconColour(scheme.onSurfaceVariant);
    // The account is missing when nobody is signed in and also when the cached document is shown,
    // so this icon and the "Log in" button stand for both.
    const QString whoIcon = m_account ? u"account"_s : u"no_account"_s;
    auto *who = iconLabel(whoIcon, iconColour, card);
    who->setObjectName(u"share_account_icon"_s);
    who->setProperty("icon", whoIcon);
    accountRow->addWidget(who);
    if (m_account) {
        auto *email = boldLabel(m_account->email, card);
        email->setObjectName(u"share_account"_s);
        accountRow->addWidget(email);
    } else {
        auto *signIn = makeButton(u"Log in"_s, ButtonVariant::text, card, true);
        signIn->setObjectName(u"share_log_in"_s);
        signIn->setCursor(Qt::PointingHandCursor);
        QFont font = signIn->font();
        font.setBold(true);
        signIn->setFont(font);
        connect(signIn, &QPushButton::clicked, this,
            [this] { startDetached(logIn(), showFailureOn(this)); });
        accountRow->addWidget(signIn);
    }
    accountRow->addStretch(1);
    auto *token = iconLabel(u"token"_s, iconColour, card);
    token->setObjectName(u"share_balance_icon"_s);
    token->setToolTip(u"Tokens"_s);
    accountRow->addWidget(token);
    const QString tokens = balanceText(m_account ? m_account->tokens : 0);
    auto *balance = new QLabel(tokens, card);
    balance->setObjectName(u"share_balance"_s);
    // The number alone does not say what it counts; a screen reader gets the word with it.
    balance->setAccessibleName(u"Tokens: "_s + tokens);
    accountRow->addWidget(balance);
    column->addLayout(accountRow);

    column->addWidget(makeDivider(card, { .outlineColour = false }));

    const PipelineDetail &detail = m_pipeline->detail;
    auto *nameRow = new QHBoxLayout;
    auto *name = boldLabel(detail.name, card);
    name->setObjectName(u"share_name"_s);
    QFont nameFont = name->font();
    nameFont.setPixelSize(18);
    name->setFont(nameFont);
    name->setWordWrap(true);
    nameRow->addWidget(name, 1);
    // Cloning is offered only if the share allows it.
    if (m_pipeline->share.canClone) {
        auto *clone = makeButton(u"Clone"_s, ButtonVariant::filled, card);
        clone->setObjectName(u"share_clone"_s);
        connect(clone, &QPushButton::clicked, this,
            [this] { startDetached(clonePipeline(), showFailureOn(this)); });
        nameRow->addWidget(clone, 0, Qt::AlignTop);
    }
    column->addLayout(nameRow);

    auto *description = new QLabel(card);
    description->setObjectName(u"share_description"_s);
    description->setWordWrap(true);
    // By default QLabel guesses whether a text is rich text. The description comes from the share
    // and is shown as typed, tags included.
    description->setTextFormat(Qt::PlainText);
    description->setText(detail.description);
    // Room for six lines at 1.6 times the font height: a height of 20 gives 32 a line and 192 in
    // all. Longer text is cut off there, shorter text takes less.
    const int lineHeight = int(description->fontMetrics().height() * 1.6);
    description->setMaximumHeight(lineHeight * 6);
    column->addWidget(description);

    column->addStretch(1);
    auto *run = makeButton(u"Run this pipeline"_s, ButtonVariant::filled, card);
    run->setObjectName(u"run_share_pipeline"_s);
    run->setIcon(kitIcon(u"play"_s, QColor(scheme.onPrimary)));
    // The style sheet sets a minimum height when it polishes the button; this one comes after.
    run->ensurePolished();
    run->setFixedHeight(58);
    connect(run, &QPushButton::clicked, this,
        [this] { startDetached(runPipeline(), showFailureOn(this)); });
    column->addWidget(run);
    // Together with the stretch above the button this shares out the spare height, so the button
    // sits midway between the description and the footer.
    column->addStretch(1);

    auto *powered = new QLabel(card);
    powered->setObjectName(u"powered_by"_s);
    powered->setTextFormat(Qt::RichText);
    // The link target is just a marker. QLabel reports the click, and the handler puts the real
    // address together from the configured site.
    powered->setText(u"Powered by <a href=\"app\">Plenwick</a>"_s);
    powered->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(powered, &QLabel::linkActivated, this, [this] {
        if (m_config.links.opener)
            m_config.links.opener->openUrl(QUrl(m_config.links.pages.productSite + u"/app"_s));
    });
    column->addWidget(powered, 0, Qt::AlignRight);
    return card;
}

QCoro::Task<void> PipelineShare::clonePipeline()
{
    QPointer self(this);
    if (!m_pipeline)
        co_return;
    PipelineDetail copy = m_pipeline->detail;
    // The copy needs an id of its own, or it would be stored under the id of the shared original.
    copy.id = randomId();
    ServicePack &pack = bundle();
    const bool signedIn = pack.loggedIn();
    // Signed out the copy goes to a local store over the program's preferences, which the
    // list reads; the bundle's own store is the server's here (shared mode, a sample).
    std::shared_ptr<PipelineService> store = signedIn
        ? pack.sharedPipelineService()
        : std::make_shared<LocalPipelineService>(pack.sharedPrefs());
    const auto context = pageContextFor(this, pack);
    // Three outcomes are told apart: no value is a success, an empty text a failure already shown,
    // and any other text a failure to show here.
    std::optional<QString> failure;
    {
        // The block ends the loader before the snack bar or the error dialog appears.
        LoaderGuard loader(this);
        try {
            co_await store->create(*context, std::move(copy));
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        }
    }
    if (!self)
        co_return;
    // Called after a failure too, before the outcome is shown.
    if (m_config.onDone)
        m_config.onDone();
    if (!failure) {
        showSnackBar(this, u"Pipeline cloned."_s);
        co_return;
    }
    // No success to report. An empty text follows the store's own error dialog (a refusal of
    // the service); any other failure, such as the local store's, is shown here.
    if (!failure->isEmpty())
        co_await showError(this, *failure);
}

// Checks the sign-in for AI stages, gets the input as the share asks for it, and hands over to
// filePicked, whose callback starts the run through the operator.
QCoro::Task<void> PipelineShare::runPipeline()
{
    QPointer self(this);
    if (!m_pipeline)
        co_return;
    ServicePack &pack = bundle();
    // Not awaited, so the run does not wait for the event; a failure to send it is logged and does
    // not reach the user.
    startDetached(pack.analyticsService().logEvent(u"RunSharedPipeline"_s),
        logFailure(u"logging a usage event"_s));
    // Pipelines without AI text run signed out as well; one with it stops at the message.
    if (usesAiText(m_pipeline->detail) && !pack.loggedIn()) {
        startDetached(pack.analyticsService().logEvent(u"RunSharedPipelineNoLogin"_s),
            logFailure(u"logging a usage event"_s));
        co_await pleaseLogIn(this);
        co_return;
    }
    QWidget *context = m_card ? m_card.data() : this;
    // The operator gets a copy of the detail, so a reload that replaces the page's pipeline does
    // not touch a run in progress. There is no list here, hence the empty refresh.
    auto runner = PipelineOperator::create({
        .detail = std::make_shared<PipelineDetail>(m_pipeline->detail),
        .valid = true,
        .pack = &pack,
        .refresh = {},
        .wide = m_wide,
        .parentContext = context,
        .pageContext = pageContextFor(this, pack),
    });
    // Each run has its own copy of the share: the variable page's answers stay in it.
    const OnPicked onPicked = sharedRunStep(runner, m_pipeline->share, m_config.routeName, self);
    if (m_pipeline->share.inputType == ShareInputType::file) {
        FilePicker *picker = pack.filePicker();
        if (!picker)
            co_return;
        std::optional<PickedFile> picked;
        {
            LoaderGuard loader(this);
            const QStringList extensions { u"csv"_s, u"xlsx"_s };
            picked = co_await picker->pickFile(this, extensions);
        }
        // Covers a page closed behind the picker and a picker left without a choice; neither is
        // reported as an error.
        if (!self || !picked)
            co_return;
        const QString name = picked->name.isEmpty() ? u"Unknown"_s : picked->name;
        // The kind is what follows the last dot, with its case kept: "sales.old.csv" gives "csv",
        // "A.CSV" gives "CSV", and a name without a dot or with one at its end gives an empty
        // kind.
        const qsizetype dot = name.lastIndexOf(u'.');
        const QString kind = dot < 0 ? QString() : name.mid(dot + 1);
        co_await filePicked(context, name, std::move(picked->stream), kind, onPicked);
    } else {
        const QString name = u"Empty"_s;
        const QString kind = u"temp"_s;
        // Takes the same path as a picked file, with a null stream because there is nothing to
        // read.
        co_await filePicked(context, name, nullptr, kind, onPicked);
    }
}

// Waits until the gate has closed and loads again, however it was closed, so the card shows the
// account that holds now.
QCoro::Task<void> PipelineShare::logIn()
{
    QPointer self(this);
    // A sign-in through the page's copy signs the program in as well, so the list, "Log
    // out" and Share follow it, and a clone made here lands in the store the list shows.
    auto *gate = new AuthGate(bundle(), m_wide);
    co_await pushWidget(this, m_wide, gate);
    if (self)
        reload();
}

QSize PipelineShare::sizeHint() const
{
    // The wide rule applies to the body, not the whole page. The margins of the app bar alone take
    // 8 of the 660 pixels, so at most 652 remain; 652 / 820 is about 0.795, just under the limit
    // of 0.8.
    return dialogSize;
}

void openPipelineShare(QWidget *context, bool wide, PipelineShareConfig config)
{
    // A dialog in the wide layout (closed by Escape or a tap outside, as every dialog), a
    // full page with a way back otherwise.
    config.showBack = !wide;
    // Read out before the config is moved into the page. A missing name becomes an empty string
    // for the route, while the page keeps the optional as it was given.
    const QString routeName = config.routeName.value_or(QString());
    auto *page = new PipelineShare(std::move(config));
    // Not awaited, so the caller goes on at once while the page is open.
    startDetached(pushWidget(context, wide, page, routeName), showFailureOn(context));
}

} // namespace plenwick
