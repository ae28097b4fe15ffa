// tarnwick-detect --on-activity PROGRAM: the program is started, never through a shell, at the
// start and at the end of each activity as "PROGRAM EVENT TIME FILE" (EVENT "start" or "end",
// TIME the local time "YYYY-MM-DD HH:MM:SS", FILE the recording or ""), with the same in
// TARNWICK_EVENT, TARNWICK_TIME, TARNWICK_FILE and the snapshot in TARNWICK_SNAPSHOT. The
// detector does not wait for it; a program that cannot start or that fails is reported on the
// error output and the detector goes on.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace tarnwick::detect {

class ActivityHook {
public:
    // `outputToErr`: the program's standard output goes to the error output (our standard
    // output carries the CSV rows, which its lines would break).
    ActivityHook(std::string program, std::FILE* err, bool outputToErr = false);
    ~ActivityHook();
    ActivityHook(const ActivityHook&) = delete;
    ActivityHook& operator=(const ActivityHook&) = delete;

    // Starts the program for `event` at `time`; false when it could not start (reported).
    bool Run(const std::string& event, std::time_t time, const std::string& file,
             const std::string& snapshot);
    // Collects the programs that have ended and reports those that failed. Never waits.
    void Reap();
    // Waits for the programs still running, at most `seconds` in all, reporting as Reap does.
    void Finish(int seconds);
    std::size_t Running() const { return running_.size(); }

private:
    void Ended(pid_t pid, int status);

    std::string program_;
    std::FILE* err_;
    bool outputToErr_;
    std::vector<pid_t> running_;
};

}  // namespace tarnwick::detect
