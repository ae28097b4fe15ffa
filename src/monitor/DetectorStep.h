// One frame through the detector, shared by the program's frame callback and by tarnwick-detect:
// copy the watch area into the brightness plane, process, decide, run the alarm schedule and
// swap the frame slots. Each caller adds its own work after the decision (ending a recording,
// repainting, writing a CSV row) and before the swap (redrawing the views). Plain C++: the
// clock and the alarm's sound are handed in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "engine/MotionEngine.h"

namespace tarnwick {

// The alarm's program-wide state.
struct AlarmState {
    // The alarm is sounding (repeating).
    bool SoundOn = false;
    // Time of the last alarm sound; the zero date-time means none since the activity began.
    DateTime SoundTime = 0;
};

class DetectorStep {
public:
    // parameters: the working parameters (the engine may write VideoGamma, see MotionEngine).
    // watchBox: the watch box in frame pixels, read at Start.
    // isViewShown: whether detector view N (0..4) is shown now.
    // clock: the local wall-clock date-time in whole seconds.
    // beep: sounds the default alarm sound once.
    DetectorStep(MotionParameters& parameters, std::function<WatchRect()> watchBox,
                 std::function<bool(int)> isViewShown, std::function<DateTime()> clock,
                 std::function<void()> beep);

    DetectorStep(const DetectorStep&) = delete;
    DetectorStep& operator=(const DetectorStep&) = delete;

    // The format that frames are read with. Set it before Start; it stays as it is for the
    // whole run (a frame shorter than it needs is not looked at).
    void SetFormat(const VideoFrameFormat& format) { format_ = format; }
    const VideoFrameFormat& Format() const noexcept { return format_; }
    // Bytes that one frame of the format holds.
    std::size_t FrameBytes() const noexcept;

    // The detector starts: the engine takes the watch box and allocates its planes (AppError
    // when it cannot), activity and the alarm are cleared.
    void Start();

    // Run once per frame by Step: after the decision, and just before the slots are swapped.
    void SetAfterDecision(std::function<void()> hook) { afterDecision_ = std::move(hook); }
    void SetBeforeSwap(std::function<void()> hook) { beforeSwap_ = std::move(hook); }

    // One frame: CopyFrameToLuma, ProcessFrame, UpdateAttention, the after-decision hook, the
    // alarm schedule, the before-swap hook, SwapFrameImages. A frame without data or shorter
    // than the format needs changes nothing; the result is then false. `topDownStride` (above
    // 0): the frame's rows lie top-down that many bytes apart (see CopyFrameToLuma).
    bool Step(const std::uint8_t* frame, std::size_t bytes, std::ptrdiff_t topDownStride = 0);

    // The alarm schedule of one frame (only when DoSound): the keep, start and repeat tests.
    void AlarmSchedule();
    // Sounds the alarm once: the default sound when SoundType is 0, nothing otherwise.
    void SoundAlarm();

    MotionEngine& Engine() noexcept { return engine_; }
    const MotionEngine& Engine() const noexcept { return engine_; }

    AlarmState Alarm;

private:
    MotionParameters& pars_;
    VideoFrameFormat format_;
    std::function<DateTime()> clock_;
    std::function<void()> beep_;
    std::function<void()> afterDecision_;
    std::function<void()> beforeSwap_;
    MotionEngine engine_;
};

}  // namespace tarnwick
