// Scanning speed of tarnwick-detect: frames per second over a 768x576 MPEG-4 file and a
// 1920x1080 H.264 file (made here with the ffmpeg command), with the default settings, and
// the share of the time spent in the detection engine. Prints the figures.
//
//   detect_bench [SECONDS]     length of the generated clips (default 10)
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/detect/DetectRun.h"

namespace {

struct Clip {
    const char* title;
    const char* size;
    const char* codec;  // ffmpeg encoder options
    const char* file;
};

int Shell(const std::string& command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    if (seconds <= 0) seconds = 10;
    if (Shell("ffmpeg -version >/dev/null 2>&1") != 0) {
        std::fprintf(stderr, "detect_bench: the ffmpeg command is needed to make the clips\n");
        return 1;
    }
    char pattern[] = "/tmp/tarnwick-detect-bench-XXXXXX";
    const char* dir = ::mkdtemp(pattern);
    if (dir == nullptr) return 1;
    std::string empty = std::string(dir) + "/empty.ini";  // loader defaults
    std::fclose(std::fopen(empty.c_str(), "w"));

    // A moving test picture with a noisy texture, as a fixed camera sees a busy scene.
    const Clip clips[] = {
        {"768x576 MPEG-4", "768x576", "-c:v mpeg4 -q:v 3", "pal.avi"},
        {"1920x1080 H.264", "1920x1080", "-c:v libx264 -preset veryfast -crf 23 -pix_fmt yuv420p",
         "hd.mp4"},
    };
    std::printf("tarnwick-detect scanning speed, default settings, %d s clips at 25 fps\n",
                seconds);
    std::printf("%-18s %5s %8s %10s %12s %12s %8s\n", "clip", "bits", "frames", "fps",
                "decode ms/f", "engine ms/f", "engine%");
    for (const Clip& clip : clips) {
        std::string path = std::string(dir) + "/" + clip.file;
        std::string make = std::string("ffmpeg -v error -y -f lavfi -i testsrc2=s=") + clip.size +
                           ":r=25:d=" + std::to_string(seconds) + " -vf noise=alls=8:allf=t " +
                           clip.codec + " '" + path + "'";
        if (Shell(make) != 0) {
            std::fprintf(stderr, "detect_bench: cannot make %s\n", path.c_str());
            continue;
        }
        for (int bits : {8, 24}) {
            tarnwick::detect::DetectStats stats;
            std::FILE* devnull = std::fopen("/dev/null", "w");
            int status = tarnwick::detect::RunDetect(
                {"--settings", empty, "--bits", std::to_string(bits), path}, devnull, stderr,
                &stats);
            std::fclose(devnull);
            if (status != 0 || stats.frames == 0) {
                std::fprintf(stderr, "detect_bench: scanning %s failed\n", path.c_str());
                continue;
            }
            double frames = static_cast<double>(stats.frames);
            std::printf("%-18s %5d %8lld %10.1f %12.3f %12.3f %7.1f%%\n", clip.title, bits,
                        static_cast<long long>(stats.frames), frames / stats.totalSeconds,
                        1000.0 * stats.sourceSeconds / frames,
                        1000.0 * stats.engineSeconds / frames,
                        100.0 * stats.engineSeconds / stats.totalSeconds);
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return 0;
}
