// tarnwick-detect's desktop notice when an activity begins, on a private session bus with a
// recording notification service: the notice with the snapshot, the switch in the settings and
// on the command line, and a bus without a service.
#include <QCoreApplication>
#include <QDir>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <memory>

#include "DetectTestSupport.h"
#include "support/NotificationTestBus.h"

namespace tarnwick::detect::testing {
namespace {

// The session bus of the programs started while it lives.
class ScopedSessionBus {
public:
    explicit ScopedSessionBus(const QString& address)
        : before_(qgetenv("DBUS_SESSION_BUS_ADDRESS")) {
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toLocal8Bit());
    }
    ~ScopedSessionBus() { qputenv("DBUS_SESSION_BUS_ADDRESS", before_); }

private:
    QByteArray before_;
};

struct NotifyCase {
    const char* name;
    const char* recordingSection;  // the settings file's section "Recording"
    std::vector<std::string> options;
    bool service;  // a notification service runs on the bus
    std::size_t notices;
};

void PrintTo(const NotifyCase& c, std::ostream* os) {
    *os << c.name;
}

class DetectNotify : public ::testing::TestWithParam<NotifyCase> {
protected:
    void SetUp() override {
        if (!HaveFfmpeg()) GTEST_SKIP() << "the ffmpeg command is not installed";
        // The test's service answers on a thread with an event loop, which needs an application.
        if (QCoreApplication::instance() == nullptr) {
            app_ = std::make_unique<QCoreApplication>(argc_, argv_);
        }
        if (!bus_.Start(QString::fromStdString(dir_.path().string()))) {
            GTEST_SKIP() << bus_.Failure().toStdString();
        }
    }

    static inline int argc_ = 1;
    static inline char name_[] = "test_tools";
    static inline char* argv_[] = {name_, nullptr};
    std::unique_ptr<QCoreApplication> app_;
    TempDir dir_;
    test::PrivateSessionBus bus_;
};

TEST_P(DetectNotify, AnActivityIsNotifiedWithItsSnapshot) {
    const NotifyCase& c = GetParam();
    std::unique_ptr<test::FakeNotificationService> service;
    if (c.service) {
        service = std::make_unique<test::FakeNotificationService>(
            bus_.Address(), QStringList{"body", "body-markup"});
        ASSERT_TRUE(service->Registered()) << service->Failure().toStdString();
    }
    const std::string settings = dir_ / "settings.ini";
    std::ofstream(settings) << "[Motion%20Monitor]\nSeconds_KeepAttention=1\n"
                            << c.recordingSection;
    const std::string rec = dir_ / "rec";
    std::filesystem::create_directory(rec);
    std::vector<std::string> args = {"--settings", settings,         "--record",
                                     rec,          "--activity-log", dir_ / "activity.log"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(MakeCrossingClip(dir_));

    RunResult run;
    {
        ScopedSessionBus session(bus_.Address());
        run = RunDetectProgram(dir_, args);
    }
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const auto activities = ParseActivities(run.out);
    ASSERT_EQ(activities.size(), 1u) << run.out;
    if (!service) return;

    // The program waits for its notice to be answered before it ends.
    const auto notices = service->Notices();
    ASSERT_EQ(notices.size(), c.notices);
    if (c.notices == 0) return;
    const auto& notice = notices[0];
    const std::string startTime = run.out.substr(11, 8);  // HH:MM:SS of the start line
    EXPECT_EQ(notice.appName.toStdString(), "Tarnwick");
    EXPECT_EQ(notice.summary.toStdString(), "Activity at " + startTime);
    const std::string recording = activities[0].path;
    EXPECT_NE(notice.body.toStdString().find("Recording: " + recording), std::string::npos)
        << notice.body.toStdString();
    const std::string image =
        QUrl(notice.hints.value("image-path").toString()).toLocalFile().toStdString();
    EXPECT_EQ(image, recording.substr(0, recording.size() - 4) + ".jpg");
    EXPECT_TRUE(std::filesystem::exists(image)) << image;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DetectNotify,
    ::testing::Values(
        NotifyCase{"Default", "", {}, true, 1},
        NotifyCase{"OffInTheSettings", "[Recording]\nNotify=0\n", {}, true, 0},
        NotifyCase{"OffOnTheCommandLine", "", {"--notify", "0"}, true, 0},
        NotifyCase{
            "CommandLineOverSettings", "[Recording]\nNotify=0\n", {"--notify", "1"}, true, 1},
        NotifyCase{"BusWithoutAService", "", {}, false, 0}),
    [](const ::testing::TestParamInfo<NotifyCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnwick::detect::testing
