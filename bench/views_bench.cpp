// The drawing of all five detector views per frame, next to the engine step of the same frame:
// frames of the built-in test camera (textured background, sensor noise, an object crossing)
// at 640x480 and 1920x1080, the views shown on the offscreen platform. "views" is
// RefreshDetectorViews (planes into pictures, texts, outlines, chart); "shown" adds the
// repaint, one blit per view into the window system's backing store. The ratio counters
// compare both with the engine step. Times are this thread's processor time.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

#include "BenchTools.h"
#include "engine/MotionEngine.h"
#include "platform/MemorySettingsStore.h"
#include "platform/MessageBoxes.h"
#include "platform/capture/TestCamera.h"
#include "views/DetectorViews.h"

namespace {

using namespace tarnwick;
using namespace tarnwick::bench;

constexpr int kFrames = 16;

class SilentBoxes : public MessageBoxes {
public:
    MsgAnswer show(const QString&, const QString&, MsgIcon, MsgButtons) override {
        return MsgAnswer::Ok;
    }
};

// Bottom-up 24-bit frames while the test camera's object crosses the picture.
std::vector<std::vector<std::uint8_t>> CameraFrames(int width, int height) {
    TestCameraScene scene;
    scene.firstCrossingSeconds = 0;
    scene.objectSize = height / 4;
    scene.objectSpeed = width;  // a quarter of the width per ... frame sequence
    const std::ptrdiff_t stride = (static_cast<std::ptrdiff_t>(width) * 24 + 31) / 32 * 4;
    std::vector<std::vector<std::uint8_t>> frames;
    for (int n = 0; n < kFrames; ++n) {
        std::vector<std::uint8_t> frame(static_cast<std::size_t>(stride) * height);
        renderTestCameraFrame(scene, FrameSize{width, height}, static_cast<std::uint64_t>(n + 5),
                              frame.data() + stride * (height - 1), -stride);
        frames.push_back(std::move(frame));
    }
    return frames;
}

struct World {
    MemorySettingsStore store;
    SilentBoxes boxes;
    QWidget owner;
    QSize box;
    std::unique_ptr<DetectorViews> views;
    MotionParameters pars = LoaderDefaultParameters();
    VideoFrameFormat format;
    std::unique_ptr<MotionEngine> engine;

    World(int width, int height) : box(width, height) {
        format = VideoFrameFormat{width, height, 24};
        // A chart as wide as the plane.
        store.SaveSetting(kAppTitle, QStringLiteral("FrameForm4"), QStringLiteral("width"),
                          QString::number(width * 15));
        views = std::make_unique<DetectorViews>(owner, store, boxes, [this] { return box; });
        engine = std::make_unique<MotionEngine>(
            pars, format,
            [this] {
                return WatchRect{0, 0, static_cast<std::int16_t>(format.biWidth),
                                 static_cast<std::int16_t>(format.biHeight)};
            },
            views->ShownQuery(), [] { return DateTime{1'800'000'000}; }, [] {});
        engine->SetWatchArea();
        engine->ClearAttention();
        views->Attach(engine.get(), &pars);
        views->ShowDetectorViews();
        QCoreApplication::processEvents();
    }

    void EngineStep(const std::uint8_t* frame) {
        const std::size_t stride = (static_cast<std::size_t>(format.biWidth) * 24 + 31) / 32 * 4;
        engine->CopyFrameToLuma(engine->Current(), frame,
                                stride * static_cast<std::size_t>(std::abs(format.biHeight)));
        engine->ProcessFrame();
        engine->UpdateAttention();
    }
};

void BM_Views(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const bool paint = state.range(2) != 0;
    const auto frames = CameraFrames(width, height);
    World w(width, height);
    double engineSeconds = 0;
    double viewSeconds = 0;
    int n = 0;
    for (auto _ : state) {
        const double t0 = ThreadCpuSeconds();
        w.EngineStep(frames[static_cast<std::size_t>(n)].data());
        const double t1 = ThreadCpuSeconds();
        w.views->RefreshDetectorViews();
        if (paint) QCoreApplication::processEvents();
        const double t2 = ThreadCpuSeconds();
        w.engine->SwapFrameImages();
        const double views = t2 - t1;
        engineSeconds += t1 - t0;
        viewSeconds += views;
        state.SetIterationTime(views);
        n = (n + 1) % kFrames;
    }
    const double iterations = static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
    state.counters["engine_ms"] = engineSeconds / iterations * 1e3;
    state.counters["views_ms"] = viewSeconds / iterations * 1e3;
    state.counters["views/engine"] = engineSeconds > 0 ? viewSeconds / engineSeconds : 0;
    state.counters["luma%"] = w.engine->LumaAreaPercent;
}

BENCHMARK(BM_Views)
    ->ArgNames({"w", "h", "shown"})
    ->Args({640, 480, 0})
    ->Args({640, 480, 1})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
