#pragma once

#include <QNetworkReply>
#include <QPixmap>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <memory>

class QLabel;
class QNetworkAccessManager;

namespace plenwick {

class CappedReply;
class CircularProgress;

struct PictureOptions {
    static constexpr int defaultTimeout = 60'000;
    // The whole load's time limit in milliseconds; 0: none.
    int timeout = defaultTimeout;
    // A failed load leaves an empty box instead of the address.
    bool quietFailure = false;
};

// A picture loaded from an address, fitted inside the widget. While it loads, a centred
// circular indicator shows the bytes loaded against the bytes expected (spinning while the
// size is unknown); a load that fails shows the address as text (property "imageFailed").
// A plain request, no credentials; it is aborted when the widget goes away. A reply larger
// than 20 MiB is stopped as it passes that, and the picture is decoded no larger than the
// box.
class PictureView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading)
    Q_PROPERTY(bool imageFailed READ imageFailed)
    Q_PROPERTY(double progress READ progress)
public:
    PictureView(
        QNetworkAccessManager &network, const QUrl &address, QSize box, QWidget *parent = nullptr);
    PictureView(QNetworkAccessManager &network, const QUrl &address, QSize box,
        PictureOptions options, QWidget *parent = nullptr);
    ~PictureView() override;

    bool loading() const { return m_reply != nullptr; }
    bool imageFailed() const { return m_failed; }
    // Bytes loaded over bytes expected; negative while the size is unknown.
    double progress() const { return m_progress; }
    const QPixmap &picture() const { return m_picture; }
    const QUrl &address() const { return m_address; }
    // Why the load failed ("" while loading or after a picture came).
    const QString &failureReason() const { return m_failureReason; }

    QSize sizeHint() const override { return m_box; }

Q_SIGNALS:
    void finished();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void onFinished();
    void timedOut();

    QUrl m_address;
    QSize m_box;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<CappedReply> m_body;
    CircularProgress *m_spinner = nullptr;
    QLabel *m_failedText = nullptr;
    QPixmap m_picture;
    QString m_failureReason;
    PictureOptions m_options;
    bool m_timedOut = false;
    bool m_failed = false;
    double m_progress = -1;
};

} // namespace plenwick
