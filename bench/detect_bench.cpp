// Where tarnwick-detect's CPU goes, per clip and depth, in one run: the decoder alone (the same
// decoder on the same file), the file driver (decoder, conversion and copies into the frames it
// hands out), the engine step, and the whole frame loop. The overhead beyond the decoder is the
// loop's CPU less the decoder's, shown as a ratio to the engine step and as the excess over it.
// All figures are CPU time (user and system, every thread of the process) per frame, the median
// of the repeats, so that other work on a shared machine counts as little as it can. The clips
// are made here with the ffmpeg command: a moving test picture with a noisy texture, as a fixed
// camera sees a busy scene; MJPEG in 4:2:2 as webcams send it.
//
//   detect_bench [SECONDS [REPEATS [CLIP]]]   clip length (default 10), repeats (default 3),
//                                             only the clips whose title holds CLIP
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "core/AppError.h"
#include "platform/capture/FileDriver.h"
#include "tools/detect/DetectRun.h"

namespace {

using namespace tarnwick;

struct Clip {
    const char* title;
    const char* size;
    const char* codec;  // ffmpeg encoder options
    const char* file;
};

// A moving test picture with a noisy texture.
const Clip kClips[] = {
    {"640x480 MJPEG", "640x480", "-c:v mjpeg -q:v 3 -pix_fmt yuvj422p", "vga.avi"},
    {"640x480 H.264", "640x480", "-c:v libx264 -preset veryfast -crf 23 -pix_fmt yuv420p",
     "vga.mp4"},
    {"1280x720 MJPEG", "1280x720", "-c:v mjpeg -q:v 3 -pix_fmt yuvj422p", "hd720.avi"},
    {"1280x720 H.264", "1280x720", "-c:v libx264 -preset veryfast -crf 23 -pix_fmt yuv420p",
     "hd720.mp4"},
    {"768x576 MPEG-4", "768x576", "-c:v mpeg4 -q:v 3", "pal.avi"},
    {"1920x1080 H.264", "1920x1080", "-c:v libx264 -preset veryfast -crf 23 -pix_fmt yuv420p",
     "hd.mp4"},
};

int Shell(const std::string& command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double ProcessCpu() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// CPU seconds per frame of decoding the whole file, as the file driver's decoder is set up.
double DecoderAlone(const std::string& path) {
    auto in = MediaInput::open(QString::fromStdString(path));
    std::int64_t frames = 0;
    const double start = ProcessCpu();
    bool flushed = false;
    for (;;) {
        const int r = avcodec_receive_frame(in->dec.get(), in->frame.get());
        if (r == 0) {
            ++frames;
            continue;
        }
        if (r != AVERROR(EAGAIN)) break;
        if (flushed) break;
        if (av_read_frame(in->fmt.get(), in->pkt.get()) < 0) {
            avcodec_send_packet(in->dec.get(), nullptr);
            flushed = true;
            continue;
        }
        if (in->pkt->stream_index == in->stream) avcodec_send_packet(in->dec.get(), in->pkt.get());
        av_packet_unref(in->pkt.get());
    }
    return frames > 0 ? (ProcessCpu() - start) / static_cast<double>(frames) : 0;
}

// CPU seconds per frame of the file driver handing out every frame at `bits` per pixel.
double DriverAlone(const std::string& path, int bits) {
    FileDriver driver(nullptr);
    driver.setSource(QString::fromStdString(path));
    driver.open();
    DibFormat format = driver.format();
    format.bitCount = bits;
    if (!driver.setFormat(format)) return 0;
    driver.setPacing(Pacing::AsFastAsRead);
    driver.setDecodedRows(true);  // as tarnwick-detect reads it
    driver.start();
    DriverFrame frame;
    std::int64_t frames = 0;
    const double start = ProcessCpu();
    while (driver.nextFrame(frame, std::chrono::seconds(10)) == FrameWait::Frame) ++frames;
    const double cpu = ProcessCpu() - start;
    driver.stop();
    return frames > 0 ? cpu / static_cast<double>(frames) : 0;
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    if (seconds <= 0) seconds = 10;
    int repeats = argc > 2 ? std::atoi(argv[2]) : 3;
    if (repeats <= 0) repeats = 3;
    const std::string only = argc > 3 ? argv[3] : "";
    if (Shell("ffmpeg -version >/dev/null 2>&1") != 0) {
        std::fprintf(stderr, "detect_bench: the ffmpeg command is needed to make the clips\n");
        return 1;
    }
    char pattern[] = "/tmp/tarnwick-detect-bench-XXXXXX";
    const char* dir = ::mkdtemp(pattern);
    if (dir == nullptr) return 1;
    std::string empty = std::string(dir) + "/empty.ini";  // loader defaults
    std::fclose(std::fopen(empty.c_str(), "w"));

    std::printf(
        "tarnwick-detect CPU per frame (ms, median of %d), default settings, %d s clips at 25 "
        "fps\n",
        repeats, seconds);
    std::printf("%-16s %4s %6s %8s %8s %8s %8s %8s %7s %8s\n", "clip", "bits", "frames", "decoder",
                "convert", "engine", "loop", "beyond", "b/eng", "excess");
    for (const Clip& clip : kClips) {
        if (std::string(clip.title).find(only) == std::string::npos) continue;
        std::string path = std::string(dir) + "/" + clip.file;
        std::string make = std::string("ffmpeg -v error -y -f lavfi -i testsrc2=s=") + clip.size +
                           ":r=25:d=" + std::to_string(seconds) + " -vf noise=alls=8:allf=t " +
                           clip.codec + " '" + path + "'";
        if (Shell(make) != 0) {
            std::fprintf(stderr, "detect_bench: cannot make %s\n", path.c_str());
            continue;
        }
        for (int bits : {8, 24}) {
            std::vector<double> decoder, driver, engine, loop;
            std::int64_t frames = 0;
            bool failed = false;
            for (int r = 0; r < repeats && !failed; ++r) {
                try {
                    decoder.push_back(DecoderAlone(path));
                    driver.push_back(DriverAlone(path, bits));
                } catch (const AppError& e) {
                    std::fprintf(stderr, "detect_bench: %s\n", e.description().c_str());
                    failed = true;
                    break;
                }
                detect::DetectStats stats;
                std::FILE* devnull = std::fopen("/dev/null", "w");
                const int status =
                    detect::RunDetect({"--settings", empty, "--bits", std::to_string(bits), path},
                                      devnull, stderr, &stats);
                std::fclose(devnull);
                if (status != 0 || stats.frames == 0) {
                    std::fprintf(stderr, "detect_bench: scanning %s failed\n", path.c_str());
                    failed = true;
                    break;
                }
                frames = stats.frames;
                const double n = static_cast<double>(stats.frames);
                engine.push_back(stats.engineCpuSeconds / n);
                loop.push_back(stats.loopCpuSeconds / n);
            }
            if (failed) continue;
            const double dec = Median(decoder) * 1e3;
            const double conv = Median(driver) * 1e3 - dec;
            const double eng = Median(engine) * 1e3;
            const double all = Median(loop) * 1e3;
            const double beyond = all - dec;
            std::printf("%-16s %4d %6lld %8.3f %8.3f %8.3f %8.3f %8.3f %7.2f %8.3f\n", clip.title,
                        bits, static_cast<long long>(frames), dec, conv, eng, all, beyond,
                        eng > 0 ? beyond / eng : 0.0, beyond - eng);
            std::fflush(stdout);
        }
    }
    std::printf(
        "decoder: decoding alone; convert: the file driver's frames less the decoder; engine: the\n"
        "detector step; loop: tarnwick-detect's frame loop; beyond: loop less decoder; b/eng:\n"
        "beyond / engine; excess: beyond less engine (what the capture layer adds).\n");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return 0;
}
