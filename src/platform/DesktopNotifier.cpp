/*
 * Hands notices to the session's notification service over D-Bus without waiting for it. The
 * constructor opens a private connection under a name unique to the object and sends the
 * capabilities question. Notify first drops calls that have finished, then sends the notice as an
 * asynchronous call kept in inFlight_. Flush, which the destructor also runs before the connection
 * is closed, waits for that question and for every call in flight. Whether the body is escaped
 * depends on the capabilities answer once it has come, and failures go through Debug, which writes
 * at most one line per notifier.
 */
#include "platform/DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QUrl>
#include <QVariantMap>
#include <exception>

namespace tarnwick {

namespace {

// Off unless QT_LOGGING_RULES asks for it: a missing service is the normal case on a server.
Q_LOGGING_CATEGORY(lcNotify, "tarnwick.notify", QtInfoMsg)

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

QDBusMessage Call(const QString& method) {
    return QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
}

// The body of a service that reads markup: '&', '<' and '>' stand for themselves, so a file name
// cannot be taken for a tag.
QString EscapeMarkup(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('&')) {
            out += QStringLiteral("&amp;");
        } else if (c == QLatin1Char('<')) {
            out += QStringLiteral("&lt;");
        } else if (c == QLatin1Char('>')) {
            out += QStringLiteral("&gt;");
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

// The object's address in hex makes the name unique among live notifiers, so two of them never
// share, or close, one connection.
DesktopNotifier::DesktopNotifier(const QString& busAddress)
    : connectionName_(
          QStringLiteral("tarnwick-notifier-%1").arg(reinterpret_cast<quintptr>(this), 0, 16)) {
    if (busAddress.isEmpty()) {
        Debug(QStringLiteral("no session bus: desktop notifications are not shown"));
        return;
    }
    QDBusConnection bus = QDBusConnection::connectToBus(busAddress, connectionName_);
    connected_ = bus.isConnected();
    if (!connected_) {
        Debug(QStringLiteral("no session bus at %1 (%2): desktop notifications are not shown")
                  .arg(busAddress, bus.lastError().message()));
        return;
    }
    // Asked at once so that the answer is there by the first notice; until it is, the body is
    // escaped as for a service that reads markup.
    capabilities_ = bus.asyncCall(Call(QStringLiteral("GetCapabilities")), kCallTimeoutMs);
}

DesktopNotifier::~DesktopNotifier() {
    // Flush comes first because the pending calls still need the connection that disconnectFromBus
    // closes.
    Flush();
    QDBusConnection::disconnectFromBus(connectionName_);
}

QString DesktopNotifier::SessionBusAddress() {
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (!address.isEmpty()) return address;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty()) return {};
    const QString socket = runtime + QStringLiteral("/bus");
    if (!QFileInfo(socket).exists()) return {};
    return QStringLiteral("unix:path=") + socket;
}

void DesktopNotifier::Notify(const DesktopNotice& notice) {
    if (!connected_) return;
    try {
        // Finished calls leave the list here, so between notices inFlight_ holds only the calls
        // still open.
        Collect(false);
        QVariantMap hints;
        hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("org.tarnwick.Tarnwick"));
        if (!notice.image.isEmpty()) {
            const QUrl image = QUrl::fromLocalFile(QFileInfo(notice.image).absoluteFilePath());
            hints.insert(QStringLiteral("image-path"),
                         QString::fromLatin1(image.toEncoded(QUrl::FullyEncoded)));
        }
        QDBusMessage call = Call(QStringLiteral("Notify"));
        // The Notify arguments in the service's order: application name, replaces id 0 (a new
        // notice), no icon name, summary, body, no actions, hints, and expire timeout -1 (the
        // server's default).
        call << QStringLiteral("Tarnwick") << 0u << QString() << notice.summary
             << (ServiceReadsMarkup() ? EscapeMarkup(notice.body) : notice.body) << QStringList()
             << hints << -1;
        inFlight_.push_back(QDBusConnection(connectionName_).asyncCall(call, kCallTimeoutMs));
    } catch (const std::exception& e) {
        Debug(QStringLiteral("desktop notification not sent: %1").arg(QString::fromUtf8(e.what())));
    }
}

void DesktopNotifier::Flush() {
    if (capabilities_) capabilities_->waitForFinished();
    // Settles markup_ from the answer that has now finished, and releases the pending call.
    ServiceReadsMarkup();
    Collect(true);
}

void DesktopNotifier::Collect(bool wait) {
    std::vector<QDBusPendingCall> open;
    for (QDBusPendingCall& call : inFlight_) {
        if (wait) call.waitForFinished();
        if (!call.isFinished()) {
            open.push_back(call);
        } else if (call.isError()) {
            Debug(QStringLiteral("desktop notification not shown: %1 (%2)")
                      .arg(call.error().message(), call.error().name()));
        }
    }
    inFlight_.swap(open);
}

bool DesktopNotifier::ServiceReadsMarkup() {
    if (!markup_ && capabilities_ && capabilities_->isFinished()) {
        const QDBusPendingReply<QStringList> reply = *capabilities_;
        // An error answer counts as markup, so the body stays escaped; an answer of {"body",
        // "actions"} sets markup_ to false, and later bodies go out unescaped.
        markup_ = reply.isError() || reply.value().contains(QStringLiteral("body-markup"));
        capabilities_.reset();
    }
    return markup_.value_or(true);
}

void DesktopNotifier::Debug(const QString& line) {
    if (told_) return;
    told_ = true;
    qCDebug(lcNotify).noquote() << line;
}

}  // namespace tarnwick
