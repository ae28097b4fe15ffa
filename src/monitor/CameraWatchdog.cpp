/*
 * Judges the source's health from two timestamps: OnFrame sets them, and Check compares them with
 * the handed-in clock. Start must come first; until then, and after Stop, every call reports
 * nothing. Check moves through three states and returns an event only when the health changes.
 * ReconnectDue paces reconnections from the moment a loss or freeze was raised.
 * SamePictureAsBefore supplies OnFrame's samePicture flag from the engine's brightness planes.
 */
#include "monitor/CameraWatchdog.h"

#include <cstring>

#include "engine/MotionEngine.h"

namespace tarnwick {

const char* CameraHealthText(CameraHealth health) {
    switch (health) {
        case CameraHealth::Lost:
            return "camera lost";
        case CameraHealth::Frozen:
            return "camera frozen";
        case CameraHealth::Delivering:
            break;
    }
    return "";
}

CameraWatchdog::CameraWatchdog(std::function<std::int64_t()> steadyMs)
    : clock_(std::move(steadyMs)) {}

void CameraWatchdog::Start(int timeoutSeconds) {
    enabled_ = timeoutSeconds > 0;
    // For example, 5 seconds gives 5000 ms; the value is widened to 64 bits before the multiply.
    timeoutMs_ = enabled_ ? static_cast<std::int64_t>(timeoutSeconds) * 1000 : 0;
    health_ = CameraHealth::Delivering;
    // Setting every timestamp to now means nothing can be raised until a full timeout after Start.
    const std::int64_t now = Now();
    lastFrameMs_ = now;
    lastChangeMs_ = now;
    raisedMs_ = now;
    nextReconnectMs_ = now;
}

void CameraWatchdog::OnFrame(bool samePicture) {
    if (!enabled_) return;
    const std::int64_t now = Now();
    lastFrameMs_ = now;
    if (!samePicture) lastChangeMs_ = now;
}

CameraEvent CameraWatchdog::Check() {
    if (!enabled_) return CameraEvent::None;
    const std::int64_t now = Now();
    // Raising records the moment and makes a reconnection due at once.
    const auto raise = [&](CameraHealth health) {
        health_ = health;
        raisedMs_ = now;
        nextReconnectMs_ = now;
        return health == CameraHealth::Lost ? CameraEvent::Lost : CameraEvent::Frozen;
    };
    switch (health_) {
        case CameraHealth::Delivering:
            // Lost is tested first because a silent source also has an old lastChangeMs_; e.g.
            // with a timeout of 5000, a last frame at 1000 and now at 6000, the result is Lost,
            // not Frozen.
            if (now - lastFrameMs_ >= timeoutMs_) return raise(CameraHealth::Lost);
            if (now - lastChangeMs_ >= timeoutMs_) return raise(CameraHealth::Frozen);
            return CameraEvent::None;
        case CameraHealth::Lost:
            // Only a frame stamped strictly after the raise counts; one in the same clock tick
            // does not.
            if (lastFrameMs_ > raisedMs_) {
                // Frames are back; whether they still change is watched from the first one.
                health_ = CameraHealth::Delivering;
                // Without this reset, the stale change time from before the loss would raise
                // Frozen on the next Check.
                lastChangeMs_ = lastFrameMs_;
                return CameraEvent::Back;
            }
            return CameraEvent::None;
        case CameraHealth::Frozen:
            // Identical frames keep the source frozen; only a differing one ends the freeze.
            if (lastChangeMs_ > raisedMs_) {
                health_ = CameraHealth::Delivering;
                return CameraEvent::Back;
            }
            // A frozen source that then stops delivering is lost.
            if (now - lastFrameMs_ >= timeoutMs_) return raise(CameraHealth::Lost);
            return CameraEvent::None;
    }
    return CameraEvent::None;
}

bool CameraWatchdog::ReconnectDue() {
    if (!enabled_ || health_ == CameraHealth::Delivering) return false;
    const std::int64_t now = Now();
    if (now < nextReconnectMs_) return false;
    // For example, raised at 10000, the call at 10000 returns true and the next is due at 13000.
    nextReconnectMs_ = now + kCameraReconnectMs;
    return true;
}

std::int64_t CameraWatchdog::SilentMs() const {
    return enabled_ ? Now() - lastFrameMs_ : 0;
}

bool SamePictureAsBefore(const MotionEngine& engine) {
    const Plane& now = engine.FrameSlots[engine.CurrentSlot].Luma;
    const Plane& before = engine.FrameSlots[engine.PreviousSlot].Luma;
    // Both planes must be non-empty and of equal size, so an unallocated engine never reports the
    // same picture.
    return now.Size() == before.Size() && now.Size() > 0 &&
           std::memcmp(now.Data(), before.Data(), now.Size()) == 0;
}

}  // namespace tarnwick
