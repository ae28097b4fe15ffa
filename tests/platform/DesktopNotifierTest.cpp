// Desktop notifications against a private session bus started by the test, with a small
// notification service of the test's own that records every call.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusError>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QUrl>

#include "platform/DesktopNotifier.h"
#include "support/NotificationTestBus.h"

namespace tarnwick {
namespace {

using test::FakeNotificationService;
using test::PrivateSessionBus;

// Each test gets its own temporary folder and a private session bus started in it; the tests hand
// bus_.Address() explicitly to the fake service and to the notifier.
class DesktopNotifierTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The assertion must come before Start, because the bus is started inside dir_ and an
        // invalid folder would give a misleading bus failure.
        ASSERT_TRUE(dir_.isValid());
        // If the bus cannot be started, the test is skipped rather than failed, and the bus's own
        // failure text is given as the reason.
        if (!bus_.Start(dir_.path())) GTEST_SKIP() << bus_.Failure().toStdString();
    }

    // dir_ is declared before bus_, so it is built first and destroyed last, outliving the bus
    // that runs in its path.
    QTemporaryDir dir_;
    PrivateSessionBus bus_;
};

// One row of the table-driven delivery test; the capabilities decide whether the service
// advertises markup, and that changes how the body must arrive.
struct NoticeCase {
    const char* name;
    QStringList capabilities;  // the service's
    QString body;
    QString imageName;  // a file in the test's folder; empty: no image
    QString bodySeen;   // the body as the service receives it
};

TEST_F(DesktopNotifierTest, ANoticeReachesTheServiceWithItsTextAndImage) {
    // The first two rows send the same body. With "body-markup" advertised, the notifier must
    // escape <, > and &, so a<b>&c arrives as a&lt;b&gt;&amp;c. Without it, the text goes through
    // unchanged. The third row checks that a name with blanks and Cyrillic letters survives as a
    // file URI.
    const NoticeCase cases[] = {
        {"markup service, file name with markup characters",
         {"body", "body-markup"},
         "Recording: /video/a<b>&c.avi",
         "a<b>&c.jpg",
         "Recording: /video/a&lt;b&gt;&amp;c.avi"},
        {"plain-text service",
         {"body"},
         "Recording: /video/a<b>&c.avi",
         "",
         "Recording: /video/a<b>&c.avi"},
        {"image name with blanks and Cyrillic",
         {"body", "body-markup"},
         "Activity",
         "снимок 1.jpg",
         "Activity"},
    };
    for (const NoticeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a fresh service, so Notices().at(0) below is this row's notice and no
        // earlier one.
        FakeNotificationService service(bus_.Address(), c.capabilities);
        ASSERT_TRUE(service.Registered()) << service.Failure().toStdString();
        QString image;
        if (!c.imageName.isEmpty()) {
            image = QDir(dir_.path()).filePath(c.imageName);
            // The image is created empty; only its path matters to the hint.
            QFile file(image);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        DesktopNotifier notifier(bus_.Address());
        ASSERT_TRUE(notifier.Connected());
        notifier.Flush();  // the service's capabilities are known
        notifier.Notify({QStringLiteral("Activity at 12:34:56"), c.body, image});
        ASSERT_TRUE(service.WaitForNotices(1));

        const FakeNotificationService::Notice seen = service.Notices().at(0);
        EXPECT_EQ(seen.appName.toStdString(), "Tarnwick");
        EXPECT_EQ(seen.replacesId, 0u);
        EXPECT_EQ(seen.summary.toStdString(), "Activity at 12:34:56");
        EXPECT_EQ(seen.body.toStdString(), c.bodySeen.toStdString());
        // The signature pins the D-Bus type of every argument in order, so sending replacesId as a
        // signed integer would fail here even though the value 0 would still match.
        EXPECT_EQ(seen.signature.toStdString(), "susssasa{sv}i");
        EXPECT_TRUE(seen.actions.isEmpty());
        EXPECT_EQ(seen.expireTimeout, -1);
        EXPECT_EQ(seen.hints.value("desktop-entry").toString().toStdString(),
                  "org.tarnwick.Tarnwick");
        // No image means no "image-path" hint at all, not an empty one.
        if (image.isEmpty()) {
            EXPECT_FALSE(seen.hints.contains("image-path"));
        } else {
            const QString uri = seen.hints.value("image-path").toString();
            EXPECT_TRUE(uri.startsWith("file:///")) << uri.toStdString();
            // The hint must be a file URI that QUrl decodes back to exactly the file's path,
            // blanks and non-Latin letters included.
            EXPECT_EQ(QUrl(uri).toLocalFile().toStdString(), image.toStdString())
                << uri.toStdString();
        }
    }
}

// The debug lines of the notifier, while it lives.
class DebugLines {
public:
    DebugLines() {
        // Without this rule the category's debug messages would be filtered out before any handler
        // saw them, and the checks for "no lines" would pass vacuously.
        QLoggingCategory::setFilterRules(QStringLiteral("tarnwick.notify.debug=true"));
        lines_ = &captured_;
        // The previous handler is kept so the destructor can put it back; messages are not
        // forwarded to it while this object lives.
        previous_ = qInstallMessageHandler(&DebugLines::Handle);
    }
    // The handler is restored before lines_ is cleared, so no message can reach Handle after
    // lines_ is reset. The filter rules are then reset to an empty set.
    ~DebugLines() {
        qInstallMessageHandler(previous_);
        lines_ = nullptr;
        QLoggingCategory::setFilterRules(QString());
    }
    const QStringList& Lines() const { return captured_; }

private:
    // Lines of other categories are dropped. lines_ is static because a plain function pointer has
    // no object to reach captured_ through.
    static void Handle(QtMsgType, const QMessageLogContext& context, const QString& text) {
        if (lines_ != nullptr && QLatin1String(context.category) == "tarnwick.notify") {
            lines_->push_back(text);
        }
    }
    // Points at the list of the one live DebugLines, so only one instance can capture at a time.
    static inline QStringList* lines_ = nullptr;
    QStringList captured_;
    QtMessageHandler previous_ = nullptr;
};

// A notice that the service has not answered yet is still open when Notify has returned: its
// answer, given only then, is taken as the answer (a call that had waited for it would have
// given up, and said so in its debug line, or would never have returned).
TEST_F(DesktopNotifierTest, ANoticeDoesNotWaitForTheServicesAnswer) {
    FakeNotificationService service(bus_.Address(), {"body"});
    ASSERT_TRUE(service.Registered()) << service.Failure().toStdString();
    // From here the service records calls but holds back its replies until ReleaseAnswers. Both
    // Notify calls returning below therefore shows that neither waited.
    service.HoldAnswers();
    // Created before the notifier and destroyed after it, so lines logged by the notifier's
    // destructor are captured too.
    DebugLines debug;
    {
        DesktopNotifier notifier(bus_.Address());
        notifier.Notify({"first", "", ""});
        notifier.Notify({"second", "", ""});
        ASSERT_TRUE(service.WaitForNotices(2));
        EXPECT_EQ(service.Answered(), 0);
        service.ReleaseAnswers();
        // Flush lets the released replies come in before the notifier ends. Answered() being 2
        // with no debug line then shows that each late answer was accepted without a timeout or
        // error report.
        notifier.Flush();
    }
    EXPECT_EQ(service.Answered(), 2);
    EXPECT_TRUE(debug.Lines().isEmpty()) << debug.Lines().join('\n').toStdString();
}

TEST_F(DesktopNotifierTest, ANoticeSentJustBeforeTheEndIsDelivered) {
    FakeNotificationService service(bus_.Address(), {"body"});
    ASSERT_TRUE(service.Registered()) << service.Failure().toStdString();
    {
        DesktopNotifier notifier(bus_.Address());
        // The notifier is destroyed right after Notify, so its destructor must not drop a call
        // still on its way. Waiting after the scope proves the call was sent.
        notifier.Notify({"last words", "", ""});
    }
    ASSERT_TRUE(service.WaitForNotices(1));
    EXPECT_EQ(service.Notices().at(0).summary.toStdString(), "last words");
}

TEST_F(DesktopNotifierTest, WithoutAServiceOrABusNoticesAreDroppedWithOneDebugLine) {
    struct Case {
        const char* name;
        QString address;
        bool connected;
    };
    // A bus without the service connects, but the call fails with ServiceUnknown. A missing socket
    // and an empty address already fail to connect.
    const Case cases[] = {
        {"bus without a notification service", bus_.Address(), true},
        {"bus socket that is not there", "unix:path=" + dir_.filePath("no-bus"), false},
        {"no session bus at all", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture per row, so the count of one line belongs to this case alone.
        DebugLines debug;
        {
            DesktopNotifier notifier(c.address);
            EXPECT_EQ(notifier.Connected(), c.connected);
            notifier.Notify({"one", "", ""});
            notifier.Notify({"two", "", ""});
            notifier.Flush();
        }
        // Two notices give exactly one line: the failure is reported once, not once per notice.
        ASSERT_EQ(debug.Lines().size(), 1) << debug.Lines().join('\n').toStdString();
        if (c.connected) {
            EXPECT_TRUE(debug.Lines().at(0).contains("org.freedesktop.DBus.Error.ServiceUnknown"))
                << debug.Lines().at(0).toStdString();
        }
    }
}

// The user's session bus, from the environment; the variables are restored afterwards.
class ScopedEnvironment {
public:
    // A null value unsets the variable, while an empty one sets it to empty; the "empty address"
    // row relies on that difference.
    ScopedEnvironment(const char* name, const QString& value)
        : name_(name), before_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
        if (value.isNull()) {
            qunsetenv(name);
        } else {
            qputenv(name, value.toLocal8Bit());
        }
    }
    // The saved bytes are put back only if the variable existed, so a variable that was set to
    // empty comes back empty rather than unset.
    ~ScopedEnvironment() {
        if (had_) {
            qputenv(name_, before_);
        } else {
            qunsetenv(name_);
        }
    }

private:
    const char* name_;
    QByteArray before_;
    bool had_;
};

// As the rows expect: a non-empty DBUS_SESSION_BUS_ADDRESS is used as it is. Otherwise a "bus"
// entry in XDG_RUNTIME_DIR gives unix:path=<dir>/bus, and failing both, the result is empty.
TEST(DesktopNotifierSessionBus, TheAddressComesFromTheEnvironmentOrTheRuntimeFolder) {
    QTemporaryDir withBus;
    QTemporaryDir withoutBus;
    ASSERT_TRUE(withBus.isValid() && withoutBus.isValid());
    // A plain file named "bus" is enough for the runtime-folder rows, since only its presence is
    // looked for.
    QFile socket(withBus.filePath("bus"));
    ASSERT_TRUE(socket.open(QIODevice::WriteOnly));
    struct Case {
        const char* name;
        QString address;  // DBUS_SESSION_BUS_ADDRESS; null: unset
        QString runtime;  // XDG_RUNTIME_DIR; null: unset
        QString expected;
    };
    const Case cases[] = {
        {"address given", "unix:path=/somewhere/bus", withBus.path(), "unix:path=/somewhere/bus"},
        {"runtime folder with a bus", QString(), withBus.path(),
         "unix:path=" + withBus.filePath("bus")},
        {"empty address, runtime folder with a bus", "", withBus.path(),
         "unix:path=" + withBus.filePath("bus")},
        {"runtime folder without a bus", QString(), withoutBus.path(), ""},
        {"neither", QString(), QString(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both variables are set for each row and restored at the end of each iteration, in
        // reverse order of setting.
        ScopedEnvironment address("DBUS_SESSION_BUS_ADDRESS", c.address);
        ScopedEnvironment runtime("XDG_RUNTIME_DIR", c.runtime);
        EXPECT_EQ(DesktopNotifier::SessionBusAddress().toStdString(), c.expected.toStdString());
    }
}

}  // namespace
}  // namespace tarnwick
