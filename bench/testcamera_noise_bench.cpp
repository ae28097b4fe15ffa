// The test camera's sensor noise beside a real camera's, and what the detector makes of it.
//
//   testcamera_noise_bench
//       the noise figures of the test camera's quiet scene (640x480), and the detector's
//       measures on it with the parameters dialog's defaults, for a few noise levels;
//   testcamera_noise_bench --raw WxH FILE [--intra N,N,...]
//       the same noise figures of real footage given as 8-bit luma frames, one after the
//       other (`ffmpeg -i CLIP -f rawvideo -pix_fmt gray FILE`). --intra names the frames that
//       the clip's codec coded on their own (`ffprobe -show_entries frame=pict_type`): the
//       differences into them are free of the codec's skipped blocks.
//
// The noise is measured on frame-to-frame differences over static background: blocks of 16x16
// points whose difference stays within 12 grey levels and whose mean does not move (people and
// changes of light are left out). The per-point noise is the difference's deviation / sqrt(2);
// the spatial correlation is that of neighbouring points' differences.
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/MotionEngine.h"
#include "platform/capture/TestCamera.h"
#include "settings/MotionSettings.h"

namespace tarnwick {
namespace {

// Sums for the correlation of two series.
struct Pairs {
    double n = 0, a = 0, b = 0, ab = 0, aa = 0, bb = 0;
    void add(double x, double y) {
        n += 1;
        a += x;
        b += y;
        ab += x * y;
        aa += x * x;
        bb += y * y;
    }
    double correlation() const {
        if (n == 0) return 0;
        const double cov = ab / n - a / n * (b / n);
        const double va = aa / n - a / n * (a / n), vb = bb / n - b / n * (b / n);
        return va > 0 && vb > 0 ? cov / std::sqrt(va * vb) : 0;
    }
};

class NoiseMeter {
public:
    NoiseMeter(int width, int height) : w_(width), h_(height) {}

    // Adds the difference of two consecutive frames. `skipUnchanged` leaves out blocks that
    // did not change at all (a codec's skipped blocks carry no noise).
    void add(const std::uint8_t* a, const std::uint8_t* c, bool skipUnchanged = false) {
        constexpr int kBlock = 16;
        constexpr int kMaxStep = 12;
        const auto diff = [&](int x, int y) { return c[y * w_ + x] - a[y * w_ + x]; };
        for (int by = 0; by + kBlock <= h_; by += kBlock) {
            for (int bx = 0; bx + kBlock <= w_; bx += kBlock) {
                ++blocks_;
                int largest = 0;
                long sum = 0;
                for (int y = by; y < by + kBlock; ++y) {
                    for (int x = bx; x < bx + kBlock; ++x) {
                        largest = std::max(largest, std::abs(diff(x, y)));
                        sum += diff(x, y);
                    }
                }
                if ((skipUnchanged && largest == 0) || largest > kMaxStep ||
                    std::abs(static_cast<double>(sum) / (kBlock * kBlock)) > 1.0) {
                    continue;
                }
                ++static_;
                for (int y = by; y < by + kBlock; ++y) {
                    for (int x = bx; x < bx + kBlock; ++x) {
                        const double d = diff(x, y);
                        n_ += 1;
                        s_ += d;
                        ss_ += d * d;
                        zeros_ += d == 0;
                        if (x + 1 < bx + kBlock) right_.add(d, diff(x + 1, y));
                        if (x + 2 < bx + kBlock) right2_.add(d, diff(x + 2, y));
                        if (y + 1 < by + kBlock) below_.add(d, diff(x, y + 1));
                    }
                }
            }
        }
    }

    void print(const char* what) const {
        const double mean = n_ > 0 ? s_ / n_ : 0;
        const double deviation = n_ > 0 ? std::sqrt(ss_ / n_ - mean * mean) : 0;
        std::printf(
            "%-34s noise %.2f grey levels (difference %.2f), correlation beside %.2f, below "
            "%.2f, two beside %.2f; %.0f%% of differences 0; %.0f%% of blocks static, %.0f "
            "points\n",
            what, deviation / std::sqrt(2.0), deviation, right_.correlation(), below_.correlation(),
            right2_.correlation(), n_ > 0 ? 100 * zeros_ / n_ : 0,
            blocks_ > 0 ? 100.0 * static_ / blocks_ : 0, n_);
    }

private:
    int w_, h_;
    long long blocks_ = 0, static_ = 0;
    double n_ = 0, s_ = 0, ss_ = 0, zeros_ = 0;
    Pairs right_, right2_, below_;
};

// The parameters the dialog stores when its defaults are taken.
MotionParameters DialogDefaults() {
    MotionParameters p = LoaderDefaultParameters();
    for (const MotionKey& row : MotionKeys()) {
        if (IsLoaded(row)) LoadMotionKey(row, DialogDefault(row), QLocale::c(), p);
    }
    return p;
}

// The detector's contour-change area on the frames of a clip, with the dialog's defaults: its
// median and spread over the clip (people crossing add to some frames).
class ContourChange {
public:
    ContourChange(int width, int height)
        : params_(DialogDefaults()),
          format_{width, -height, 8},
          engine_(
              params_, format_,
              [=] {
                  return WatchRect{0, 0, static_cast<std::int16_t>(width),
                                   static_cast<std::int16_t>(height)};
              },
              [](int) { return false; }, [] { return DateTime{0}; }, [] {}) {
        engine_.SetWatchArea();
    }
    void add(const std::uint8_t* frame, std::size_t bytes) {
        engine_.CopyFrameToLuma(engine_.Current(), frame, bytes);
        engine_.ProcessFrame();
        if (frames_++ > 0) {
            engine_.DetectMotion();
            area_.push_back(engine_.EdgeAreaPercent);
        }
        engine_.SwapFrameImages();
    }
    void print() {
        if (area_.empty()) return;
        std::sort(area_.begin(), area_.end());
        const auto at = [&](double q) {
            return area_[static_cast<std::size_t>(q * (area_.size() - 1))];
        };
        std::printf(
            "the detector with the dialog's defaults: contour change area %% lowest %d, median "
            "%d, 90th percentile %d, highest %d\n",
            at(0), at(0.5), at(0.9), at(1));
    }

private:
    MotionParameters params_;
    VideoFrameFormat format_;
    MotionEngine engine_;
    long frames_ = 0;
    std::vector<int> area_;
};

int Footage(int width, int height, const std::string& path, const std::set<long>& intra) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        return 1;
    }
    const std::size_t size = static_cast<std::size_t>(width) * height;
    std::vector<std::uint8_t> a(size), c(size);
    NoiseMeter all(width, height), changed(width, height), intoIntra(width, height);
    // 8-bit frames of the clip's own width need no padding when it is a multiple of 4.
    const bool detector = width % 4 == 0;
    ContourChange contour(width, height);
    long frames = 0;
    if (std::fread(a.data(), 1, size, in) == size) {
        frames = 1;
        if (detector) contour.add(a.data(), size);
        while (std::fread(c.data(), 1, size, in) == size) {
            all.add(a.data(), c.data());
            changed.add(a.data(), c.data(), true);
            if (intra.count(frames) != 0) intoIntra.add(a.data(), c.data());
            if (detector) contour.add(c.data(), size);
            a.swap(c);
            ++frames;
        }
    }
    std::fclose(in);
    std::printf("%s: %ld frames of %dx%d\n", path.c_str(), frames, width, height);
    all.print("all consecutive frames");
    changed.print("blocks the codec changed");
    if (!intra.empty()) intoIntra.print("into independently coded frames");
    if (detector) contour.print();
    return frames > 1 ? 0 : 1;
}

void TestCamera() {
    const FrameSize size{640, 480};
    const int frames = 250;  // 10 s at 25 frames per second
    TestCameraScene scene;
    scene.crossingPeriodSeconds = 0;  // the quiet scene: noise alone
    std::vector<std::uint8_t> bgr(static_cast<std::size_t>(size.width) * size.height * 3);
    std::vector<std::uint8_t> previous(static_cast<std::size_t>(size.width) * size.height);
    std::vector<std::uint8_t> blue(previous.size());
    const auto render = [&](std::uint64_t n, std::vector<std::uint8_t>& plane) {
        renderTestCameraFrame(scene, size, n, bgr.data(), size.width * 3);
        for (std::size_t i = 0; i < plane.size(); ++i) plane[i] = bgr[i * 3];
    };
    NoiseMeter meter(size.width, size.height);
    render(0, previous);
    for (int n = 1; n < frames; ++n) {
        render(static_cast<std::uint64_t>(n), blue);
        meter.add(previous.data(), blue.data());
        previous.swap(blue);
    }
    meter.print("test camera, quiet scene");

    // The detector on the quiet scene, top-down 24-bit frames of the whole picture.
    std::printf(
        "\nthe detector with the parameters dialog's defaults on the quiet scene, %d frames; "
        "each measure reacts above 10%%; (*) the scene's own noise level\n",
        frames);
    std::printf("%-8s %-26s %-26s %-26s %-26s %s\n", "noise", "contour change area %",
                "contour change size %", "brightness change area %", "brightness change size %",
                "frames reacting");
    for (const double noise : {0.0, 0.5, 1.0, 1.5, 2.0, 3.0, 4.0}) {
        scene.noise = noise;
        MotionParameters p = DialogDefaults();
        const VideoFrameFormat format{size.width, -size.height, 24};
        MotionEngine engine(
            p, format,
            [&] {
                return WatchRect{0, 0, 640, 480};
            },
            [](int) { return false; }, [] { return DateTime{0}; }, [] {});
        engine.SetWatchArea();
        struct Range {
            int low = 1000, high = -1;
            double sum = 0;
            void add(int v) {
                low = std::min(low, v);
                high = std::max(high, v);
                sum += v;
            }
        } edgeArea, edgeSize, lumaArea, lumaSize;
        int reacting = 0;
        for (int n = 0; n < frames; ++n) {
            renderTestCameraFrame(scene, size, static_cast<std::uint64_t>(n), bgr.data(),
                                  size.width * 3);
            engine.CopyFrameToLuma(engine.Current(), bgr.data(), bgr.size());
            engine.ProcessFrame();
            if (n > 0) {
                reacting += engine.DetectMotion() ? 1 : 0;
                edgeArea.add(engine.EdgeAreaPercent);
                edgeSize.add(engine.EdgeSizePercent);
                lumaArea.add(engine.LumaAreaPercent);
                lumaSize.add(engine.LumaSizePercent);
            }
            engine.SwapFrameImages();
        }
        const auto text = [&](const Range& r) {
            std::ostringstream t;
            t.precision(3);
            t << r.low << ".." << r.high << " (mean " << r.sum / (frames - 1) << ")";
            return t.str();
        };
        std::printf("%-3.1f%-5s %-26s %-26s %-26s %-26s %d of %d\n", noise,
                    noise == kTestCameraNoise ? " (*)" : "", text(edgeArea).c_str(),
                    text(edgeSize).c_str(), text(lumaArea).c_str(), text(lumaSize).c_str(),
                    reacting, frames - 1);
    }
}

// The cost of a frame with the noise, in this thread's processor time: the camera renders
// every frame it delivers.
void RenderCost() {
    for (const FrameSize size : {FrameSize{640, 480}, FrameSize{1920, 1080}}) {
        std::printf("\nrendering %dx%d, processor time per frame:", size.width, size.height);
        for (const double noise : {0.0, kTestCameraNoise}) {
            TestCameraScene scene;
            scene.noise = noise;
            TestCameraDriver cam(nullptr, scene);
            if (!cam.setFormat({size.width, size.height, 24})) return;
            cam.setPacing(Pacing::AsFastAsRead);
            cam.start();
            DriverFrame f;
            cam.nextFrame(f, std::chrono::milliseconds(0));  // the scene's tables are made
            constexpr int kFrames = 100;
            timespec a{}, b{};
            clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &a);
            for (int i = 0; i < kFrames; ++i) cam.nextFrame(f, std::chrono::milliseconds(0));
            clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &b);
            const double ms =
                ((b.tv_sec - a.tv_sec) * 1e3 + (b.tv_nsec - a.tv_nsec) / 1e6) / kFrames;
            std::printf(" noise %.1f: %.2f ms", noise, ms);
            cam.stop();
        }
        std::printf("\n");
    }
}

}  // namespace
}  // namespace tarnwick

int main(int argc, char** argv) {
    if (argc >= 4 && std::string(argv[1]) == "--raw") {
        int width = 0, height = 0;
        if (std::sscanf(argv[2], "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) {
            std::fprintf(stderr, "--raw WxH FILE [--intra N,N,...]\n");
            return 2;
        }
        std::set<long> intra;
        if (argc >= 6 && std::string(argv[4]) == "--intra") {
            std::istringstream list(argv[5]);
            for (std::string item; std::getline(list, item, ',');) {
                if (const long n = std::atol(item.c_str()); n > 0) intra.insert(n);
            }
        }
        return tarnwick::Footage(width, height, argv[3], intra);
    }
    tarnwick::TestCamera();
    tarnwick::RenderCost();
    return 0;
}
