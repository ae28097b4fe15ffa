#include <cstdio>
#include <string>
#include <vector>

#include "tools/detect/DetectOptions.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        tarnwick::detect::ParseDetectOptions(args);
    } catch (const tarnwick::detect::UsageError& e) {
        std::fprintf(stderr, "tarnwick-detect: %s\n", e.what());
        return 2;
    }
    return 0;
}
