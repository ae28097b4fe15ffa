// Whether the source still delivers while the detector runs, the same for the program and
// tarnwick-detect: no new frame for the timeout ("camera lost"), or every frame identical to the
// bit to the one before it for the timeout ("camera frozen"). While either lasts the caller
// reconnects its driver every few seconds; the first frame that comes (lost) or that differs
// (frozen) ends it. Plain C++: the steady clock is handed in, nothing waits or sleeps here.
#pragma once

#include <cstdint>
#include <functional>

namespace tarnwick {

class MotionEngine;

enum class CameraHealth { Delivering, Lost, Frozen };

// What a Check found changed.
enum class CameraEvent { None, Lost, Frozen, Back };

// The words of the activity log and of tarnwick-detect's lines (never translated: scripts and
// the journal read them); the program's caption says the same in the user's language.
const char* CameraHealthText(CameraHealth health);  // "camera lost", "camera frozen", ""
inline constexpr const char* kCameraBackText = "camera back";

// The time between two reconnections of the driver while the camera is lost or frozen.
inline constexpr std::int64_t kCameraReconnectMs = 3000;

class CameraWatchdog {
public:
    // `steadyMs`: milliseconds of a steady clock.
    explicit CameraWatchdog(std::function<std::int64_t()> steadyMs);

    // The detector starts: watching begins now as if a frame had just come. A timeout of 0 (or
    // less) switches the watchdog off: nothing is ever raised.
    void Start(int timeoutSeconds);
    void Stop() { enabled_ = false; }
    bool Enabled() const { return enabled_; }

    // A frame went through the detector; `samePicture` when it is identical to the one before.
    void OnFrame(bool samePicture);
    // Looks at the clock: the change of health since the last call, if any.
    CameraEvent Check();
    // True when the driver is to be reconnected now (at once when the camera is lost or
    // frozen, then every kCameraReconnectMs while it stays so); the caller then reconnects.
    bool ReconnectDue();

    CameraHealth Health() const { return health_; }
    // Milliseconds since the last frame (0 while off).
    std::int64_t SilentMs() const;

private:
    std::int64_t Now() const { return clock_ ? clock_() : 0; }

    std::function<std::int64_t()> clock_;
    bool enabled_ = false;
    std::int64_t timeoutMs_ = 0;
    CameraHealth health_ = CameraHealth::Delivering;
    std::int64_t lastFrameMs_ = 0;   // when the last frame came
    std::int64_t lastChangeMs_ = 0;  // when the last frame that differed from its forerunner came
    std::int64_t raisedMs_ = 0;      // when the present loss or freeze was raised
    std::int64_t nextReconnectMs_ = 0;
};

// Whether the engine's brightness plane of the frame just copied in is identical to the bit to
// the one of the frame before (call it after the decision, before the slots are swapped). Reads
// the two planes the engine holds anyway; stops at the first byte that differs.
bool SamePictureAsBefore(const MotionEngine& engine);

}  // namespace tarnwick
