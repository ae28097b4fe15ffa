// A change of driver closes the old connection before the new one opens: the same stream chosen
// again finds its port free.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>

#include "platform/MemorySettingsStore.h"
#include "platform/capture/CaptureWindow.h"
#include "platform/capture/FileDriver.h"
#include "platform/capture/TestCamera.h"
#include "support/FreeLoopbackPort.h"

namespace tarnwick {
namespace {

// ffmpeg sending a test picture as MPEG-TS over UDP to a loopback port, until it is stopped.
class UdpSender {
public:
    // A zero port means no free one was found, and Start then returns that as the reason to skip.
    UdpSender() {
        // A port nobody uses now (the listener binds it later).
        port_ = testing::FreeLoopbackPort(SOCK_DGRAM);
    }
    ~UdpSender() {
        // The sender runs for up to ten minutes and the test never stops it, so it is killed here
        // and waited for, at most 10 s, so that ffmpeg does not outlive the test.
        if (p_.state() != QProcess::NotRunning) {
            p_.kill();
            p_.waitForFinished(10000);
        }
    }
    // Empty, or why it cannot send.
    QString Start() {
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            return QStringLiteral("ffmpeg is not installed");
        if (port_ == 0) return QStringLiteral("no free UDP port on the loopback interface");
        p_.setProgram(QStringLiteral("ffmpeg"));
        // -re sends at the picture's own rate rather than as fast as it encodes, and pkt_size=1316
        // fills each UDP datagram with seven 188-byte MPEG-TS packets.
        p_.setArguments({"-hide_banner", "-loglevel", "error", "-re", "-f", "lavfi", "-i",
                         "testsrc=size=160x120:rate=25", "-t", "600", "-c:v", "mpeg2video", "-f",
                         "mpegts", Url() + QStringLiteral("?pkt_size=1316")});
        p_.setProcessChannelMode(QProcess::MergedChannels);
        p_.start();
        if (!p_.waitForStarted(10000)) return QStringLiteral("ffmpeg did not start");
        return {};
    }
    QString Url() const { return QStringLiteral("udp://127.0.0.1:%1").arg(port_); }

private:
    quint16 port_ = 0;
    QProcess p_;
};

TEST(DriverChange, TheSameUdpStreamChosenAgainConnectsEveryTime) {
    UdpSender sender;
    const QString why = sender.Start();
    if (!why.isEmpty()) GTEST_SKIP() << why.toStdString();
    MemorySettingsStore settings;
    // The file driver takes its source from the settings, so the stream's URL is stored before the
    // service builds the driver.
    settings.SaveSetting(kAppTitle, QStringLiteral("video file"), QStringLiteral("source"),
                         sender.Url());
    CaptureService service(
        &settings, nullptr,
        {DriverEntry{FileDriver::driverName(), FileDriver::driverVersion(),
                     [&settings] { return std::make_unique<FileDriver>(&settings, true); }}});
    QWidget parent;
    auto* window = new CaptureWindow(service, &parent);
    std::vector<QString> errors;
    window->setErrorCallback([&errors](CaptureWindow*, int, const QString& text) {
        errors.push_back(text);
        return 1;
    });
    // The first choice, and the same driver chosen twice more.
    for (int choice = 1; choice <= 3; ++choice) {
        SCOPED_TRACE(choice);
        errors.clear();
        // Connecting again to the same driver closes the previous connection first; if its socket
        // were still bound, the new one would fail with Address already in use, which the loop
        // below checks for.
        ASSERT_TRUE(window->driverConnect(0)) << (errors.empty() ? "" : errors[0].toStdString());
        EXPECT_TRUE(window->noPictureReason().isEmpty()) << window->noPictureReason().toStdString();
        // Frames come from the stream (a grab waits 2 s at most for one; the sender may still
        // be starting on a busy machine).
        QElapsedTimer t;
        t.start();
        bool grabbed = false;
        // Each grab waits at most 2 s, so grabs repeat until one succeeds, a reason for no picture
        // appears or 60 s pass, leaving ffmpeg time to start.
        while (!grabbed && window->noPictureReason().isEmpty() && t.elapsed() < 60000)
            grabbed = window->grabFrameNoStop();
        EXPECT_TRUE(grabbed) << window->noPictureReason().toStdString();
        for (const QString& e : errors) {
            EXPECT_FALSE(e.contains(QStringLiteral("Address already in use"))) << e.toStdString();
        }
    }
    window->destroyWindow();
}

// The test camera that writes down when it is opened and closed.
class LoggedCamera : public TestCameraDriver {
public:
    LoggedCamera(int index, std::vector<std::string>& log)
        : TestCameraDriver(nullptr), index_(index), log_(log) {}
    // The destructor's close logs a camera destroyed while still open.
    ~LoggedCamera() override { LoggedCamera::close(); }
    void open() override {
        log_.push_back("open " + std::to_string(index_));
        TestCameraDriver::open();
    }
    void close() override {
        // Only an open camera logs a close, so a close after the camera is already closed adds
        // nothing.
        if (!isOpen()) return;
        log_.push_back("close " + std::to_string(index_));
        TestCameraDriver::close();
    }

private:
    int index_;
    std::vector<std::string>& log_;
};

TEST(DriverChange, TheOldConnectionClosesBeforeTheNewOneOpens) {
    std::vector<std::string> log;
    std::vector<DriverEntry> drivers;
    for (int i = 0; i < 2; ++i) {
        drivers.push_back({QStringLiteral("cam %1").arg(i), "1",
                           [i, &log] { return std::make_unique<LoggedCamera>(i, log); }});
    }
    CaptureService service(nullptr, nullptr, std::move(drivers));
    QWidget parent;
    auto* window = new CaptureWindow(service, &parent);
    ASSERT_TRUE(window->driverConnect(0));
    ASSERT_TRUE(window->driverConnect(0));
    ASSERT_TRUE(window->driverConnect(1));
    // Each connect closes the current camera before opening the next, even when the same index is
    // chosen again; camera 1 is still open when the log is compared.
    EXPECT_EQ(log, (std::vector<std::string>{"open 0", "close 0", "open 0", "close 0", "open 1"}));
    window->destroyWindow();
}

TEST(DriverChange, ADriverThatCannotConnectBringsTheOneBeforeBack) {
    CaptureService service(
        nullptr, nullptr,
        {DriverEntry{"cam", "1", [] { return std::make_unique<TestCameraDriver>(nullptr); }},
         unavailableDriverEntry("Broken camera", "1.0", "/dev/video9: No such device")});
    QWidget parent;
    auto* window = new CaptureWindow(service, &parent);
    std::vector<std::pair<int, QString>> errors;
    window->setErrorCallback([&errors](CaptureWindow*, int id, const QString& text) {
        errors.emplace_back(id, text);
        return 1;
    });
    ASSERT_TRUE(window->driverConnect(0));
    // The failed connect reports exactly one error, with the video open error id and the entry's
    // reason, and camera 0 is connected again, so grabbing still works.
    EXPECT_FALSE(window->driverConnect(1));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].first, IDS_CAP_VIDEO_OPEN_ERROR);
    EXPECT_EQ(errors[0].second, "/dev/video9: No such device");
    EXPECT_EQ(window->driverIndex(), 0);
    EXPECT_TRUE(window->grabFrameNoStop());
    window->destroyWindow();
}

}  // namespace
}  // namespace tarnwick
