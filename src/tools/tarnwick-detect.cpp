// tarnwick-detect: the motion detector without a window, for servers, scripts and tests.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/detect/DetectRun.h"
#include "tools/detect/StopSignal.h"

int main(int argc, char** argv) {
    tarnwick::detect::InstallStopSignals();
    std::vector<std::string> args(argv + 1, argv + argc);
    return tarnwick::detect::RunDetect(args, stdout, stderr);
}
