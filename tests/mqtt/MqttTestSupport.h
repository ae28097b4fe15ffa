// Helpers of the MQTT tests: a private Mosquitto broker on a loopback port of its own (started,
// killed and started again by the test), a subscriber that keeps every message it gets, and
// TLS certificates made with the openssl command.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <mosquitto.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/FreeLoopbackPort.h"
#include "tools/DetectTestSupport.h"

extern char** environ;

namespace tarnwick::mqtt::testing {

using detect::testing::Quote;
using detect::testing::ReadText;
using detect::testing::Shell;
using detect::testing::TempDir;

// Generous: the suite runs on a busy 2-core machine.
inline constexpr std::chrono::seconds kDeadline{60};

// Waits until `condition` holds or the deadline passes; the condition's last answer.
inline bool WaitUntil(const std::function<bool()>& condition,
                      std::chrono::seconds deadline = kDeadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

inline std::string FindProgram(const std::string& name) {
    for (const char* dir : {"/usr/sbin/", "/usr/bin/", "/usr/local/sbin/", "/usr/local/bin/"}) {
        const std::string path = std::string(dir) + name;
        if (::access(path.c_str(), X_OK) == 0) return path;
    }
    return {};
}

inline bool Accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

// A program started with its output into a file; killed when the object goes.
class Process {
public:
    Process() = default;
    Process(const std::vector<std::string>& args, const std::string& output) {
        Start(args, output);
    }
    ~Process() { Kill(SIGKILL); }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool Start(const std::vector<std::string>& args, const std::string& output) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                         0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) pid_ = -1;
        return pid_ > 0;
    }
    // Sends `signal` and reaps the process; its exit status, or -1.
    int Kill(int signal) {
        if (pid_ <= 0) return -1;
        ::kill(pid_, signal);
        return Wait();
    }
    int Wait() {
        if (pid_ <= 0) return -1;
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    bool Running() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

// A private broker: a configuration of its own in a temporary folder, listening on loopback.
class Broker {
public:
    struct Options {
        std::string passwordFile;  // made with mosquitto_passwd; empty: anonymous allowed
        // With `tlsPort`, a second listener with TLS and this certificate and key.
        int tlsPort = 0;
        std::string certFile, keyFile;
    };

    explicit Broker(const TempDir& dir) : dir_(dir) {
        port_ = tarnwick::testing::FreeLoopbackPort(SOCK_STREAM);
    }
    Broker(const TempDir& dir, Options options) : dir_(dir), options_(std::move(options)) {
        port_ = tarnwick::testing::FreeLoopbackPort(SOCK_STREAM);
    }

    // Whether the broker runs; `why` says why not.
    bool Start(std::string* why) {
        const std::string program = FindProgram("mosquitto");
        if (program.empty()) {
            *why = "the mosquitto broker is not installed";
            return false;
        }
        const std::string config = dir_ / "mosquitto.conf";
        std::ofstream conf(config);
        conf << "persistence false\nlog_dest file " << (dir_ / "mosquitto.log")
             << "\nlog_type all\nper_listener_settings false\n";
        // Run as root (a container), the broker would read its files as user "mosquitto",
        // which the test's private folder does not let in.
        if (::geteuid() == 0) conf << "user root\n";
        conf << (options_.passwordFile.empty()
                     ? "allow_anonymous true\n"
                     : "allow_anonymous false\npassword_file " + options_.passwordFile + "\n");
        conf << "listener " << port_ << " 127.0.0.1\n";
        if (options_.tlsPort != 0) {
            conf << "listener " << options_.tlsPort << " 127.0.0.1\ncertfile " << options_.certFile
                 << "\nkeyfile " << options_.keyFile << "\n";
        }
        conf.close();
        process_ = std::make_unique<Process>();
        if (!process_->Start({program, "-c", config}, dir_ / "mosquitto.out")) {
            *why = "mosquitto cannot be started";
            return false;
        }
        if (!WaitUntil([&] { return Accepts(port_); })) {
            *why = "mosquitto did not listen on port " + std::to_string(port_) + ": " +
                   ReadText(dir_.path() / "mosquitto.out") +
                   ReadText(dir_.path() / "mosquitto.log");
            return false;
        }
        return true;
    }
    void Kill() {
        if (process_) process_->Kill(SIGKILL);
    }
    int Port() const { return port_; }
    std::string Log() const { return ReadText(dir_.path() / "mosquitto.log"); }

private:
    const TempDir& dir_;
    Options options_;
    int port_ = 0;
    std::unique_ptr<Process> process_;
};

// Listens on a port and closes every connection at once, counting them: a broker that is
// down, for a client that tries again and again.
class ClosingListener {
public:
    explicit ClosingListener(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        listening_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     ::listen(fd_, 8) == 0;
        if (listening_) {
            thread_ = std::thread([this] {
                while (true) {
                    const int client = ::accept(fd_, nullptr, nullptr);
                    if (client < 0) return;
                    ::close(client);
                    ++accepted_;
                }
            });
        }
    }
    ~ClosingListener() { Stop(); }
    void Stop() {
        if (fd_ >= 0) {
            ::shutdown(fd_, SHUT_RDWR);
            ::close(fd_);
            fd_ = -1;
        }
        if (thread_.joinable()) thread_.join();
    }
    bool Listening() const { return listening_; }
    int Accepted() const { return accepted_.load(); }

private:
    int fd_ = -1;
    bool listening_ = false;
    std::atomic<int> accepted_{0};
    std::thread thread_;
};

struct Received {
    std::string topic;
    std::string payload;
    bool retained = false;
};

// A client that subscribes to everything and keeps what comes, reconnecting (and subscribing
// again) when the broker goes and comes back.
class Subscriber {
public:
    explicit Subscriber(int port, const std::string& filter = "#") : filter_(filter) {
        mosquitto_lib_init();
        mosq_ = mosquitto_new(nullptr, true, this);
        mosquitto_connect_callback_set(mosq_, [](mosquitto* m, void* self, int rc) {
            auto* s = static_cast<Subscriber*>(self);
            if (rc == 0) mosquitto_subscribe(m, nullptr, s->filter_.c_str(), 1);
        });
        mosquitto_subscribe_callback_set(mosq_, [](mosquitto*, void* self, int, int, const int*) {
            auto* s = static_cast<Subscriber*>(self);
            std::lock_guard lock(s->mutex_);
            ++s->subscriptions_;
        });
        mosquitto_message_callback_set(
            mosq_, [](mosquitto*, void* self, const mosquitto_message* m) {
                auto* s = static_cast<Subscriber*>(self);
                std::lock_guard lock(s->mutex_);
                s->messages_.push_back({m->topic,
                                        std::string(static_cast<const char*>(m->payload),
                                                    static_cast<std::size_t>(m->payloadlen)),
                                        m->retain});
            });
        mosquitto_reconnect_delay_set(mosq_, 1, 1, false);
        mosquitto_connect_async(mosq_, "127.0.0.1", port, 30);
        mosquitto_loop_start(mosq_);
    }
    ~Subscriber() {
        mosquitto_disconnect(mosq_);
        mosquitto_loop_stop(mosq_, false);
        mosquitto_destroy(mosq_);
    }
    bool WaitSubscribed(int times = 1) {
        return WaitUntil([&] {
            std::lock_guard lock(mutex_);
            return subscriptions_ >= times;
        });
    }
    std::vector<Received> Messages() const {
        std::lock_guard lock(mutex_);
        return messages_;
    }
    std::vector<Received> On(const std::string& topic) const {
        std::vector<Received> found;
        for (const Received& r : Messages())
            if (r.topic == topic) found.push_back(r);
        return found;
    }
    // Waits for a message on `topic` (with `payload` when given); the last such, or nothing.
    std::optional<Received> WaitFor(const std::string& topic,
                                    const std::optional<std::string>& payload = std::nullopt,
                                    std::size_t count = 1) const {
        std::optional<Received> last;
        WaitUntil([&] {
            std::size_t n = 0;
            for (const Received& r : On(topic)) {
                if (payload && r.payload != *payload) continue;
                ++n;
                last = r;
            }
            return n >= count;
        });
        return last;
    }

private:
    std::string filter_;
    mosquitto* mosq_ = nullptr;
    mutable std::mutex mutex_;
    std::vector<Received> messages_;
    int subscriptions_ = 0;
};

// A certificate authority and a broker certificate for `altNames` signed by it, made in the
// folder `name` of `dir` (ca.crt, server.crt, server.key); false when openssl cannot make them.
inline bool MakeCertificates(const TempDir& dir, const std::string& name,
                             const std::string& altNames = "IP:127.0.0.1,DNS:localhost") {
    const std::string d = dir.path().string() + "/" + name;
    std::filesystem::create_directories(d);
    const std::string q = Quote(d);
    return Shell("cd " + q +
                 " && openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=TestCA "
                 "-keyout ca.key -out ca.crt >/dev/null 2>&1"
                 " && openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -keyout "
                 "server.key -out server.csr >/dev/null 2>&1"
                 " && printf 'subjectAltName=" +
                 altNames +
                 "\\n' > san.ext"
                 " && openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial "
                 "-days 2 -extfile san.ext -out server.crt >/dev/null 2>&1"
                 " && chmod 644 server.key") == 0;
}

inline void WriteFile(const std::string& path, const std::string& text, mode_t mode) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    ::chmod(path.c_str(), mode);
}

}  // namespace tarnwick::mqtt::testing
