// Camera supervision with a network source that sends nothing: every reconnection's open waits
// its whole limit on a worker thread while the window goes on answering, and a stop cancels the
// open under way. A source that holds a local port is closed before its reconnection opens it.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "core/AppError.h"
#include "monitor/MonitorRig.h"
#include "platform/capture/FileDriver.h"
#include "support/FreeLoopbackPort.h"

namespace tarnwick::testing {
namespace {

TEST_F(MonitorRig, ASilentNetworkSourceIsReconnectedWhileTheWindowAnswers) {
    const int port = FreeLoopbackPort(SOCK_DGRAM);
    if (port == 0) GTEST_SKIP() << "no free UDP port on the loopback";
    Put("Recording", "CameraTimeoutSeconds", "1");
    const QString url = QStringLiteral("udp://127.0.0.1:%1").arg(port);
    // The camera falls silent, and every reconnection finds the silent stream instead.
    reconnectDriver = [url]() -> std::unique_ptr<CaptureDriver> {
        auto file = std::make_unique<FileDriver>(nullptr, true);
        file->setSource(url);
        return file;
    };
    Start();
    constexpr std::int64_t kOpenMs = 4000;
    CameraSupervisor& supervisor = form->Monitor().Camera();
    supervisor.SetOpenLimit(std::chrono::milliseconds(kOpenMs));

    QElapsedTimer clock;
    clock.start();
    // A 100 ms timer of the window's own event loop, and when each reconnection began.
    std::vector<std::int64_t> ticks;
    std::vector<std::int64_t> begun;
    QTimer ticker;
    ticker.setInterval(100);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (supervisor.ReconnectsBegun() == 0) return;
        ticks.push_back(clock.elapsed());
        if (static_cast<int>(begun.size()) < supervisor.ReconnectsBegun()) {
            begun.push_back(clock.elapsed());
        }
    });
    ticker.start();
    int phase = 0;
    RunWithScript([&] { Key(Qt::Key_Return); },
                  [&] {
                      if (phase == 0 && monitor.MonitorState == kMonitorWatching) {
                          camera->Silence(true);
                          phase = 1;
                      } else if (phase == 1 && begun.size() >= 4 && supervisor.Reconnecting()) {
                          // A stop while an open waits cancels it.
                          Key(Qt::Key_Escape);
                          phase = 2;
                      }
                  },
                  180000);
    ticker.stop();
    ASSERT_EQ(phase, 2);
    EXPECT_EQ(monitor.MonitorState, kMonitorStopped);
    EXPECT_FALSE(supervisor.Reconnecting());
    ASSERT_GE(begun.size(), 4u);
    // One open at a time, each waiting its whole limit: the opens really blocked...
    EXPECT_GE(begun[3] - begun[0], 3 * kOpenMs);
    // ... and the timer never missed the length of one.
    std::int64_t widest = 0;
    for (std::size_t i = 1; i < ticks.size(); ++i) {
        widest = std::max(widest, ticks[i] - ticks[i - 1]);
    }
    EXPECT_LT(widest, kOpenMs / 2) << ticks.size() << " ticks";
    std::printf(
        "silent source: %zu reconnections began %lld ms apart at least, %zu ticks of "
        "100 ms, widest gap %lld ms\n",
        begun.size(),
        static_cast<long long>(
            std::min({begun[1] - begun[0], begun[2] - begun[1], begun[3] - begun[2]})),
        ticks.size(), static_cast<long long>(widest));
}

// A camera that holds a local UDP port while it is open, as a source listening for a stream
// does: a second one opened before the first is closed finds the port taken.
class PortHoldingCamera : public CrossingCamera {
public:
    explicit PortHoldingCamera(int port) : port_(port) {}
    ~PortHoldingCamera() override { Release(); }
    void open() override {
        if (fd_ < 0) {
            fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            addr.sin_port = htons(static_cast<std::uint16_t>(port_));
            if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
                Release();
                throw AppError(1, "udp", "bind failed: Address already in use");
            }
        }
        CrossingCamera::open();
    }
    void close() override {
        CrossingCamera::close();
        Release();
    }

private:
    void Release() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    int port_;
    int fd_ = -1;
};

TEST_F(MonitorRig, ASourceHoldingALocalPortIsReconnectedOnceItFallsSilent) {
    const int port = FreeLoopbackPort(SOCK_DGRAM);
    if (port == 0) GTEST_SKIP() << "no free UDP port on the loopback";
    Put("Recording", "CameraTimeoutSeconds", "1");
    makeCamera = [port] { return std::make_unique<PortHoldingCamera>(port); };
    Start();
    CameraSupervisor& supervisor = form->Monitor().Camera();
    int phase = 0;
    RunWithScript([&] { Key(Qt::Key_Return); },
                  [&] {
                      if (phase == 0 && monitor.MonitorState == kMonitorWatching) {
                          camera->Silence(true);
                          phase = 1;
                      } else if (phase == 1 && supervisor.ReconnectsDone() >= 1 &&
                                 supervisor.Health() == CameraHealth::Delivering) {
                          Key(Qt::Key_Escape);
                          phase = 2;
                      } else if (phase == 1 && supervisor.ReconnectsBegun() >= 4) {
                          Key(Qt::Key_Escape);
                          phase = 3;
                      }
                  },
                  120000);
    EXPECT_EQ(phase, 2) << supervisor.ReconnectsBegun() << " reconnections began, "
                        << supervisor.ReconnectsDone() << " put a camera in place";
    EXPECT_EQ(monitor.MonitorState, kMonitorStopped);
}

}  // namespace
}  // namespace tarnwick::testing
