/*
 * Runs a test image request with the current settings and shows the resulting picture or the error
 * in a card. run clears the old result and starts a detached coroutine, which puts the returned
 * address into the shared state and calls finished. sync then redraws everything from that state
 * and creates or drops the picture view to match the address. Loading ends in two stages: when the
 * request fails or returns an address the card cannot show, it ends at once, otherwise only when
 * the picture itself has finished.
 */
#include "ui/editor/image_trial.h"

#include "pipeline/services/global_ai_service.h"
#include "pipeline/services/image_host.h"
#include "pipeline/services/service_pack.h"
#include "ui/editor/ai_trial_dialogs.h"
#include "ui/editor/imagen_sheets.h"
#include "ui/editor/trial_result_heading.h"
#include "ui/kit/accessibility.h"
#include "ui/kit/buttons.h"
#include "ui/kit/clipboard.h"
#include "ui/kit/navigator_page_context.h"
#include "ui/kit/picture_view.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/switch_button.h"
#include "ui/kit/theme.h"
#include "ui/kit/theme_metrics.h"

#include <QApplication>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

constexpr int defaultPictureTimeout = 30000;
// Shared by all trials and read when a picture view is created, so a change affects later pictures
// and not one already loading.
int pictureTimeout = defaultPictureTimeout;

void dropFocus()
{
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
}

} // namespace

// Zero or a negative value restores the default: 500 gives 500, while 0 and -1 give 30000.
void ImageTrial::setPictureTimeout(int milliseconds)
{
    pictureTimeout = milliseconds > 0 ? milliseconds : defaultPictureTimeout;
}

// Held by this frame, not the tab: a page closed under the request drops its outcome.
QCoro::Task<void> runImagenTrial(QPointer<ImageTrial> self, std::shared_ptr<ImagenInputState> state,
    StageContext ctx, ImageTrial::OnLoading onLoading)
{
    onLoading(true);
    QString failure;
    std::optional<ImagenOutput> reply;
    std::shared_ptr<NavigatorPageContext> page;
    // Failures are only recorded here and handled after the block. A missing service is thrown as
    // well, so it takes the same path as a failed request.
    try {
        GlobalAiService *service = ctx.servicePack ? ctx.servicePack->aiService() : nullptr;
        if (!service)
            throw std::runtime_error("The AI service is not available.");
        Imagen request = state->testRequest();
        // Declared outside the try block and held by the frame, so the context passed by reference
        // stays alive while the request is suspended.
        page = pageContextFor(self, *ctx.servicePack);
        ImagenOutput output = co_await service->imagen(*page, std::move(request));
        reply = std::move(output);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
        qWarning().noquote() << "AI image test failed:" << failure;
    }
    // The widget went away during the request: the shared state must still stop counting as
    // loading, but the callback and the redraw are skipped.
    if (!self) {
        state->loading = false;
        co_return;
    }
    if (!reply) {
        onLoading(false);
        state->trialResult.message.clear();
        self->finished(failure);
        co_return;
    }
    // The dialog is awaited first, so the loader runs until it is dismissed. Loading is reset
    // directly in the state because the widget may vanish during that wait, which is also why self
    // is tested a second time.
    if (reply->notEnoughToken) {
        QWidget *context = self;
        co_await showAiTrialError(context, AiTrialError::notEnoughToken);
        state->loading = false;
        if (self) {
            onLoading(false);
            state->trialResult.message = reply->url;
            self->finished({});
        }
        co_return;
    }
    state->trialResult.message = reply->url;
    // The loader waits for a picture the card shows; for anything else it ends now.
    if (!isImageHostPicture(reply->url, imageHostBaseAddress()))
        onLoading(false);
    self->finished({});
}

ImageTrial::ImageTrial(std::shared_ptr<ImagenInputState> state, StageContext ctx,
    OnLoading onLoading, QWidget *parent) :
    QWidget(parent),
    m_state(std::move(state)), m_ctx(std::move(ctx)), m_onLoading(std::move(onLoading)),
    m_network(new QNetworkAccessManager(this))
{
    setObjectName(u"imagen_config_test"_s);
    // Taken once, at construction; run goes by this value.
    m_loggedIn = m_ctx.servicePack && m_ctx.servicePack->loggedIn();
    const ColorScheme &scheme = currentColorScheme();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(8);

    auto *sizeRow = new QHBoxLayout;
    sizeRow->addWidget(new QLabel(u"Image Size: "_s, this));
    m_size = new QPushButton(this);
    m_size->setObjectName(u"imagen_size"_s);
    m_size->setAccessibleName(u"Image Size"_s);
    m_size->setFlat(true);
    m_size->setCursor(Qt::PointingHandCursor);
    // Blue 400, as a link.
    m_size->setStyleSheet(u"QPushButton { color: #42A5F5; border: none; padding: 0; }"_s);
    // The chosen size goes into the shared state even if this widget has gone by then; only the
    // redraw depends on the widget.
    connect(m_size, &QPushButton::clicked, this, [this] {
        const QPointer self(this);
        const std::shared_ptr<ImagenInputState> state = m_state;
        startDetached(showSizeSelectSheet(
                          this,
                          [self, state](ImageSize size) {
                              state->config.size = size;
                              if (self)
                                  self->sync();
                          },
                          m_ctx.wide),
            showFailureOn(this));
    });
    sizeRow->addWidget(m_size);
    sizeRow->addStretch(1);
    sizeRow->addWidget(new QLabel(u"Pro "_s, this));
    m_pro = new SwitchButton(this);
    m_pro->setObjectName(u"pro"_s);
    m_pro->setAccessibleName(u"Pro"_s);
    m_pro->setCheckable(true);
    // Fires on a user's toggle but not on the setChecked in sync, which blocks signals. The redraw
    // is needed because the token cost depends on this switch.
    connect(m_pro, &QAbstractButton::toggled, this, [this](bool on) {
        m_state->config.pro = on;
        dropFocus();
        sync();
    });
    sizeRow->addWidget(m_pro);
    auto *help = makeIconButton(u"imagen_pro_help_button"_s, u"help"_s, u"About Pro"_s, this, 20);
    connect(help, &QToolButton::clicked, this,
        [this] { startDetached(showProHelp(this, m_ctx.wide), showFailureOn(this)); });
    sizeRow->addWidget(help);
    layout->addLayout(sizeRow);

    m_cost = new QLabel(this);
    m_cost->setObjectName(u"imagen_token_cost"_s);
    layout->addWidget(m_cost);

    QPushButton *runButton = addTrialResultHeading(layout, u"imagen_test_run"_s, this);
    connect(runButton, &QPushButton::clicked, this, &ImageTrial::run);

    auto *card = new QFrame(this);
    card->setObjectName(u"imagen_test_card"_s);
    card->setStyleSheet(u"QFrame#imagen_test_card { border: 1px solid %1; border-radius: %2px; }"_s
                            .arg(QColor::fromRgba(scheme.outline).name())
                            .arg(cardRadius));
    card->setMinimumHeight(160);
    m_card = card;
    m_cardLayout = new QVBoxLayout(card);
    m_cardLayout->setContentsMargins(8, 8, 8, 8);
    m_message = plainLabel({}, card);
    m_message->setObjectName(u"imagen_test_message"_s);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_cardLayout->addWidget(m_message);
    layout->addWidget(card, 1);

    m_copy = makeButton(u"Copy Image URL"_s, ButtonVariant::text, this);
    m_copy->setObjectName(u"imagen_copy_url"_s);
    connect(m_copy, &QPushButton::clicked, this, &ImageTrial::copyAddress);
    layout->addWidget(m_copy, 0, Qt::AlignRight);
    // Draws the first state. An address left in the shared state by an earlier run brings its
    // picture back here.
    sync();
}

// When signed out it only shows the dialog and leaves the previous result untouched. Otherwise the
// state is reset and redrawn before the request starts, so the old picture and error are gone
// while waiting.
void ImageTrial::run()
{
    if (!m_loggedIn) {
        startDetached(showAiTrialError(this, AiTrialError::signedOut), showFailureOn(this));
        return;
    }
    m_state->copied = false;
    m_state->loading = true;
    // The old picture goes: the same address again must load again to end the loader.
    m_state->trialResult.message.clear();
    m_error.clear();
    sync();
    startDetached(runImagenTrial(QPointer(this), m_state, m_ctx, m_onLoading), showFailureOn(this));
}

// Uses the same condition that enables the button in sync: a picture that exists, has loaded and
// did not fail. The "URL Copied" label then stays until run resets the flag.
void ImageTrial::copyAddress()
{
    if (!m_picture || m_picture->loading() || m_picture->imageFailed())
        return;
    clipboard().setText(m_picture->address().toString());
    m_state->copied = true;
    sync();
}

// An empty error clears the message, so success and failure share this one way back from the
// coroutine.
void ImageTrial::finished(const QString &error)
{
    m_error = error;
    sync();
}

// Called when the picture view has finished, whether it loaded or failed. The loading check keeps
// a picture rebuilt from an earlier result from reporting the end of a request that is not
// running.
void ImageTrial::pictureDone()
{
    if (m_picture && m_picture->imageFailed())
        m_error = u"The picture could not be loaded: "_s + m_picture->failureReason();
    if (m_onLoading && m_state->loading)
        m_onLoading(false);
    sync();
}

// Matches the picture view to the stored address. The same address keeps the existing view, so
// repeated redraws do not load it again; a different one replaces it, and one that is not an image
// host picture removes it.
void ImageTrial::syncPicture()
{
    const QString address = m_state->trialResult.message;
    const bool shows = isImageHostPicture(address, imageHostBaseAddress());
    if (m_picture && (!shows || m_picture->address() != QUrl(address))) {
        m_picture->hide();
        m_picture->setParent(nullptr);
        // Deferred, because this can be reached from a handler of the picture's own signal. The
        // pointer is cleared at once so that the next block can build a replacement.
        m_picture->deleteLater();
        m_picture = nullptr;
    }
    if (shows && !m_picture) {
        m_picture = new PictureView(*m_network, QUrl(address), { 120, 120 },
            PictureOptions { .timeout = pictureTimeout }, m_card);
        m_picture->setObjectName(u"imagen_test_picture"_s);
        m_picture->setAccessibleName(u"Test picture"_s);
        m_cardLayout->addWidget(m_picture, 1);
        connect(m_picture, &PictureView::finished, this, &ImageTrial::pictureDone);
    }
    // A failed picture is hidden but kept. Removing it would make the next sync create it again
    // for the same address and start another load.
    if (m_picture)
        m_picture->setVisible(!m_picture->imageFailed());
}

// Redraws from the state and m_error and can be called at any time. The picture is settled before
// the copy button, whose enabled state depends on it.
void ImageTrial::sync()
{
    const ImagenConfig &config = m_state->config;
    setShownValue(m_size, imageSizeText(config.size));
    {
        // Without the blocker, setChecked would emit toggled when the value differs, and its
        // handler would take the focus away and call sync again from within this call.
        const QSignalBlocker blocker(m_pro);
        m_pro->setChecked(config.pro);
    }
    m_cost->setText(u"Token cost: "_s + QString::number(imageTokenCost(config.pro)));
    syncPicture();
    const ColorScheme &scheme = currentColorScheme();
    m_message->setText(m_error);
    m_message->setVisible(!m_error.isEmpty());
    m_message->setStyleSheet(u"color: %1;"_s.arg(QColor::fromRgba(scheme.error).name()));
    m_message->setProperty("error", hasError());
    const bool pictureShown = m_picture && !m_picture->loading() && !m_picture->imageFailed();
    m_copy->setEnabled(pictureShown);
    m_copy->setText(m_state->copied ? u"URL Copied"_s : u"Copy Image URL"_s);
}

} // namespace plenwick
