// Small tools of the benchmark programs that measure a whole process: its CPU time and this
// thread's, shell commands (the clips are made with the ffmpeg command), and running the event
// loop for a while.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>

#include <QEventLoop>
#include <QTimer>
#include <cstdlib>
#include <ctime>
#include <string>

namespace tarnwick::bench {

// CPU seconds of the whole process (every thread), user and system.
inline double ProcessCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// This thread's processor time in seconds: the machine is shared, so wall-clock time would
// count other programs' work too.
inline double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Runs a shell command; returns its exit status (-1 when it did not exit normally).
inline int Shell(const std::string& command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs the event loop for `seconds`.
inline void RunEventsFor(double seconds) {
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace tarnwick::bench
