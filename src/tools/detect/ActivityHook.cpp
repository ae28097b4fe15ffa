/*
 * Starts an external program at each activity event with posix_spawnp, never waits for it, and
 * keeps the started process ids in running_. Reap, run at the start of each Run and by the
 * destructor, collects ended children with a non-blocking waitpid and passes each one's status to
 * Ended, which reports a non-zero exit or a signal on err_. Finish polls Reap every 20 ms until
 * none is left or its time is up, then names those still running.
 */
#include "tools/detect/ActivityHook.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "core/LocalTime.h"

extern char** environ;

namespace tarnwick::detect {

ActivityHook::ActivityHook(std::string program, std::FILE* err, bool outputToErr)
    : program_(std::move(program)), err_(err), outputToErr_(outputToErr) {}

ActivityHook::~ActivityHook() {
    Reap();
}

bool ActivityHook::Run(const std::string& event, std::time_t time, const std::string& file,
                       const std::string& snapshot) {
    // Collecting first keeps running_ from growing with children that ended between events.
    Reap();
    const std::string when = LocalTimeText(time);
    // Our own variables replace any of the same name that the environment holds.
    std::vector<std::string> env;
    // Each inherited entry whose name begins with "TARNWICK_" is dropped, so an inherited
    // TARNWICK_FILE=old never sits beside the new one added below.
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "TARNWICK_", 9) != 0) env.emplace_back(*e);
    }
    env.push_back("TARNWICK_EVENT=" + event);
    env.push_back("TARNWICK_TIME=" + when);
    env.push_back("TARNWICK_FILE=" + file);
    env.push_back("TARNWICK_SNAPSHOT=" + snapshot);
    // envp points into the strings of env, which is not changed again, so the pointers hold
    // through the spawn.
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // argv needs non-const char*, so the const inputs are copied into local strings whose buffers
    // the array points at.
    std::string program = program_;
    std::string eventArg = event;
    std::string timeArg = when;
    std::string fileArg = file;
    char* argv[] = {program.data(), eventArg.data(), timeArg.data(), fileArg.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The program reads nothing of ours: its standard input is /dev/null.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Descriptor 1 of the child becomes a copy of descriptor 2, so its standard output goes where
    // the error output goes.
    if (outputToErr_) posix_spawn_file_actions_adddup2(&actions, 2, 1);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Signals that the detector catches go back to their defaults in the program.
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&defaults, sig);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // The signal set given above takes effect only with this flag set.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    // A name without a slash is looked up in PATH, as a shell would, but no shell runs it.
    const int error = posix_spawnp(&pid, program.c_str(), &actions, &attr, argv, envp.data());
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns its error number rather than setting errno, hence strerror(error).
    if (error != 0) {
        std::fprintf(err_, "tarnwick-detect: cannot run the activity program %s: %s\n",
                     program_.c_str(), std::strerror(error));
        std::fflush(err_);
        return false;
    }
    // Only a started child is tracked; Reap removes it once it has been collected.
    running_.push_back(pid);
    return true;
}

void ActivityHook::Ended(pid_t pid, int status) {
    // A clean exit with status 0 prints nothing; a non-zero exit or a signal gets one line each.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
    if (WIFEXITED(status)) {
        std::fprintf(err_, "tarnwick-detect: the activity program %s (process %d) exited with %d\n",
                     program_.c_str(), static_cast<int>(pid), WEXITSTATUS(status));
    } else if (WIFSIGNALED(status)) {
        std::fprintf(err_,
                     "tarnwick-detect: the activity program %s (process %d) ended by signal %d\n",
                     program_.c_str(), static_cast<int>(pid), WTERMSIG(status));
    }
    std::fflush(err_);
}

void ActivityHook::Reap() {
    for (auto it = running_.begin(); it != running_.end();) {
        int status = 0;
        // With WNOHANG the call returns 0 while the child still runs, and the pid then stays in
        // the list.
        const pid_t r = ::waitpid(*it, &status, WNOHANG);
        if (r == *it) {
            Ended(*it, status);
            it = running_.erase(it);
        } else if (r < 0 && errno != EINTR) {
            it = running_.erase(it);
        } else {
            ++it;
        }
    }
}

void ActivityHook::Finish(int seconds) {
    // The deadline is fixed before the first Reap, so the whole wait stays within `seconds`; 0
    // gives a single pass.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    Reap();
    while (!running_.empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Reap();
    }
    // Programs still running are left alone and stay in running_, where the destructor's Reap may
    // still collect them.
    for (pid_t pid : running_) {
        std::fprintf(err_, "tarnwick-detect: the activity program %s (process %d) still runs\n",
                     program_.c_str(), static_cast<int>(pid));
    }
    if (!running_.empty()) std::fflush(err_);
}

}  // namespace tarnwick::detect
