// tarnwick-detect as a function: parses the command line, opens settings and source, runs the
// detector over every frame and writes the CSV, the activity lines and the recordings.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tools/detect/DetectSource.h"

namespace tarnwick::detect {

enum ExitCode : int { kExitDone = 0, kExitSourceOrOutput = 1, kExitUsage = 2 };

// Where the time of a run went, for the benchmark.
struct DetectStats {
    // Whether the parts of each frame (source, engine step, outputs) are timed: two CPU clock
    // reads each, system calls that cost 1-2 us apiece on some machines. Otherwise only the
    // whole loop is; a run that is given no stats times nothing per frame.
    bool timeParts = true;
    std::int64_t frames = 0;
    std::int64_t activities = 0;
    double sourceSeconds = 0;  // waiting for and decoding frames (the capture layer)
    double engineSeconds = 0;  // CopyFrameToLuma, ProcessFrame, UpdateAttention, SwapFrameImages
    double totalSeconds = 0;   // the whole frame loop
    // CPU time (user and system) of the frame loop: the whole process (decoder threads
    // included), and the engine step on the loop's own thread.
    double loopCpuSeconds = 0;
    double engineCpuSeconds = 0;
    // CPU time of the loop's thread in the driver (decoding and conversion of frames produced
    // when asked).
    double sourceCpuSeconds = 0;
};

// Opens the source of a run: OpenDetectSource, unless a test hands in a source of its own.
using DetectSourceOpener = std::function<OpenedSource(const DetectOptions&, const SettingsStore&)>;

// `args` are the arguments after the program name. Activity lines go to `out` (or to `err`
// when the CSV goes to standard output); messages go to `err`. Returns the exit status.
int RunDetect(const std::vector<std::string>& args, std::FILE* out, std::FILE* err,
              DetectStats* stats = nullptr, const DetectSourceOpener& openSource = {});

}  // namespace tarnwick::detect
