#pragma once

#include "pipeline/model/stage_context.h"
#include "ui/models/imagen_input_state.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QNetworkAccessManager;
class QPushButton;
class QVBoxLayout;

namespace plenwick {

class PictureView;
class SwitchButton;

// The "Config & Test" tab of the image page (objectName "imagen_config_test"): the size link
// ("imagen_size") that opens the size sheet, "Pro " ("pro") with its help
// ("imagen_pro_help_button"), "Token cost: " ("imagen_token_cost"), "Run" ("imagen_test_run"), the
// card
// ("imagen_test_card") with the test picture ("imagen_test_picture") or the failure's text
// ("imagen_test_message", property `error`), and "Copy Image URL" ("imagen_copy_url"). A
// picture shows only from the image host, and ends the loader when it arrives, fails, or
// has not come within the picture time-out.
class ImageTrial : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool error READ hasError)
public:
    using OnLoading = std::function<void(bool loading)>;

    ImageTrial(std::shared_ptr<ImagenInputState> state, StageContext ctx, OnLoading onLoading,
        QWidget *parent = nullptr);

    void run();
    void copyAddress();
    void sync();
    bool hasError() const { return !m_error.isEmpty(); }
    PictureView *picture() const { return m_picture; }

    // How long a test picture may take; 30 s unless a test sets it (0 restores it).
    static void setPictureTimeout(int milliseconds);

private:
    friend QCoro::Task<void> runImagenTrial(QPointer<ImageTrial> self,
        std::shared_ptr<ImagenInputState> state, StageContext ctx, OnLoading onLoading);
    void finished(const QString &error);
    void pictureDone();
    void syncPicture();

    std::shared_ptr<ImagenInputState> m_state;
    StageContext m_ctx;
    OnLoading m_onLoading;
    bool m_loggedIn = false;
    QString m_error;
    QNetworkAccessManager *m_network = nullptr;
    QPushButton *m_size = nullptr;
    SwitchButton *m_pro = nullptr;
    QLabel *m_cost = nullptr;
    QWidget *m_card = nullptr;
    QVBoxLayout *m_cardLayout = nullptr;
    QLabel *m_message = nullptr;
    PictureView *m_picture = nullptr;
    QPushButton *m_copy = nullptr;
};

} // namespace plenwick
