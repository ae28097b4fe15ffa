// tarnwick-detect on an MJPEG stream over HTTP (multipart, as network cameras send it) from a
// small server on the loopback that the test runs: a stream that its server ends is the end of
// the source, one whose connection breaks is a failure; either way the activity in progress is
// ended with its line and a readable recording.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "DetectTestSupport.h"

extern char** environ;

namespace tarnwick::detect::testing {
namespace {

using namespace std::chrono_literals;

// How the stream goes on once released: the rest and an orderly close, an orderly close in the
// middle of a part (the server gone while it sent a frame), a connection reset, or nothing more
// on a connection that stays open.
enum class Then { End, CloseInAPart, Reset, Stall };

// Serves `body` (parts of a multipart/x-mixed-replace stream) to every client: the bytes up to
// `cut`, then, once released, as `then` says.
class MultipartServer {
public:
    MultipartServer(std::string body, std::size_t cut, Then then)
        : body_(std::move(body)), cut_(std::min(cut, body_.size())), then_(then) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 ||
            ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 4) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            error_ = std::string("cannot listen on the loopback: ") + std::strerror(errno);
            return;
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~MultipartServer() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) ::close(listener_);
    }
    const std::string& error() const { return error_; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/cam.mjpg"; }
    void Release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
    }

private:
    bool Stopped() {
        std::lock_guard lock(mutex_);
        return stop_;
    }
    static bool SendAll(int fd, const char* data, std::size_t size) {
        while (size > 0) {
            const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
            if (n <= 0) return false;
            data += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }
    void Serve() {
        while (!Stopped()) {
            pollfd waiting{listener_, POLLIN, 0};
            if (::poll(&waiting, 1, 100) <= 0) continue;
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            // The request: read up to its blank line.
            std::string request;
            char buffer[1024];
            while (request.find("\r\n\r\n") == std::string::npos && !Stopped()) {
                pollfd in{client, POLLIN, 0};
                if (::poll(&in, 1, 100) <= 0) continue;
                const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                request.append(buffer, static_cast<std::size_t>(n));
            }
            const std::string head =
                "HTTP/1.0 200 OK\r\nContent-Type: multipart/x-mixed-replace;boundary=ffmpeg\r\n"
                "Cache-Control: no-cache\r\n\r\n";
            bool sent =
                SendAll(client, head.data(), head.size()) && SendAll(client, body_.data(), cut_);
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return released_ || stop_; });
            }
            if (then_ == Then::Reset) {
                // No orderly close: the peer's next read fails with "connection reset".
                linger abort{1, 0};
                ::setsockopt(client, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
            } else if (then_ == Then::Stall) {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return stop_; });
            } else if (then_ == Then::CloseInAPart) {
                ::shutdown(client, SHUT_WR);
            } else if (sent) {
                SendAll(client, body_.data() + cut_, body_.size() - cut_);
                ::shutdown(client, SHUT_WR);
            }
            ::close(client);
        }
    }

    std::string body_;
    std::size_t cut_;
    Then then_;
    int listener_ = -1;
    int port_ = 0;
    std::string error_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool released_ = false;
    bool stop_ = false;
};

struct EndCase {
    const char* name;
    Then then;
    int status;  // 0: the stream ended; 1: it broke
};

void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

class DetectStreamEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(DetectStreamEnd, EndsTheActivityWithItsLineAndItsRecording) {
    if (!HaveFfmpeg()) GTEST_SKIP() << "the ffmpeg command is not installed";
    const EndCase& c = GetParam();
    TempDir dir;
    std::ofstream(dir / "empty.ini").flush();
    std::filesystem::create_directory(dir / "rec");
    // A moving test pattern (an activity from its first frames to its end), 60 frames of
    // 160x120 as multipart MJPEG.
    constexpr int kFrames = 60;
    ASSERT_EQ(
        Shell("ffmpeg -v error -y -f lavfi -i testsrc=s=160x120:r=10 -frames:v " +
              std::to_string(kFrames) + " -c:v mjpeg -q:v 3 -f mpjpeg " + Quote(dir / "cam.mjpeg")),
        0);
    const std::string body = ReadText(dir / "cam.mjpeg");
    ASSERT_FALSE(body.empty());

    // The cut lies in the middle of a part: past the first half of the frames.
    MultipartServer server(body, body.size() / 2 + 100, c.then);
    if (!server.error().empty()) GTEST_SKIP() << server.error();

    const std::string out = dir / "run.out";
    const std::string err = dir / "run.err";
    const std::string command =
        "exec " + Quote(DetectProgramPath()) + " --settings " + Quote(dir / "empty.ini") +
        " --timeout 4 --pre-seconds 0 --record " + Quote(dir / "rec") + " " + Quote(server.Url()) +
        " >" + Quote(out) + " 2>" + Quote(err) + " </dev/null";
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    // The end (or the break) comes while the activity is in progress.
    int status = 0;
    bool exited = false;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (ReadText(out).find("activity start") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            exited = true;
            break;
        }
        std::this_thread::sleep_for(20ms);
    }
    server.Release();
    if (!exited) {
        // Generous: the program ends on its own once the stream has ended or broken.
        const auto end = std::chrono::steady_clock::now() + 60s;
        while (::waitpid(pid, &status, WNOHANG) != pid) {
            if (std::chrono::steady_clock::now() > end) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                FAIL() << "still running after the stream ended: " << ReadText(err);
            }
            std::this_thread::sleep_for(20ms);
        }
    }
    ASSERT_TRUE(WIFEXITED(status)) << ReadText(err);
    EXPECT_EQ(WEXITSTATUS(status), c.status) << ReadText(err);
    if (c.status != 0) {
        // The program's line names the stream once (the decoder may have said more before).
        const std::string text = ReadText(err);
        const std::size_t at = text.find("tarnwick-detect: ");
        ASSERT_NE(at, std::string::npos) << text;
        const std::string line = text.substr(at, text.find('\n', at) - at);
        const std::size_t named = line.find(server.Url());
        EXPECT_NE(named, std::string::npos) << line;
        EXPECT_EQ(line.find(server.Url(), named + 1), std::string::npos) << line;
    } else {
        EXPECT_EQ(ReadText(err).find("tarnwick-detect:"), std::string::npos) << ReadText(err);
    }

    const auto activities = ParseActivities(ReadText(out));
    ASSERT_EQ(activities.size(), 1u) << ReadText(out) << ReadText(err);
    ASSERT_GE(activities[0].last, activities[0].first) << ReadText(out);
    ASSERT_FALSE(activities[0].path.empty()) << ReadText(out);
    // A stream that ends is read to its last frame.
    if (c.status == 0) {
        EXPECT_EQ(activities[0].last, kFrames - 1) << ReadText(out);
    }
    // The recording was finished: its index holds every frame of the activity (no frames
    // before it, --pre-seconds 0).
    const std::string probe = dir / "probe.out";
    Shell(
        "ffprobe -v error -select_streams v:0 -show_entries stream=nb_frames -of "
        "default=nw=1 " +
        Quote(activities[0].path) + " >" + Quote(probe) + " 2>&1");
    EXPECT_EQ(ReadText(probe),
              "nb_frames=" + std::to_string(activities[0].last - activities[0].first + 1) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Table, DetectStreamEnd,
                         ::testing::Values(EndCase{"ServerEndsTheStream", Then::End, 0},
                                           EndCase{"ServerClosesInAFrame", Then::CloseInAPart, 1},
                                           EndCase{"ConnectionIsReset", Then::Reset, 1},
                                           EndCase{"ServerStopsSending", Then::Stall, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnwick::detect::testing
