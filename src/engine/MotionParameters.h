// The detector's working parameters: one set per program, each named after its key in the
// settings section "Motion Monitor". LoadMonitorSettings fills it at each detector start;
// the engine, the frame callback and the monitor read it. Before the first start every
// field holds zero or false.
#pragma once

#include <cstdint>

namespace tarnwick {

struct MotionParameters {
    std::int32_t MotionTimes_Attention = 0;
    std::int16_t Seconds_KeepAttention = 0;
    float VideoGamma = 0.0f;
    std::int16_t EdgeDetectLevel = 0;
    bool EdgeLevelRelative = false;
    std::int16_t EdgeDetectMinLevel = 0;
    std::int16_t LumaDetectLevel = 0;
    bool LumaLevelRelative = false;
    std::int16_t LumaDetectMinLevel = 0;
    std::int16_t EdgePointsAround = 0;
    std::int16_t EdgeDiffPointsAround = 0;
    std::int16_t LumaDiffPointsAround = 0;
    bool DetectEdgeArea = false;
    std::int16_t PerCents_EdgeAreaDetect = 0;
    bool DetectEdgeSize = false;
    std::int16_t PerCents_EdgeSizeDetect = 0;
    bool DetectLumaArea = false;
    std::int16_t PerCents_LumaAreaDetect = 0;
    bool DetectLumaSize = false;
    std::int16_t PerCents_LumaSizeDetect = 0;
    bool DetectLumaMinDelta = false;
    std::int16_t LumaMinDelta = 0;
    bool DoSound = false;
    std::int16_t SoundType = 0;
    std::int16_t Seconds_RepeatSound = 0;
    std::int16_t Seconds_KeepSound = 0;
    bool DoCapture = false;
    std::int16_t FPS_Capture = 0;
    bool CaptureRestorePreview = false;

    bool operator==(const MotionParameters&) const = default;
};

// What LoadMonitorSettings gives for an empty "Motion Monitor" section (its own defaults,
// which differ from the parameters dialog's for a few keys). For tools and benchmarks that run
// the engine without a settings store; a settings test keeps the two in step.
inline MotionParameters LoaderDefaultParameters() {
    MotionParameters p;
    p.MotionTimes_Attention = 2;
    p.Seconds_KeepAttention = 3;
    p.VideoGamma = 1.0f;
    p.EdgeDetectLevel = 10;
    p.EdgeLevelRelative = true;
    p.EdgeDetectMinLevel = 5;
    p.LumaDetectLevel = 10;
    p.LumaLevelRelative = true;
    p.LumaDetectMinLevel = 5;
    p.EdgePointsAround = 3;
    p.EdgeDiffPointsAround = 3;
    p.LumaDiffPointsAround = 3;
    p.DetectEdgeArea = true;
    p.PerCents_EdgeAreaDetect = 10;
    p.DetectEdgeSize = true;
    p.PerCents_EdgeSizeDetect = 10;
    p.DetectLumaArea = true;
    p.PerCents_LumaAreaDetect = 10;
    p.DetectLumaSize = true;
    p.PerCents_LumaSizeDetect = 10;
    p.DetectLumaMinDelta = true;
    p.LumaMinDelta = 20;
    p.DoSound = true;
    p.SoundType = 0;
    p.Seconds_RepeatSound = 0;
    p.Seconds_KeepSound = 60;
    p.DoCapture = true;
    p.FPS_Capture = 5;
    p.CaptureRestorePreview = true;
    return p;
}

}  // namespace tarnwick
