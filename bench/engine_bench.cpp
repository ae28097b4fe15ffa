// One whole detection-engine step per frame (CopyFrameToLuma, ProcessFrame, UpdateAttention,
// SwapFrameImages) on moving content, next to a peer pipeline of OpenCV calls doing the same
// work on the same frames and to one memcpy of the frame's bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/MotionEngine.h"

#if defined(TARNWICK_HAVE_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

using namespace tarnwick;

// Each clip holds this many distinct frames, and the benchmarks cycle through them in order.
constexpr int kFrames = 8;  // frames cycled through

struct Size {
    int width, height;
};
constexpr Size kSizes[] = {{640, 480}, {768, 576}, {1920, 1080}};
constexpr int kDepths[] = {8, 24};

// Bottom-up device-independent bitmaps of a textured, noisy background that people-sized
// objects cross.
struct Clip {
    int width = 0, height = 0, bits = 0;
    // Row length in bytes, padded to a multiple of 4.
    std::size_t stride = 0;
    std::vector<std::vector<std::uint8_t>> frames;
};

// Builds each (width, height, bits) clip once and caches it in a static map, so every benchmark
// and repetition on that size and depth reads the same frames. The fixed seed makes the content
// identical on every run.
const Clip& GetClip(int width, int height, int bits) {
    static std::map<std::array<int, 3>, std::unique_ptr<Clip>> clips;
    auto& slot = clips[{width, height, bits}];
    if (slot) return *slot;
    slot = std::make_unique<Clip>();
    Clip& c = *slot;
    c.width = width;
    c.height = height;
    c.bits = bits;
    const int bpp = bits / 8;
    // Rounds the row's bits up to whole 32-bit words. At 640 × 24 bits: (15360 + 31) / 32 × 4 =
    // 1920 bytes; at 641 × 8 bits: (5128 + 31) / 32 × 4 = 644 bytes.
    c.stride = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
    std::mt19937 rng(1234);
    std::uniform_int_distribution<int> grain(0, 40), noise(-3, 3);
    std::vector<std::uint8_t> background(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            background[static_cast<std::size_t>(y) * width + x] =
                static_cast<std::uint8_t>(40 + grain(rng) + ((x / 9 + y / 7) % 4) * 30);
        }
    }
    for (int n = 0; n < kFrames; ++n) {
        std::vector<std::uint8_t> frame(c.stride * height, 0);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Per-frame noise of -3..3 over a background of 40..170: 40, plus grain 0..40,
                // plus stripes 0..90.
                int v = background[static_cast<std::size_t>(y) * width + x] + noise(rng);
                // Three walkers.
                const int walkers[3][4] = {{width / 10, height / 2, 9, height / 4},
                                           {width / 14, height / 3, -13, height / 2},
                                           {width / 8, height / 3, 5, height / 8}};
                for (const auto& w : walkers) {
                    const int span = width + w[0];
                    // The horizontal position advances by step × 4 per frame and wraps over width
                    // + box width, then shifts left by the box width so the walker enters
                    // off-picture. The double modulo keeps the negative step of the second walker
                    // in range. Width 640, first walker: (3 × 9 × 4) % 704 − 64 = 44 at n = 0.
                    const int left = (((n + 3) * w[2] * 4) % span + span) % span - w[0];
                    if (x >= left && x < left + w[0] && y >= w[3] && y < w[3] + w[1]) {
                        v = 210 - ((x + 2 * y) % 5) * 8;
                    }
                }
                const std::uint8_t b = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
                // Rows are stored bottom-up: picture row y goes to stored row height − 1 − y.
                std::uint8_t* p =
                    frame.data() + c.stride * (height - 1 - y) + static_cast<std::size_t>(bpp) * x;
                // At 24 bits, the three bytes are b, b + 17 and b + 34, wrapping as uint8, so
                // channel 0 holds the plain value.
                for (int k = 0; k < bpp; ++k) p[k] = static_cast<std::uint8_t>(b + 17 * k);
            }
        }
        c.frames.push_back(std::move(frame));
    }
    return c;
}

// The callbacks capture `this`, so a holder must stay where it was built. The watch-area callback
// reads `format` when it is called, so setting the format before SetWatchArea, as BM_Engine does,
// gives the whole-picture area.
struct EngineHolder {
    MotionParameters pars = LoaderDefaultParameters();
    VideoFrameFormat format;
    std::array<bool, 5> shown{};
    DateTime now = 1'800'000'000;
    MotionEngine engine{pars,
                        format,
                        [this] {
                            return WatchRect{0, 0, static_cast<std::int16_t>(format.biWidth),
                                             static_cast<std::int16_t>(format.biHeight)};
                        },
                        [this](int v) { return shown[static_cast<std::size_t>(v)]; },
                        [this] { return now; },
                        [] {}};
};

// Arguments are width, height, bits and whether map views are shown. Each iteration is one full
// engine step on the next cycled frame; the counters report per-frame averages of the edge and
// luma areas and the share of frames with reactions.
void BM_Engine(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const int bits = static_cast<int>(state.range(2));
    const bool views = state.range(3) != 0;
    const Clip& clip = GetClip(width, height, bits);
    EngineHolder h;
    h.format = VideoFrameFormat{width, height, static_cast<std::int16_t>(bits)};
    // The views flag turns on the first four entries the engine may ask about; the fifth stays
    // off.
    h.shown = {views, views, views, views, false};
    h.engine.SetWatchArea();
    h.engine.ClearAttention();
    int n = 0;
    std::int64_t reactions = 0;
    double edgeArea = 0, lumaArea = 0;
    for (auto _ : state) {
        MotionEngine& e = h.engine;
        const auto& frame = clip.frames[static_cast<std::size_t>(n)];
        e.CopyFrameToLuma(e.Current(), frame.data(), frame.size());
        e.ProcessFrame();
        e.UpdateAttention();
        reactions += e.ReactionCount > 0;
        edgeArea += e.EdgeAreaPercent;
        lumaArea += e.LumaAreaPercent;
        e.SwapFrameImages();
        n = (n + 1) % kFrames;
    }
    benchmark::DoNotOptimize(reactions);
    // At least 1, so an empty run does not divide by zero.
    const double frames = static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
    state.counters["edge%"] = edgeArea / frames;
    state.counters["luma%"] = lumaArea / frames;
    state.counters["reacting"] = static_cast<double>(reactions) /
                                 static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
}

// Baseline cost: one copy of a frame's bytes. ClobberMemory keeps the copy from being optimized
// away.
void BM_Memcpy(benchmark::State& state) {
    const Clip& clip = GetClip(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                               static_cast<int>(state.range(2)));
    std::vector<std::uint8_t> target(clip.frames[0].size());
    int n = 0;
    for (auto _ : state) {
        std::memcpy(target.data(), clip.frames[static_cast<std::size_t>(n)].data(), target.size());
        benchmark::ClobberMemory();
        n = (n + 1) % kFrames;
    }
}

#if defined(TARNWICK_HAVE_OPENCV)
// The same maps from OpenCV calls: contour from right and lower differences, a 4-neighbour
// count on 0/1 masks, contour change, brightness change, counts and 8-connected labelling
// with statistics of both change maps.
struct CvPeer {
    // Two luma and two contour buffers alternate through `current`, so 1 − current always holds
    // the previous frame's maps.
    cv::Mat luma[2], bold[2];
    cv::Mat right, below, diffR, diffB, raw, mask, neighbours, keep, changeEdge, changeLuma, tmp;
    cv::Mat labels, stats, centroids;
    cv::Mat kernel = (cv::Mat_<float>(3, 3) << 0, 1, 0, 1, 0, 1, 0, 1, 0);
    int current = 0;

    // Keeps the source's nonzero pixels that have at least `minimum` nonzero 4-neighbours. The
    // kernel sums the four neighbours of a 0/1 mask, and the constant border counts outside pixels
    // as 0.
    void Filter(const cv::Mat& source, int minimum, cv::Mat& out) {
        cv::compare(source, 0, mask, cv::CMP_NE);  // 0 / 255
        cv::threshold(mask, mask, 0, 1, cv::THRESH_BINARY);
        cv::filter2D(mask, neighbours, CV_8U, kernel, cv::Point(-1, -1), 0, cv::BORDER_CONSTANT);
        cv::compare(neighbours, minimum, keep, cv::CMP_GE);
        out.setTo(0);
        source.copyTo(out, keep);
    }

    std::int64_t Step(const Clip& clip, const std::uint8_t* data, int ccltype) {
        const int w = clip.width, h = clip.height;
        // Wraps the clip's bytes with its stride, without copying; the data is only read.
        cv::Mat frame(h, w, clip.bits == 8 ? CV_8UC1 : CV_8UC3, const_cast<std::uint8_t*>(data),
                      clip.stride);
        cv::Mat& cur = luma[current];
        if (clip.bits == 8) {
            frame.copyTo(cur);
        } else {
            cv::extractChannel(frame, cur, 0);
        }
        double mn, mx;
        cv::minMaxLoc(cur, &mn, &mx);
        // Threshold scales with the brightest pixel, with a floor of 5; a maximum of 210 gives
        // round(2100 / 255) = 8.
        const double level = std::max(5.0, std::nearbyint(mx * 10 / 255));
        // Contour.
        cv::absdiff(cur(cv::Rect(0, 0, w - 1, h)), cur(cv::Rect(1, 0, w - 1, h)), diffR);
        cv::absdiff(cur(cv::Rect(0, 0, w, h - 1)), cur(cv::Rect(0, 1, w, h - 1)), diffB);
        raw.create(h, w, CV_8U);
        raw.setTo(0);
        cv::max(diffR(cv::Rect(0, 0, w - 1, h - 1)), diffB(cv::Rect(0, 0, w - 1, h - 1)), tmp);
        cv::compare(tmp, level, raw(cv::Rect(0, 0, w - 1, h - 1)), cv::CMP_GE);
        cv::Mat& b = bold[current];
        b.create(h, w, CV_8U);
        Filter(raw, 3, b);
        // Contour change.
        const cv::Mat& prevBold = bold[1 - current].empty() ? b : bold[1 - current];
        cv::compare(prevBold, b, mask, cv::CMP_NE);
        tmp.create(h, w, CV_8U);
        tmp.setTo(128);
        // Changed pixels become 255 where a contour appears and 128 where one vanished.
        tmp.setTo(255, b);
        raw.setTo(0);
        tmp.copyTo(raw, mask);
        changeEdge.create(h, w, CV_8U);
        Filter(raw, 3, changeEdge);
        // Brightness change.
        const cv::Mat& prev = luma[1 - current].empty() ? cur : luma[1 - current];
        cv::absdiff(prev, cur, tmp);
        cv::compare(tmp, level, raw, cv::CMP_GE);
        changeLuma.create(h, w, CV_8U);
        Filter(raw, 3, changeLuma);
        // Summing the counts and component counts gives a result that depends on all the work.
        std::int64_t result = cv::countNonZero(changeEdge) + cv::countNonZero(changeLuma);
        result += cv::connectedComponentsWithStats(changeEdge, labels, stats, centroids, 8, CV_32S,
                                                   ccltype);
        result += cv::connectedComponentsWithStats(changeLuma, labels, stats, centroids, 8, CV_32S,
                                                   ccltype);
        current = 1 - current;
        return result;
    }
};

void BM_OpenCV(benchmark::State& state) {
    // A single thread matches the engine's one-core step.
    cv::setNumThreads(1);
    const Clip& clip = GetClip(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                               static_cast<int>(state.range(2)));
    const int ccltype = state.range(3) ? cv::CCL_GRANA : cv::CCL_DEFAULT;
    CvPeer peer;
    int n = 0;
    std::int64_t sum = 0;
    for (auto _ : state) {
        sum += peer.Step(clip, clip.frames[static_cast<std::size_t>(n)].data(), ccltype);
        n = (n + 1) % kFrames;
    }
    benchmark::DoNotOptimize(sum);
}
#endif

// Collects the mean real time per benchmark name to print the comparison table.
class TableReporter : public benchmark::ConsoleReporter {
public:
    // Keyed as "function/args", for example "Engine/640/480/8/0", the form main looks up.
    std::map<std::string, double> microseconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            // The smallest of the repetitions: the machine is shared, and other programs
            // only ever add time.
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "min") {
                // CPU time: the machine is shared, so wall time also counts other programs.
                microseconds[r.run_name.function_name + "/" + r.run_name.args] =
                    r.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e6;
            }
        }
        // Forwarding keeps the normal console output.
        ConsoleReporter::ReportRuns(runs);
    }
};

// Rebuilds the same "width/height/bits/flag" text the benchmarks were registered with, for example
// "640/480/24/1".
std::string Args(const Size& s, int bits, int flag) {
    return std::to_string(s.width) + "/" + std::to_string(s.height) + "/" + std::to_string(bits) +
           "/" + std::to_string(flag);
}

}  // namespace

double Smallest(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

// Five repetitions with a "min" statistic, reporting aggregates only, so that ReportRuns receives
// the "min" rows TableReporter collects.
void Setup(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMicrosecond)
        ->Repetitions(5)
        ->ComputeStatistics("min", Smallest)
        ->ReportAggregatesOnly(true);
}

// Registers, per size and depth, the engine with views off and on, the OpenCV peer with default
// and Grana labelling when built with OpenCV, and memcpy with flag 0. Each fourth argument is the
// one the table looks up.
int main(int argc, char** argv) {
    for (const Size& s : kSizes) {
        for (int bits : kDepths) {
            for (int views : {0, 1}) {
                benchmark::RegisterBenchmark("Engine", BM_Engine)
                    ->Args({s.width, s.height, bits, views})
                    ->Apply(Setup);
            }
#if defined(TARNWICK_HAVE_OPENCV)
            for (int grana : {0, 1}) {
                benchmark::RegisterBenchmark("OpenCV", BM_OpenCV)
                    ->Args({s.width, s.height, bits, grana})
                    ->Apply(Setup);
            }
#endif
            benchmark::RegisterBenchmark("Memcpy", BM_Memcpy)
                ->Args({s.width, s.height, bits, 0})
                ->Apply(Setup);
        }
    }
    benchmark::Initialize(&argc, argv);
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nmicroseconds per frame (engine: default settings / all four map views shown)\n");
    std::printf("%-14s %9s %9s %11s %11s %8s %13s %13s\n", "frame", "engine", "eng+views",
                "cv default", "cv grana", "memcpy", "eng/cv-best", "eng/memcpy");
    for (const Size& s : kSizes) {
        for (int bits : kDepths) {
            // Returns -1 for a benchmark that did not run, such as when it was filtered out or
            // built without OpenCV.
            auto get = [&](const std::string& name) {
                auto it = reporter.microseconds.find(name);
                return it == reporter.microseconds.end() ? -1.0 : it->second;
            };
            const double engine = get("Engine/" + Args(s, bits, 0));
            const double views = get("Engine/" + Args(s, bits, 1));
            const double cvDefault = get("OpenCV/" + Args(s, bits, 0));
            const double cvGrana = get("OpenCV/" + Args(s, bits, 1));
            const double copy = get("Memcpy/" + Args(s, bits, 0));
            // Compares the slower engine setting, with or without views, against the faster OpenCV
            // variant.
            const double worst = std::max(engine, views);
            // If both variants ran, takes the smaller; otherwise the larger picks the one that
            // ran, or -1 when neither did.
            const double cvBest = (cvDefault > 0 && cvGrana > 0) ? std::min(cvDefault, cvGrana)
                                                                 : std::max(cvDefault, cvGrana);
            const std::string frame = std::to_string(s.width) + "x" + std::to_string(s.height) +
                                      "x" + std::to_string(bits);
            std::printf(
                "%-14s %9.1f %9.1f %11.1f %11.1f %8.1f %13s %13.2f\n", frame.c_str(), engine, views,
                cvDefault, cvGrana, copy,
                cvBest > 0 ? ("1/" + std::to_string(cvBest / worst).substr(0, 5)).c_str() : "n/a",
                copy > 0 ? worst / copy : -1.0);
        }
    }
    return 0;
}
