// tarnwick-detect: the motion detector without a window, for servers, scripts and tests.
#include <cstdio>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "tools/detect/DetectRun.h"
#include "tools/detect/StopSignal.h"

int main(int argc, char** argv) {
    tarnwick::detect::InstallStopSignals();
    // Failures reach the user through the program's own messages, which name the file;
    // the libraries' warnings would only clutter a script's output.
    av_log_set_level(AV_LOG_ERROR);
    std::vector<std::string> args(argv + 1, argv + argc);
    return tarnwick::detect::RunDetect(args, stdout, stderr);
}
