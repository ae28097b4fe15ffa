// For tests of reads that must not hang: whether a process is blocked in the kernel waiting for
// data from a given pipe or FIFO, seen in /proc (the system call each thread is in, and the
// descriptor it waits on), and the bytes in a pipe not read yet.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick::testing {

// Whether a thread of process `pid` is blocked waiting for data from the pipe or FIFO that the
// caller's own descriptor `sameEnd` also refers to: in read() on a descriptor of it, or in
// poll() on that one descriptor. Nothing when this machine does not let the caller see the
// process's system calls.
inline std::optional<bool> WaitsForDataFrom(pid_t pid, int sameEnd) {
    std::error_code ec;
    const std::filesystem::path target =
        std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(sameEnd), ec);
    if (ec) return std::nullopt;
    const std::string proc = "/proc/" + std::to_string(pid);
    auto names = [&](unsigned long fd) {
        std::error_code ignored;
        return std::filesystem::read_symlink(proc + "/fd/" + std::to_string(fd), ignored) == target;
    };
    for (const auto& task : std::filesystem::directory_iterator(proc + "/task", ec)) {
        std::ifstream in(task.path() / "syscall");
        if (!in) return std::nullopt;
        long number = -1;
        if (!(in >> number)) continue;  // "running": not in a system call now
        std::vector<unsigned long> args;
        std::string word;
        while (args.size() < 6 && in >> word) args.push_back(std::stoul(word, nullptr, 16));
        if (args.size() < 2) continue;
        if (number == SYS_read && names(args[0])) return true;
        bool polling = number == SYS_ppoll;
#ifdef SYS_poll
        polling = polling || number == SYS_poll;
#endif
        if (polling && args[1] == 1) {
            pollfd watched{};
            const int mem = ::open((proc + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
            if (mem < 0) return std::nullopt;
            const bool read = ::pread(mem, &watched, sizeof watched, static_cast<off_t>(args[0])) ==
                              sizeof watched;
            ::close(mem);
            if (read && watched.fd >= 0 && names(static_cast<unsigned long>(watched.fd)))
                return true;
        }
    }
    if (ec) return std::nullopt;
    return false;
}

// Bytes written into a pipe and not read yet (-1 when it cannot be told).
inline int UnreadBytes(int pipeEnd) {
    int unread = -1;
    return ::ioctl(pipeEnd, FIONREAD, &unread) == 0 ? unread : -1;
}

}  // namespace tarnwick::testing
