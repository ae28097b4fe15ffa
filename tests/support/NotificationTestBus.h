// A private session bus (dbus-daemon with a configuration of the test's own, so that no
// service of the machine is ever started on it) and a notification service that records
// what it is sent, on a thread of its own so that the test's thread may block meanwhile.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QVariantMap>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace tarnwick::test {

// Runs a dbus-daemon as this object's child process and keeps the address it prints; Address is
// only meaningful after Start returns true, and destruction stops the daemon.
class PrivateSessionBus {
public:
    // Asks the daemon to terminate and waits up to 10 s, then kills it and waits again, so the
    // daemon does not outlive the object when a graceful stop stalls.
    ~PrivateSessionBus() {
        if (daemon_.state() != QProcess::NotRunning) {
            daemon_.terminate();
            if (!daemon_.waitForFinished(10000)) {
                daemon_.kill();
                daemon_.waitForFinished(10000);
            }
        }
    }

    // Starts the bus with its socket in `folder`; false with Failure() saying why.
    bool Start(const QString& folder) {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (program.isEmpty()) return Fail(QStringLiteral("dbus-daemon is not installed"));
        // The configuration is written into the caller's folder, next to the socket it names, so
        // both go away with that folder.
        const QString config = QDir(folder).filePath(QStringLiteral("session.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) return Fail("cannot write " + config);
        // The listen path is the folder's "bus" file, HTML-escaped because it sits inside XML; the
        // default policy lets any connection own any name and send to any destination, so a test
        // connection may take the notifications name.
        file.write(QStringLiteral(
                       "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                       "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/"
                       "busconfig.dtd\">\n"
                       "<busconfig>\n"
                       "  <type>session</type>\n"
                       "  <listen>unix:path=%1</listen>\n"
                       "  <auth>EXTERNAL</auth>\n"
                       "  <policy context=\"default\">\n"
                       "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                       "    <allow eavesdrop=\"true\"/>\n"
                       "    <allow own=\"*\"/>\n"
                       "  </policy>\n"
                       "</busconfig>\n")
                       .arg(QDir(folder).filePath(QStringLiteral("bus")).toHtmlEscaped())
                       .toUtf8());
        file.close();
        daemon_.setProgram(program);
        // --nofork keeps the daemon in the foreground as this QProcess's own child, so terminate
        // reaches it; --print-address makes it write its address as one line on standard output.
        daemon_.setArguments({"--config-file=" + config, "--nofork", "--print-address"});
        // Separate channels keep error text out of the standard-output line that carries the
        // address, and leave it for Errors().
        daemon_.setProcessChannelMode(QProcess::SeparateChannels);
        daemon_.start();
        if (!daemon_.waitForStarted(30000)) return Fail("dbus-daemon did not start: " + Errors());
        // The address is printed once the bus listens.
        while (!daemon_.canReadLine()) {
            // Each wait allows another 30 s for output; a partial line keeps the loop going until
            // a newline arrives.
            if (!daemon_.waitForReadyRead(30000)) {
                return Fail("dbus-daemon printed no address: " + Errors());
            }
        }
        // Only the first line is read; trimming drops its newline.
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        if (address_.isEmpty()) return Fail(QStringLiteral("dbus-daemon printed an empty address"));
        return true;
    }

    const QString& Address() const { return address_; }
    const QString& Failure() const { return failure_; }

private:
    // Always returns false, so callers can write `return Fail(...)` in one step.
    bool Fail(const QString& why) {
        failure_ = "no private session bus: " + why;
        return false;
    }
    // Joins QProcess's own error text with whatever the daemon wrote to standard error.
    QString Errors() {
        return daemon_.errorString() + " " + QString::fromLocal8Bit(daemon_.readAllStandardError());
    }

    QProcess daemon_;
    QString address_;
    QString failure_;
};

// org.freedesktop.Notifications on the bus at `address`, answering Notify, GetCapabilities and
// GetServerInformation, and keeping every notice.
class FakeNotificationService {
public:
    // One Notify call as received; signature is always recorded, while the other fields keep their
    // defaults unless the call carried exactly eight arguments.
    struct Notice {
        QString signature;
        QString appName;
        uint replacesId = 0;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
    };

    // The connection name embeds this object's address in hex, so two services in one process use
    // separate named connections; failure_ records the first step that failed, and later steps are
    // skipped.
    FakeNotificationService(const QString& address, QStringList capabilities)
        : name_(QStringLiteral("fake-notification-service-%1")
                    .arg(reinterpret_cast<quintptr>(this), 0, 16)),
          object_(this),
          capabilities_(std::move(capabilities)) {
        // The object is moved onto thread_ before it is registered, so its calls are handled there
        // while the test's thread blocks, for example in WaitForNotices.
        thread_.start();
        object_.moveToThread(&thread_);
        QDBusConnection bus = QDBusConnection::connectToBus(address, name_);
        if (!bus.isConnected()) {
            failure_ = "cannot connect to " + address + ": " + bus.lastError().message();
        } else if (!bus.registerVirtualObject(kPath, &object_)) {
            failure_ = "cannot register " + kPath + ": " + bus.lastError().message();
        } else if (!bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
            failure_ = "cannot own org.freedesktop.Notifications: " + bus.lastError().message();
        }
    }
    // Held calls are answered first so no caller is left waiting; then the name and object are
    // unregistered and the connection dropped before the handling thread stops.
    ~FakeNotificationService() {
        ReleaseAnswers();
        {
            // The named connection is looked up again by name_; this scope ends before
            // disconnectFromBus.
            QDBusConnection bus(name_);
            bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
            bus.unregisterObject(kPath);
        }
        QDBusConnection::disconnectFromBus(name_);
        thread_.quit();
        thread_.wait();
    }

    // True when connecting, registering the object and owning the name all succeeded.
    bool Registered() const { return failure_.isEmpty(); }
    const QString& Failure() const { return failure_; }

    // Notices are kept but not answered until ReleaseAnswers.
    void HoldAnswers() {
        // Notify calls arriving after this are stored in held_ without a reply until
        // ReleaseAnswers.
        std::lock_guard lock(mutex_);
        hold_ = true;
    }
    // The held list is swapped out under the lock and answered outside it, because Answer locks
    // the non-recursive mutex_ itself.
    void ReleaseAnswers() {
        std::vector<QDBusMessage> held;
        {
            std::lock_guard lock(mutex_);
            hold_ = false;
            held.swap(held_);
        }
        for (const QDBusMessage& m : held) Answer(m);
    }

    // Waits (30 s at most) until `count` notices have come.
    bool WaitForNotices(std::size_t count) {
        // Returns false if 30 s pass with fewer notices; the predicate is checked under mutex_, so
        // notices that came before the call and spurious wakeups are both handled.
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(30),
                                 [&] { return notices_.size() >= count; });
    }
    // Returns a copy, so the caller can read it while the service thread keeps appending.
    std::vector<Notice> Notices() const {
        std::lock_guard lock(mutex_);
        return notices_;
    }
    // Counts replies sent to Notify calls, including held ones once they are released.
    int Answered() const {
        std::lock_guard lock(mutex_);
        return answered_;
    }

private:
    inline static const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

    // Forwards each call the bus routes to kPath into the owner's Handle; introspect describes the
    // three methods with their D-Bus signatures.
    class Object : public QDBusVirtualObject {
    public:
        explicit Object(FakeNotificationService* owner) : owner_(owner) {}
        QString introspect(const QString&) const override {
            return QStringLiteral(
                "<interface name=\"org.freedesktop.Notifications\">"
                "<method name=\"GetCapabilities\"><arg type=\"as\" direction=\"out\"/></method>"
                "<method name=\"Notify\"><arg type=\"s\" direction=\"in\"/>"
                "<arg type=\"u\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
                "<arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
                "<arg type=\"as\" direction=\"in\"/><arg type=\"a{sv}\" direction=\"in\"/>"
                "<arg type=\"i\" direction=\"in\"/><arg type=\"u\" direction=\"out\"/></method>"
                "<method name=\"GetServerInformation\"><arg type=\"s\" direction=\"out\"/>"
                "<arg type=\"s\" direction=\"out\"/><arg type=\"s\" direction=\"out\"/>"
                "<arg type=\"s\" direction=\"out\"/></method></interface>");
        }
        bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
            return owner_->Handle(message);
        }

    private:
        FakeNotificationService* owner_;
    };

    // Returns false for other interfaces and unknown methods, which it does not handle.
    bool Handle(const QDBusMessage& m) {
        if (m.interface() != QLatin1String("org.freedesktop.Notifications")) return false;
        if (m.member() == QLatin1String("GetCapabilities")) {
            Send(m.createReply(capabilities_));
        } else if (m.member() == QLatin1String("GetServerInformation")) {
            Send(
                m.createReply(QVariantList{QStringLiteral("fake"), QStringLiteral("Tarnwick tests"),
                                           QStringLiteral("1"), QStringLiteral("1.2")}));
        } else if (m.member() == QLatin1String("Notify")) {
            Notice notice;
            notice.signature = m.signature();
            const QVariantList a = m.arguments();
            // Notify's eight arguments are, in order, the app name, replaces id, icon, summary,
            // body, actions, hints and timeout.
            if (a.size() == 8) {
                notice.appName = a[0].toString();
                notice.replacesId = a[1].toUInt();
                notice.appIcon = a[2].toString();
                notice.summary = a[3].toString();
                notice.body = a[4].toString();
                notice.actions = a[5].toStringList();
                // Hints arrive as a D-Bus argument and need qdbus_cast to become a QVariantMap.
                notice.hints = qdbus_cast<QVariantMap>(a[6]);
                notice.expireTimeout = a[7].toInt();
            }
            bool hold = false;
            {
                std::lock_guard lock(mutex_);
                // The notice is stored and hold_ is read in one locked step, so a concurrent
                // HoldAnswers either holds this call or lets it be answered, and the call is never
                // lost.
                notices_.push_back(notice);
                hold = hold_;
                if (hold) held_.push_back(m);
            }
            // WaitForNotices is woken before any reply is sent.
            changed_.notify_all();
            if (!hold) Answer(m);
        } else {
            return false;
        }
        return true;
    }

    // The reply id is the number of notices so far: the third notice, answered at once, gets 3;
    // held notices get the count at release time, so two held notices both get 2.
    void Answer(const QDBusMessage& m) {
        std::uint32_t id = 0;
        {
            std::lock_guard lock(mutex_);
            id = static_cast<std::uint32_t>(notices_.size());
        }
        // The id is a 32-bit unsigned value, so the reply carries the "u" type that the
        // introspection declares.
        Send(m.createReply(QVariant::fromValue(id)));
        {
            std::lock_guard lock(mutex_);
            // Counted only after the reply has been sent.
            ++answered_;
        }
        changed_.notify_all();
    }

    // Finds the named connection by name_ each time, so replies go out on the connection the
    // object was registered on.
    void Send(const QDBusMessage& reply) { QDBusConnection(name_).send(reply); }

    QString name_;
    QThread thread_;
    Object object_;
    QStringList capabilities_;
    QString failure_;
    // Mutable so that const readers can lock it; it guards hold_, held_, notices_ and answered_,
    // and changed_ waits on it.
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool hold_ = false;
    std::vector<QDBusMessage> held_;
    std::vector<Notice> notices_;
    int answered_ = 0;
};

}  // namespace tarnwick::test
