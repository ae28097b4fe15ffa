// The built-in test camera: a deterministic scene rendered at its own frame rate. A textured
// background with the sensor noise of a good camera in daylight, and one object that crosses
// the picture from left to right on a schedule (by default once every 10 s, quiet in between).
// Frame n depends only on the scene settings and n: the same seed gives the same frames.
#pragma once

#include <QCoreApplication>
#include <QRect>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/capture/DriverBase.h"

namespace tarnwick {

class SettingsStore;

// The sensor noise of the modelled camera, as measured on the static background of real
// daylight footage (a compressed clip): about 1 grey level per point from frame to frame where
// the codec coded the picture anew, as a good camera's 40 dB at mid-grey gives. Between
// independently coded pictures (up to 2 grey levels there, the codec's own error counted
// twice) neighbouring points' noise is correlated by 0.5 beside and 0.34 below. The noise is a
// white field filtered by [1, k] along rows and columns, which gives neighbours the
// correlation k / (1 + k * k).
inline constexpr double kTestCameraNoise = 1.0;
inline constexpr double kTestCameraNoiseRowFilter = 1.0;     // correlation 0.5
inline constexpr double kTestCameraNoiseColumnFilter = 0.4;  // correlation 0.34

struct TestCameraScene {
    std::uint32_t seed = 1;
    double framesPerSecond = 25.0;
    double crossingPeriodSeconds = 10.0;  // one crossing starts every period (0: no objects)
    double firstCrossingSeconds = 5.0;    // when the first crossing starts
    int objectSize = 80;                  // pixels, a square
    double objectSpeed = 200.0;           // pixels per second
    double noise = kTestCameraNoise;      // sensor noise: its standard deviation, grey levels
    bool lensCovered = false;             // a uniform dark picture instead of the scene
    // A failing camera, on the steady clock (so that the schedule goes on across reconnections
    // and programs): once every `outageEverySeconds` (0: never) it fails for `outageSeconds`,
    // delivering no frame, or with `outageFrozen` the same picture again and again.
    double outageEverySeconds = 0;
    double outageSeconds = 0;
    bool outageFrozen = false;

    bool operator==(const TestCameraScene&) const = default;

    // Loads and saves the scene in section "test camera" of the settings store.
    static TestCameraScene load(const SettingsStore& settings);
    void save(SettingsStore& settings) const;
};

// Whether the scene's camera is failing at `steadySeconds` of the steady clock.
bool testCameraOutage(const TestCameraScene& scene, double steadySeconds);

// The object's rectangle in frame `number` of a picture of the given size (empty when none).
QRect testCameraObjectRect(const TestCameraScene& scene, FrameSize size, std::uint64_t number);

// Renders frame `number` as 24-bit B, G, R into `rows` (row 0 is the top of the picture; a
// negative `stride` walks upwards, which gives a bottom-up DIB when `rows` is its last row).
void renderTestCameraFrame(const TestCameraScene& scene, FrameSize size, std::uint64_t number,
                           std::uint8_t* rows, std::ptrdiff_t stride);

// The scene's clock: when its frame 0 was due, on the steady clock. It starts with the first
// stream and belongs to the camera, not to one connection: a reconnection (the same driver
// started again, or a new driver given the same clock) shows the scene where it is by then,
// as a real camera would, instead of starting it over. Shared between threads.
class TestCameraClock {
public:
    using Clock = std::chrono::steady_clock;
    // The scene's start; `now` when it has not started yet.
    Clock::time_point startOr(Clock::time_point now);

private:
    std::atomic<Clock::rep> start_{0};
    static constexpr Clock::rep kNotStarted = 0;
};

class TestCameraDriver : public DriverBase {
public:
    // `settings` (may be null) keeps the scene changed in the source dialog. `clock` (null:
    // a clock of this driver's own) is the scene's clock, shared by every driver of the camera.
    explicit TestCameraDriver(SettingsStore* settings, TestCameraScene scene = {},
                              std::shared_ptr<TestCameraClock> clock = nullptr);
    ~TestCameraDriver() override;

    static QString driverName() {
        return QCoreApplication::translate("tarnwick::TestCameraDriver", "Built-in test camera");
    }
    static QString driverVersion() { return QStringLiteral("1.0"); }

    TestCameraScene scene() const;
    // Takes effect from the next frame.
    void setScene(const TestCameraScene& scene);

    QString name() const override { return driverName(); }
    QString version() const override { return driverVersion(); }
    void open() override;
    void close() override;
    bool isOpen() const override;
    std::vector<FrameSize> frameSizes() const override;
    double frameRate() const override;
    bool hasSourceDialog() const override { return true; }
    bool sourceDialog(QWidget* parent) override;

protected:
    QString startStream() override;
    Produced produce(std::uint8_t* dib, Produce& out) override;
    FrameSize largestSize() const override { return {4096, 4096}; }

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace tarnwick
