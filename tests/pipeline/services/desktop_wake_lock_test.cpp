#include "pipeline/services/desktop_wake_lock.h"
#include "support/thread_sanitizer.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QVariantMap>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace plenwick;
using namespace Qt::StringLiterals;

namespace {

// Runs events until `done` holds; false after a generous deadline (a broken bus, not a
// slow one).
bool waitUntil(const std::function<bool()> &done)
{
    QDeadlineTimer deadline(10'000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

// A session bus of the test's own: a dbus-daemon on a socket in a private folder, with no
// service files, so nothing is started on demand. One serves the whole test program: a
// daemon that went away under an open connection would abort it, so the daemon outlives every
// connection. A shell holds it and, once the program has ended and its end of the pipe is
// closed, stops it and removes the folder.
class PrivateBus {
public:
    static PrivateBus &shared()
    {
        static PrivateBus *bus = new PrivateBus; // never deleted: see above
        return *bus;
    }

    bool available() const { return !m_program.isEmpty(); }
    bool running() const { return !m_address.isEmpty(); }

    // A new connection to the bus, under a name of its own.
    QDBusConnection connect(const QString &name)
    {
        const QString unique = name + QString::number(++m_connections);
        return QDBusConnection::connectToBus(m_address, unique);
    }

private:
    PrivateBus()
    {
        m_program = QStandardPaths::findExecutable(u"dbus-daemon"_s);
        if (m_program.isEmpty())
            return;
        QTemporaryDir folder;
        folder.setAutoRemove(false);
        const QString config = QDir(folder.path()).filePath(u"bus.conf"_s);
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(QStringLiteral(
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
            "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\"/>"
            "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy></busconfig>\n")
                       .arg(folder.path())
                       .toUtf8());
        file.close();
        m_holder = new QProcess; // never deleted: its pipe closes when the program ends
        m_holder->setProcessChannelMode(QProcess::SeparateChannels);
        m_holder->start(u"/bin/sh"_s,
            { u"-c"_s,
                u"\"$0\" --config-file=\"$1/bus.conf\" --nofork --nopidfile --print-address=1 "
                "2>/dev/null & daemon=$!; read _; kill $daemon; rm -rf \"$1\""_s,
                m_program, folder.path() });
        if (!m_holder->waitForStarted(10'000))
            return;
        waitUntil([this] {
            m_address += QString::fromUtf8(m_holder->readAllStandardOutput());
            return m_address.contains(u'\n') || m_holder->state() == QProcess::NotRunning;
        });
        m_address = m_address.trimmed();
    }

    QString m_program;
    QProcess *m_holder = nullptr;
    QString m_address;
    int m_connections = 0;
};

// Stands in for the desktop's screen saver; can hold its reply to Inhibit back.
class ScreenSaverStandIn : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QStringList calls;
    bool holdReply = false;
    uint nextCookie = 41;

    void answerHeld()
    {
        for (QDBusMessage &message : m_held)
            m_connection->send(message.createReply(nextCookie));
        m_held.clear();
    }
    void setConnection(QDBusConnection *connection) { m_connection = connection; }

public Q_SLOTS:
    uint Inhibit(const QString &application, const QString &reason)
    {
        calls.append(u"Inhibit:%1:%2"_s.arg(application, reason));
        if (holdReply) {
            setDelayedReply(true);
            m_held.append(message());
            return 0;
        }
        return nextCookie;
    }
    void UnInhibit(uint cookie) { calls.append(u"UnInhibit:%1"_s.arg(cookie)); }

private:
    QDBusConnection *m_connection = nullptr;
    QList<QDBusMessage> m_held;
};

// Stands in for the request object the portal returns.
class PortalRequestStandIn : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")
public:
    explicit PortalRequestStandIn(QStringList *calls) : m_calls(calls) {}

public Q_SLOTS:
    void Close() { m_calls->append(u"Close"_s); }

private:
    QStringList *m_calls;
};

// Stands in for the desktop portal's Inhibit interface.
class PortalStandIn : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Inhibit")
public:
    static constexpr const char *requestPath = "/org/freedesktop/portal/desktop/request/1_1/w1";
    QStringList calls;
    PortalRequestStandIn request { &calls };
    QDBusConnection *connection = nullptr;

public Q_SLOTS:
    QDBusObjectPath Inhibit(const QString &window, uint flags, const QVariantMap &options)
    {
        calls.append(u"Inhibit:%1:%2:%3"_s.arg(
            window, QString::number(flags), options.value(u"reason"_s).toString()));
        connection->registerObject(
            QString::fromLatin1(requestPath), &request, QDBusConnection::ExportAllSlots);
        return QDBusObjectPath(QString::fromLatin1(requestPath));
    }
};

class DesktopWakeLockTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (test::underThreadSanitizer)
            GTEST_SKIP() << "the private bus " << test::noProcessesUnderThreadSanitizer;
        PrivateBus &bus = PrivateBus::shared();
        if (!bus.available())
            GTEST_SKIP() << "dbus-daemon is not installed here (scripts/install-deps installs "
                            "it; CI always runs this test)";
        ASSERT_TRUE(bus.running()) << "the private dbus-daemon did not start";
        service = bus.connect(u"wake-lock-service-"_s);
        client = bus.connect(u"wake-lock-client-"_s);
        ASSERT_TRUE(service.isConnected());
        ASSERT_TRUE(client.isConnected());
    }

    void offerScreenSaver()
    {
        screenSaver.setConnection(&service);
        ASSERT_TRUE(service.registerService(u"org.freedesktop.ScreenSaver"_s));
        ASSERT_TRUE(service.registerObject(
            u"/org/freedesktop/ScreenSaver"_s, &screenSaver, QDBusConnection::ExportAllSlots));
    }

    void offerPortal()
    {
        portal.connection = &service;
        ASSERT_TRUE(service.registerService(u"org.freedesktop.portal.Desktop"_s));
        ASSERT_TRUE(service.registerObject(
            u"/org/freedesktop/portal/desktop"_s, &portal, QDBusConnection::ExportAllSlots));
    }

    void TearDown() override
    {
        for (const QDBusConnection &connection : { service, client }) {
            if (!connection.name().isEmpty())
                QDBusConnection::disconnectFromBus(connection.name());
        }
    }

    QDBusConnection service { QString() };
    QDBusConnection client { QString() };
    ScreenSaverStandIn screenSaver;
    PortalStandIn portal;
};

TEST_F(DesktopWakeLockTest, TheScreenSaverIsInhibitedAndReleasedWithItsCookie)
{
    offerScreenSaver();
    DesktopWakeLock lock(client);
    lock.acquire(u"A pipeline is running"_s);
    lock.acquire(u"A pipeline is running"_s); // a second hold asks nothing more
    ASSERT_TRUE(waitUntil([&] { return lock.holding(); }));
    lock.release();
    EXPECT_TRUE(lock.holding());
    lock.release();
    EXPECT_FALSE(lock.holding());
    ASSERT_TRUE(waitUntil([&] { return screenSaver.calls.size() == 2; }));
    EXPECT_EQ(screenSaver.calls,
        (QStringList { u"Inhibit:Plenwick:A pipeline is running"_s, u"UnInhibit:41"_s }));
}

TEST_F(DesktopWakeLockTest, WithoutAScreenSaverThePortalIsAskedAndItsRequestClosed)
{
    offerPortal();
    DesktopWakeLock lock(client);
    lock.acquire(u"A pipeline is running"_s);
    ASSERT_TRUE(waitUntil([&] { return lock.holding(); }));
    lock.release();
    EXPECT_FALSE(lock.holding());
    ASSERT_TRUE(waitUntil([&] { return portal.calls.size() == 2; }));
    EXPECT_EQ(portal.calls, (QStringList { u"Inhibit::8:A pipeline is running"_s, u"Close"_s }));
}

TEST_F(DesktopWakeLockTest, AReleaseBeforeTheReplyIsSentWhenTheReplyComes)
{
    offerScreenSaver();
    screenSaver.holdReply = true;
    screenSaver.nextCookie = 7;
    DesktopWakeLock lock(client);
    lock.acquire(u"A pipeline is running"_s);
    ASSERT_TRUE(waitUntil([&] { return !screenSaver.calls.isEmpty(); }));
    lock.release();
    EXPECT_TRUE(lock.waitingForReply());
    EXPECT_EQ(screenSaver.calls.size(), 1);
    screenSaver.answerHeld();
    ASSERT_TRUE(waitUntil([&] { return screenSaver.calls.size() == 2; }));
    EXPECT_EQ(screenSaver.calls.last(), u"UnInhibit:7"_s);
    EXPECT_FALSE(lock.waitingForReply());
    EXPECT_FALSE(lock.holding());
}

TEST_F(DesktopWakeLockTest, ALockDestroyedWhileHeldLetsGo)
{
    offerScreenSaver();
    {
        DesktopWakeLock lock(client);
        lock.acquire(u"A pipeline is running"_s);
        ASSERT_TRUE(waitUntil([&] { return lock.holding(); }));
    }
    ASSERT_TRUE(waitUntil([&] { return screenSaver.calls.size() == 2; }));
    EXPECT_EQ(screenSaver.calls.last(), u"UnInhibit:41"_s);
}

TEST_F(DesktopWakeLockTest, WithNeitherServiceNothingIsHeldAndOneLineSaysSo)
{
    auto lock = std::make_unique<DesktopWakeLock>(client);
    testing::internal::CaptureStderr();
    lock->acquire(u"A pipeline is running"_s);
    // The bus's answers are awaited without blocking; the lock has nothing to let go. They
    // come in on the bus's own thread, and two quick ones may be in before acquire returns:
    // whether the lock is still waiting then is not fixed.
    ASSERT_TRUE(waitUntil([&] { return !lock->waitingForReply(); }));
    EXPECT_FALSE(lock->holding());
    lock->release();
    lock.reset();
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed,
        "display wake lock: neither a screen saver nor a desktop portal is on the session bus\n");
}

TEST(DesktopWakeLockWithoutBus, AcquireAndReleaseDoNothingButSayWhy)
{
    DesktopWakeLock lock(std::nullopt);
    testing::internal::CaptureStderr();
    lock.acquire(u"A pipeline is running"_s);
    lock.release();
    EXPECT_EQ(
        testing::internal::GetCapturedStderr(), "display wake lock: there is no session bus\n");
}

} // namespace

#include "desktop_wake_lock_test.moc"
