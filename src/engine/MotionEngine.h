// The detection engine (module mMotion without its drawing): brightness planes, contour and
// change maps, reaction measures and the activity decision. One object per program; the
// program creates it and hands it the inputs it reads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "core/Rounding.h"
#include "engine/MotionParameters.h"
#include "engine/Plane.h"
#include "engine/RunLabeller.h"

namespace tarnwick {

// Numbers of the detector views that the engine asks about.
enum DetectorView : int {
    ViewLuma = 0,        // brightness
    ViewLumaChange = 1,  // brightness changes
    ViewEdge = 2,        // contour
    ViewEdgeChange = 3,  // contour changes
    ViewChart = 4,       // chart of the reaction values
};

class MotionEngine {
public:
    // parameters: the working parameters; BuildGammaTable may replace a VideoGamma that is
    //   not greater than 0 by 0.5, everything else is only read.
    // videoFormat: the capture's video format, read by SetWatchArea and kept from there on
    //   (a format that changes later does not change how frames of the run are read).
    // watchBox: gives the watch box; read by SetWatchArea.
    // isViewShown: whether detector view N (0..4) is shown now.
    // clock: the local wall-clock date-time in whole seconds.
    // zeroSoundTime: sets the alarm's SoundTime to the zero date-time (activity begins).
    MotionEngine(MotionParameters& parameters, const VideoFrameFormat& videoFormat,
                 std::function<WatchRect()> watchBox, std::function<bool(int)> isViewShown,
                 std::function<DateTime()> clock, std::function<void()> zeroSoundTime);

    MotionEngine(const MotionEngine&) = delete;
    MotionEngine& operator=(const MotionEngine&) = delete;

    // Takes the watch box, allocates every plane and working table afresh (zeros), fills
    // GreyColours and builds the gamma table. Throws AppError (source "mMotion") when the
    // box does not lie inside the frame, the depth is not 8..32 bits or memory runs out; after
    // a failure no frame is read until a SetWatchArea succeeds.
    void SetWatchArea();
    void BuildGammaTable(float& gamma);

    // Per frame, in this order (the frame callback drives it). ProcessFrame works down the
    // rows once, computing every needed map, and measures the change maps as it goes; the
    // next DetectMotion (through UpdateAttention) uses those measures instead of reading
    // the maps again, so nothing may write the change maps between the two calls.
    // `frameBytes` is the size of the frame's pixel data: a frame shorter than the format kept
    // by SetWatchArea needs is not read (the slot keeps its values); the result is then false
    // and ShortFrames counts it. Before a successful SetWatchArea no frame is read.
    // `topDownStride` (when above 0) says that the rows lie top-down from `frameData`, that many
    // bytes apart, whatever the format's own row order and padding (a decoder's plane handed
    // on as it is); the frame must then hold every row of the box at that distance.
    bool CopyFrameToLuma(FrameImages& slot, const std::uint8_t* frameData, std::size_t frameBytes,
                         std::ptrdiff_t topDownStride = 0);
    void ProcessFrame();
    void UpdateAttention();
    void SwapFrameImages();

    // Steps, usable on their own.
    void FindLumaMinMax(FrameImages& slot);
    void ApplyGammaMinMax(FrameImages& slot);
    void BuildContour(FrameImages& slot, const std::int16_t& level);
    void FilterByNeighbours(Plane& destination, const Plane& source, std::int16_t minimum);
    void CompareContours(Plane& destination, const Plane& previous, const Plane& current);
    void CompareLuma(Plane& destination, const FrameImages& previous, const FrameImages& current,
                     const std::int16_t& level);
    bool DetectMotion();
    std::int32_t Count_NonZeros(const Plane& plane);
    ObjectBox Detect_LargestSolidNonZero(const Plane& plane);

    // Clears activity before the detector's first frame: AttentionOn false, ReactionCount 0,
    // AttentionTime the zero date-time.
    void ClearAttention();

    FrameImages& Current() noexcept { return FrameSlots[CurrentSlot]; }
    FrameImages& Previous() noexcept { return FrameSlots[PreviousSlot]; }

    // Engine state, read by the views and the monitor.
    std::array<FrameImages, 2> FrameSlots;
    std::int16_t CurrentSlot = 0;
    std::int16_t PreviousSlot = 0;
    FrameImages ChangeImages;
    std::int16_t WatchLeft = 0;
    std::int16_t WatchTop = 0;
    std::int16_t WatchWidth = 0;
    std::int16_t WatchHeight = 0;
    std::array<std::uint8_t, 256> GammaTable{};
    std::array<std::uint32_t, 256> GreyColours{};  // 0x00BBGGRR
    std::int16_t LumaDelta = -1;
    // Frames too short for the format since SetWatchArea (the caller reports the first).
    std::int32_t ShortFrames = 0;

    std::int16_t EdgeLevelNow = 0;
    std::int16_t LumaLevelNow = 0;

    std::int16_t EdgeAreaPercent = -1;
    std::int16_t EdgeSizePercent = -1;
    ObjectBox EdgeObjectBox;
    std::int16_t LumaAreaPercent = -1;
    std::int16_t LumaSizePercent = -1;
    ObjectBox LumaObjectBox;

    std::int32_t ReactionCount = 0;
    bool AttentionOn = false;
    DateTime AttentionTime = 0;

private:
    bool Shown(int view) const;
    std::int16_t LevelNow(std::int16_t level, bool relative, std::int16_t minLevel) const;

    MotionParameters& pars_;
    const VideoFrameFormat& formatSource_;
    // The format of the run, taken by SetWatchArea.
    VideoFrameFormat format_;
    // Bytes a frame of the run needs; kNoRun until SetWatchArea has succeeded.
    static constexpr std::size_t kNoRun = static_cast<std::size_t>(-1);
    std::size_t frameBytes_ = kNoRun;
    std::function<WatchRect()> watchBox_;
    std::function<bool(int)> isViewShown_;
    std::function<DateTime()> clock_;
    std::function<void()> zeroSoundTime_;

    // Measures of a change map taken while ProcessFrame produced it, row by row while the
    // rows were in cache. DetectMotion takes them instead of reading the map again when
    // they are fresh: set by ProcessFrame, used once, dropped by SwapFrameImages.
    struct MapMeasures {
        bool fresh = false;
        std::int64_t count = 0;
        ObjectBox box;
    };

    // Working rows of the contour-change map while the brightness-change map takes
    // ChangeImages.Raw, and the labelling tables; all live from SetWatchArea on.
    Plane changeRing_;
    RunLabeller edgeLabeller_;
    RunLabeller lumaLabeller_;
    MapMeasures edgeMeasures_;
    MapMeasures lumaMeasures_;
};

}  // namespace tarnwick
