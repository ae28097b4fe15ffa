// Desktop notifications: a notice handed to the notification service of the user's session bus
// (org.freedesktop.Notifications). Nothing waits for the service: each notice goes out as an
// asynchronous call, and where no bus or no service is there it is dropped with one debug line.
#pragma once

#include <QDBusPendingCall>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tarnwick {

struct DesktopNotice {
    QString summary;
    QString body;   // plain text; made safe for a service that reads markup
    QString image;  // a local image file shown with the notice; empty: none
};

class DesktopNotifier {
public:
    // How long a notice may wait for the service's answer before it counts as lost.
    static constexpr int kCallTimeoutMs = 5000;

    // Connects to the bus at `busAddress` (a D-Bus address such as "unix:path=/run/user/1000/bus";
    // empty: there is no bus and every notice is dropped). The connection is made here, at once,
    // so that a notice never waits for it.
    explicit DesktopNotifier(const QString& busAddress);
    // Waits for the notices still in flight (see Flush), then leaves the bus.
    ~DesktopNotifier();
    DesktopNotifier(const DesktopNotifier&) = delete;
    DesktopNotifier& operator=(const DesktopNotifier&) = delete;

    // The user's session bus: DBUS_SESSION_BUS_ADDRESS, else the socket $XDG_RUNTIME_DIR/bus when
    // it exists; empty when the user has none. A bus is never started for a notice.
    static QString SessionBusAddress();

    bool Connected() const { return connected_; }

    // Sends the notice from application "Tarnwick" (replacing none, shown for as long as the
    // user's notification settings say) and returns at once. Never throws.
    void Notify(const DesktopNotice& notice);

    // Waits until every call sent (the notices, and the question for the service's
    // capabilities) has been answered or refused, each at most kCallTimeoutMs after it was
    // sent: a program that ends right after an activity still delivers its notice.
    void Flush();

private:
    void Collect(bool wait);
    bool ServiceReadsMarkup();
    void Debug(const QString& line);

    QString connectionName_;
    bool connected_ = false;
    bool told_ = false;  // the one debug line has been written
    std::optional<QDBusPendingCall> capabilities_;
    std::optional<bool> markup_;
    std::vector<QDBusPendingCall> inFlight_;
};

}  // namespace tarnwick
