// Where tarnwick-detect's CPU goes, per clip and depth, in one run: the decoder alone (the same
// decoder on the same file), the file driver (decoder, conversion and copies into the frames it
// hands out), the engine step, and the whole frame loop. The overhead beyond the decoder is the
// loop's CPU less the decoder's, shown as a ratio to the engine step and as the excess over it.
// All figures are CPU time (user and system, every thread of the process) per frame, the median
// of the repeats, so that other work on a shared machine counts as little as it can. The loop
// is run as tarnwick-detect runs it (nothing timed per frame); the engine step and the source
// come from a second run that times each frame's parts. The clips are made here with the ffmpeg
// command: a moving test picture with a noisy texture, as a fixed camera sees a busy scene; MJPEG
// in 4:2:2 as webcams send it.
//
// A second table takes the excess over the engine apart: the conversion alone (the converter
// run again and again on one decoded picture, so its source is in the caches), also per pixel
// beside the allowance per pixel; the source in the loop (the loop thread's CPU in the driver)
// less the driver alone, i.e. how much slower decoding and conversion run when the engine
// shares the caches with them; and the loop's own work (loop less source less engine, which
// also holds decoder threads where there are any).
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
#include <libavutil/pixdesc.h>
}

#include "BenchTools.h"
#include "core/AppError.h"
#include "platform/capture/DibConverter.h"
#include "platform/capture/FileDriver.h"
#include "tools/detect/DetectRun.h"

namespace {

using namespace tarnwick;
using tarnwick::bench::Shell;

struct Clip {
    const char* title;
    const char* size;
    const char* codec;  // ffmpeg encoder options
    const char* file;
    double allow24;  // ms beyond the engine allowed at 24 bits (0: no target for this size)
};

// The excess over the engine allowed at 8 bits, at any size.
constexpr double kAllow8 = 0.05;

// A moving test picture with a noisy texture.
const Clip kClips[] = {
    {"640x480 MJPEG", "640x480", "-c:v mjpeg -q:v 3 -pix_fmt yuvj422p", "vga.avi", 0.1},
    {"640x480 H.264", "640x480", "-c:v libx264 -preset veryfast -crf 23 -pix_fmt yuv420p",
     "vga.mp4", 0.1},
    {"1280x720 MJPEG", "1280x720", "-c:v mjpeg -q:v 3 -pix_fmt yuvj422p", "hd720.avi", 0.3},
    {"1280x720 H.264", "1280x720", "-c:v libx264 -preset veryfast -crf 23 -pix_fmt yuv420p",
     "hd720.mp4", 0.3},
    {"768x576 MPEG-4", "768x576", "-c:v mpeg4 -q:v 3", "pal.avi", 0},
    {"1920x1080 H.264", "1920x1080", "-c:v libx264 -preset veryfast -crf 23 -pix_fmt yuv420p",
     "hd.mp4", 0},
};

// One clip and depth: medians in ms per frame.
struct Row {
    const Clip* clip = nullptr;
    int bits = 0;
    std::int64_t frames = 0;
    int pixels = 0;
    double decoder = 0, driver = 0, engine = 0, loop = 0, source = 0, converter = 0;
};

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

// CPU seconds of converting the first decoded picture of the file into a DIB of `bits`, once
// (the median of many runs on the same picture, so that its source is in the caches); 0 when
// the reader takes the decoder's rows as they are (8 bits from YUV).
double ConverterAlone(const std::string& path, int bits, int* pixels) {
    auto in = MediaInput::open(QString::fromStdString(path));
    AVFrame* f = in->frame.get();
    for (;;) {
        if (avcodec_receive_frame(in->dec.get(), f) == 0) break;
        if (av_read_frame(in->fmt.get(), in->pkt.get()) < 0) return 0;
        if (in->pkt->stream_index == in->stream) avcodec_send_packet(in->dec.get(), in->pkt.get());
        av_packet_unref(in->pkt.get());
    }
    *pixels = f->width * f->height;
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(f->format));
    if (bits == 8 && desc != nullptr && !(desc->flags & AV_PIX_FMT_FLAG_RGB)) return 0;
    const DibFormat format{f->width, f->height, bits};
    std::vector<std::uint8_t> dib(format.imageBytes());
    DibConverter converter;
    std::vector<double> runs;
    for (int i = 0; i < 41; ++i) {
        const double start = ProcessCpu();
        converter.convert(f->format, f->width, f->height, f->data, f->linesize, format, dib.data());
        if (i > 0) runs.push_back(ProcessCpu() - start);  // the first makes the scaler
    }
    return Median(runs);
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
    std::printf("%-16s %4s %6s %8s %8s %8s %8s %8s %7s %8s %7s\n", "clip", "bits", "frames",
                "decoder", "convert", "engine", "loop", "beyond", "b/eng", "excess", "allowed");
    std::vector<Row> rows;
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
            std::vector<double> decoder, driver, engine, loop, source, converter;
            Row row;
            row.clip = &clip;
            row.bits = bits;
            bool failed = false;
            for (int r = 0; r < repeats && !failed; ++r) {
                try {
                    decoder.push_back(DecoderAlone(path));
                    driver.push_back(DriverAlone(path, bits));
                    converter.push_back(ConverterAlone(path, bits, &row.pixels));
                } catch (const AppError& e) {
                    std::fprintf(stderr, "detect_bench: %s\n", e.description().c_str());
                    failed = true;
                    break;
                }
                // The loop as tarnwick-detect runs it (nothing timed per frame), then once more
                // with its parts timed.
                detect::DetectStats whole, parts;
                whole.timeParts = false;
                for (detect::DetectStats* stats : {&whole, &parts}) {
                    std::FILE* devnull = std::fopen("/dev/null", "w");
                    const int status = detect::RunDetect(
                        {"--settings", empty, "--bits", std::to_string(bits), path}, devnull,
                        stderr, stats);
                    std::fclose(devnull);
                    if (status != 0 || stats->frames == 0) {
                        std::fprintf(stderr, "detect_bench: scanning %s failed\n", path.c_str());
                        failed = true;
                        break;
                    }
                }
                if (failed) break;
                row.frames = whole.frames;
                engine.push_back(parts.engineCpuSeconds / static_cast<double>(parts.frames));
                loop.push_back(whole.loopCpuSeconds / static_cast<double>(whole.frames));
                source.push_back(parts.sourceCpuSeconds / static_cast<double>(parts.frames));
            }
            if (failed) continue;
            row.decoder = Median(decoder) * 1e3;
            row.driver = Median(driver) * 1e3;
            row.engine = Median(engine) * 1e3;
            row.loop = Median(loop) * 1e3;
            row.source = Median(source) * 1e3;
            row.converter = Median(converter) * 1e3;
            const double beyond = row.loop - row.decoder;
            const double allowed = bits == 8 ? kAllow8 : clip.allow24;
            char allowedText[16] = "-";
            if (allowed > 0) std::snprintf(allowedText, sizeof allowedText, "%.3f", allowed);
            std::printf("%-16s %4d %6lld %8.3f %8.3f %8.3f %8.3f %8.3f %7.2f %8.3f %7s\n",
                        clip.title, bits, static_cast<long long>(row.frames), row.decoder,
                        row.driver - row.decoder, row.engine, row.loop, beyond,
                        row.engine > 0 ? beyond / row.engine : 0.0, beyond - row.engine,
                        allowedText);
            std::fflush(stdout);
            rows.push_back(row);
        }
    }
    std::printf(
        "decoder: decoding alone; convert: the file driver's frames less the decoder; engine: the\n"
        "detector step; loop: tarnwick-detect's frame loop; beyond: loop less decoder; b/eng:\n"
        "beyond / engine; excess: beyond less engine (what the capture layer adds); allowed: the\n"
        "excess the targets allow.\n\n");

    std::printf("The excess taken apart (ms per frame; ns per pixel)\n");
    std::printf("%-16s %4s %8s %9s %8s %8s %9s %8s\n", "clip", "bits", "excess", "conv.alone",
                "conv/px", "allow/px", "src.slower", "loop own");
    for (const Row& r : rows) {
        const double allowed = r.bits == 8 ? kAllow8 : r.clip->allow24;
        const double px = r.pixels > 0 ? static_cast<double>(r.pixels) : 1.0;
        char allowText[16] = "-";
        if (allowed > 0) std::snprintf(allowText, sizeof allowText, "%.3f", allowed * 1e6 / px);
        std::printf("%-16s %4d %8.3f %9.3f %8.3f %8s %9.3f %8.3f\n", r.clip->title, r.bits,
                    r.loop - r.decoder - r.engine, r.converter, r.converter * 1e6 / px, allowText,
                    r.source - r.driver, r.loop - r.source - r.engine);
    }
    std::printf(
        "conv.alone: the converter on one decoded picture in the caches (0: the decoder's rows "
        "are\n"
        "read as they are); conv/px, allow/px: it and the allowance per pixel; src.slower: the\n"
        "driver in the loop less the driver alone; loop own: loop less driver less engine.\n");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return 0;
}
