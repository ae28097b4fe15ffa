/*
 * Wraps a MotionEngine with the frame format, wall clock and beep, and runs one frame through it
 * in a fixed order. The engine is handed callbacks that read clock_ when called and that clear
 * Alarm.SoundTime. SetFormat and Start must precede Step. The two hooks let each caller act on the
 * decision and on both frame slots before they are swapped.
 */
#include "monitor/DetectorStep.h"

#include <cstdlib>

namespace tarnwick {

DetectorStep::DetectorStep(MotionParameters& parameters, std::function<WatchRect()> watchBox,
                           std::function<bool(int)> isViewShown, std::function<DateTime()> clock,
                           std::function<void()> beep)
    : pars_(parameters),
      clock_(std::move(clock)),
      beep_(std::move(beep)),
      engine_(
          parameters, format_, std::move(watchBox), std::move(isViewShown),
          [this] { return clock_ ? clock_() : DateTime{0}; }, [this] { Alarm.SoundTime = 0; }) {}

std::size_t DetectorStep::FrameBytes() const noexcept {
    // Rows are padded to 4 bytes: e.g. width 641 at 24 bits gives (15384+31)/32*4 = 1924 bytes.
    const std::int64_t stride =
        (static_cast<std::int64_t>(format_.biWidth) * format_.biBitCount + 31) / 32 * 4;
    // A negative height marks a top-down bitmap; its absolute value is the row count.
    const std::int64_t rows = std::llabs(static_cast<long long>(format_.biHeight));
    // With no width or no bits per pixel the size is 0.
    return stride > 0 ? static_cast<std::size_t>(stride * rows) : 0;
}

void DetectorStep::Start() {
    engine_.SetWatchArea();
    engine_.ClearAttention();
    Alarm = AlarmState{};
}

bool DetectorStep::Step(const std::uint8_t* frame, std::size_t bytes,
                        std::ptrdiff_t topDownStride) {
    // On failure, no hook runs and the slots stay unswapped.
    if (!engine_.CopyFrameToLuma(engine_.Current(), frame, bytes, topDownStride)) return false;
    engine_.ProcessFrame();
    engine_.UpdateAttention();
    if (afterDecision_) afterDecision_();
    AlarmSchedule();
    // This runs before the swap so the current and previous slots are still in place, as
    // SamePictureAsBefore needs.
    if (beforeSwap_) beforeSwap_();
    engine_.SwapFrameImages();
    return true;
}

void DetectorStep::AlarmSchedule() {
    if (!pars_.DoSound) return;
    const DateTime now = clock_ ? clock_() : 0;
    // The zero date-time plus any number of seconds lies in the past, so the first sound of an
    // activity comes on the frame at which it begins.
    if (now > engine_.AttentionTime + pars_.Seconds_KeepSound) {
        Alarm.SoundOn = false;
        Alarm.SoundTime = 0;
    }
    if (engine_.AttentionOn && Alarm.SoundTime == 0) Alarm.SoundOn = true;
    // Repeat test: e.g. with Seconds_RepeatSound 10 and a last sound at T, the next comes at T+10
    // or later.
    if (Alarm.SoundOn && now >= Alarm.SoundTime + pars_.Seconds_RepeatSound) {
        Alarm.SoundTime = now;
        SoundAlarm();
    }
}

void DetectorStep::SoundAlarm() {
    if (pars_.SoundType == 0 && beep_) beep_();
}

}  // namespace tarnwick
