#include "engine/MotionEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "core/AppError.h"
#include "core/Translate.h"
#include "engine/EngineKernels.h"

namespace tarnwick {

namespace {

constexpr const char* kSource = "mMotion";

std::int16_t ToInt16(double value) {
    if (!(value >= -32768.0)) {
        return value > 0 ? 32767 : -32768;
    }
    return static_cast<std::int16_t>(std::min(value, 32767.0));
}

std::int16_t Spread(std::uint8_t min, std::uint8_t max) {
    return static_cast<std::int16_t>(static_cast<std::uint8_t>(max - min));
}

}  // namespace

MotionEngine::MotionEngine(MotionParameters& parameters, const VideoFrameFormat& videoFormat,
                           std::function<WatchRect()> watchBox,
                           std::function<bool(int)> isViewShown, std::function<DateTime()> clock,
                           std::function<void()> zeroSoundTime)
    : pars_(parameters),
      formatSource_(videoFormat),
      format_(videoFormat),
      watchBox_(std::move(watchBox)),
      isViewShown_(std::move(isViewShown)),
      clock_(std::move(clock)),
      zeroSoundTime_(std::move(zeroSoundTime)) {}

void MotionEngine::SetWatchArea() {
    // Until this run is set up whole, no frame is read (a failed set-up leaves planes that do
    // not match the box).
    frameBytes_ = kNoRun;
    const VideoFrameFormat format = formatSource_;
    const WatchRect box = watchBox_ ? watchBox_() : WatchRect{};
    const std::int64_t frameWidth = format.biWidth;
    const std::int64_t frameHeight =
        format.biHeight < 0 ? -static_cast<std::int64_t>(format.biHeight) : format.biHeight;
    // The engine reads the frame rows of the box directly: a box that does not lie inside
    // the frame, or a depth it cannot read, would read outside the frame's pixels.
    // The descriptions stay as written: the window that shows one translates it.
    if (box.BoxLeft < 0 || box.BoxTop < 0 || box.BoxWidth < 0 || box.BoxHeight < 0 ||
        box.BoxLeft + static_cast<std::int64_t>(box.BoxWidth) > frameWidth ||
        box.BoxTop + static_cast<std::int64_t>(box.BoxHeight) > frameHeight) {
        throw AppError(5, kSource,
                       TW_TRANSLATE_NOOP("tarnwick::MotionEngine",
                                         "Область наблюдения выходит за пределы кадра"));
    }
    if (format.biBitCount < 8 || format.biBitCount > 32) {
        throw AppError(5, kSource,
                       TW_TRANSLATE_NOOP("tarnwick::MotionEngine",
                                         "Формат видео не поддерживается датчиком движения"));
    }

    format_ = format;
    ShortFrames = 0;
    WatchLeft = box.BoxLeft;
    WatchTop = box.BoxTop;
    WatchHeight = box.BoxHeight;
    WatchWidth = box.BoxWidth;
    try {
        for (FrameImages& slot : FrameSlots) {
            slot.Luma.Allocate(WatchWidth, WatchHeight);
            slot.Raw.Allocate(WatchWidth, WatchHeight);
            slot.BoldEdge.Allocate(WatchWidth, WatchHeight);
        }
        CurrentSlot = 0;
        PreviousSlot = 0;
        ChangeImages.Luma.Allocate(WatchWidth, WatchHeight);
        ChangeImages.Raw.Allocate(WatchWidth, WatchHeight);
        ChangeImages.BoldEdge.Allocate(WatchWidth, WatchHeight);
        changeRing_.Allocate(WatchWidth, 8);
        edgeLabeller_.Reserve(WatchWidth, WatchHeight);
        lumaLabeller_.Reserve(WatchWidth, WatchHeight);
        edgeMeasures_ = MapMeasures{};
        lumaMeasures_ = MapMeasures{};
    } catch (const std::bad_alloc&) {
        throw AppError(7, kSource,
                       TW_TRANSLATE_NOOP("tarnwick::MotionEngine", "Недостаточно памяти"));
    }
    const std::int64_t stride =
        (static_cast<std::int64_t>(format.biWidth) * format.biBitCount + 31) / 32 * 4;
    frameBytes_ = static_cast<std::size_t>(stride * frameHeight);
    for (std::uint32_t i = 0; i < 256; ++i) {
        GreyColours[i] = i | (i << 8) | (i << 16);
    }
    BuildGammaTable(pars_.VideoGamma);
}

void MotionEngine::BuildGammaTable(float& gamma) {
    if (!(gamma > 0.0f)) {
        gamma = 0.5f;
    }
    const float e = 1.0f / gamma;
    // The power is taken in double precision and rounded once to single precision: a
    // single-precision power routine can be a unit off in the last place, which moves some
    // table entries to the other side of a half.
    const float n = static_cast<float>(std::pow(255.0, static_cast<double>(e)));
    GammaTable[0] = 0;
    for (int i = 1; i < 256; ++i) {
        const double v = std::pow(static_cast<double>(i), static_cast<double>(e)) * 255.0 /
                         static_cast<double>(n);
        const double r = RoundHalfEven(v);
        GammaTable[static_cast<std::size_t>(i)] =
            r >= 0.0 && r <= 255.0 ? static_cast<std::uint8_t>(r) : (r > 255.0 ? 255 : 0);
    }
}

bool MotionEngine::CopyFrameToLuma(FrameImages& slot, const std::uint8_t* frameData,
                                   std::size_t frameBytes, std::ptrdiff_t topDownStride) {
    if (frameData == nullptr) {
        return false;
    }
    const int bpp = format_.biBitCount / 8;
    const int width = slot.Luma.Width();
    const int height = slot.Luma.Height();
    const std::int64_t left = static_cast<std::int64_t>(bpp) * WatchLeft;
    const std::int64_t rowBytes = static_cast<std::int64_t>(width) * bpp;
    // Where the box's first row lies and the step to its next one down.
    std::int64_t first = 0;
    std::int64_t step = 0;
    if (topDownStride > 0) {
        // Rows of their own spacing: the box's last row must end inside the frame.
        const std::int64_t need =
            height > 0 ? topDownStride * (WatchTop + height - 1) + left + rowBytes : 0;
        if (frameBytes_ == kNoRun ||
            topDownStride < static_cast<std::int64_t>(format_.biWidth) * bpp ||
            static_cast<std::int64_t>(frameBytes) < need) {
            ++ShortFrames;
            return false;
        }
        first = topDownStride * WatchTop;
        step = topDownStride;
    } else {
        // The rows of the box are read straight from the frame: never from one that is too
        // short for the format (the source changed its size under a running detector).
        if (frameBytes < frameBytes_) {
            ++ShortFrames;
            return false;
        }
        const std::int64_t stride =
            (static_cast<std::int64_t>(format_.biWidth) * format_.biBitCount + 31) / 32 * 4;
        const std::int64_t frameHeight = format_.biHeight;
        first = stride * (frameHeight > 0 ? frameHeight - WatchTop - 1 : WatchTop);
        step = frameHeight > 0 ? -stride : stride;
    }
    if (bpp < 1 || bpp > 4) {
        return true;
    }
    constexpr int kAhead = 2;  // rows fetched ahead: frames come from main memory
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* source = frameData + first + step * y + left;
        if (y + kAhead < height) {
            const std::uint8_t* ahead = source + kAhead * step;
            for (std::int64_t k = 0; k < rowBytes; k += 64) {
                __builtin_prefetch(ahead + k);
            }
        }
        std::uint8_t* luma = slot.Luma.Row(y);
        if (bpp == 1) {
            std::memcpy(luma, source, static_cast<std::size_t>(width));
        } else {
            kernels::FirstBytesRow(source, luma, width, bpp);
        }
    }
    return true;
}

bool MotionEngine::Shown(int view) const {
    return isViewShown_ && isViewShown_(view);
}

void MotionEngine::FindLumaMinMax(FrameImages& slot) {
    std::uint8_t min = 255;
    std::uint8_t max = 0;
    kernels::MinMaxRow(slot.Luma.Data(), slot.Luma.Size(), min, max);
    slot.LumaMin = min;
    slot.LumaMax = max;
}

void MotionEngine::ApplyGammaMinMax(FrameImages& slot) {
    std::uint8_t min = 255;
    std::uint8_t max = 0;
    kernels::GammaMinMaxRow(slot.Luma.Data(), slot.Luma.Size(), GammaTable.data(), min, max);
    slot.LumaMin = min;
    slot.LumaMax = max;
}

std::int16_t MotionEngine::LevelNow(std::int16_t level, bool relative,
                                    std::int16_t minLevel) const {
    if (!relative) {
        return level;
    }
    const double scaled = static_cast<double>(FrameSlots[CurrentSlot].LumaMax) * level / 255.0;
    std::int16_t now = ToInt16(RoundHalfEven(scaled));
    if (now < minLevel) {
        now = minLevel;
    }
    return now;
}

void MotionEngine::BuildContour(FrameImages& slot, const std::int16_t& level) {
    const int width = slot.Luma.Width();
    const int height = slot.Luma.Height();
    for (int y = 0; y + 1 < height; ++y) {
        kernels::ContourRow(slot.Luma.Row(y), slot.Luma.Row(y + 1), slot.Raw.Row(y), width, level);
    }
    if (height > 0 && width > 0) {
        std::memset(slot.Raw.Row(height - 1), 0, static_cast<std::size_t>(width));
    }
}

void MotionEngine::FilterByNeighbours(Plane& destination, const Plane& source,
                                      std::int16_t minimum) {
    const int width = source.Width();
    const int height = source.Height();
    for (int y = 1; y + 1 < height; ++y) {
        kernels::FilterRow(source.Row(y - 1), source.Row(y), source.Row(y + 1), destination.Row(y),
                           width, minimum);
    }
}

void MotionEngine::CompareContours(Plane& destination, const Plane& previous,
                                   const Plane& current) {
    kernels::CompareContoursRow(previous.Data(), current.Data(), destination.Data(),
                                destination.Size());
}

void MotionEngine::CompareLuma(Plane& destination, const FrameImages& previous,
                               const FrameImages& current, const std::int16_t& level) {
    kernels::CompareLumaRow(previous.Luma.Data(), current.Luma.Data(), destination.Data(),
                            destination.Size(), level);
}

void MotionEngine::ProcessFrame() {
    FrameImages& current = FrameSlots[CurrentSlot];
    FrameImages& previous = FrameSlots[PreviousSlot];
    const MotionParameters& p = pars_;

    // Brightness: gamma mapping and range.
    if (p.VideoGamma != 1.0f) {
        ApplyGammaMinMax(current);
        LumaDelta = Spread(current.LumaMin, current.LumaMax);
    } else if (Shown(ViewLuma) || p.EdgeLevelRelative || p.LumaLevelRelative ||
               p.DetectLumaMinDelta) {
        FindLumaMinMax(current);
        LumaDelta = Spread(current.LumaMin, current.LumaMax);
    } else {
        LumaDelta = -1;
    }

    EdgeLevelNow = LevelNow(p.EdgeDetectLevel, p.EdgeLevelRelative, p.EdgeDetectMinLevel);
    LumaLevelNow = LevelNow(p.LumaDetectLevel, p.LumaLevelRelative, p.LumaDetectMinLevel);

    const bool contour =
        Shown(ViewEdge) || Shown(ViewEdgeChange) || p.DetectEdgeArea || p.DetectEdgeSize;
    const bool edgeChange = Shown(ViewEdgeChange) || p.DetectEdgeArea || p.DetectEdgeSize;
    const bool lumaChange = Shown(ViewLumaChange) || p.DetectLumaArea || p.DetectLumaSize;

    // One pass down the rows, each map trailing the rows it reads: the contour at row i,
    // its filter at i - 2; the contour change at i - 3, its filter at i - 5; the brightness
    // change at i, its filter at i - 2. While the brightness change takes ChangeImages.Raw,
    // the contour change goes through eight working rows.
    const int width = current.Luma.Width();
    const int height = current.Luma.Height();
    const std::size_t n = static_cast<std::size_t>(width);
    const int edgeLevel = EdgeLevelNow;
    const int lumaLevel = LumaLevelNow;
    const int edgeMin = p.EdgePointsAround;
    const int edgeDiffMin = p.EdgeDiffPointsAround;
    const int lumaDiffMin = p.LumaDiffPointsAround;
    const auto edgeChangeRow = [&](int y) -> std::uint8_t* {
        return lumaChange ? changeRing_.Row(y & 7) : ChangeImages.Raw.Row(y);
    };
    // The filtered change maps are labelled as their rows become final; border rows hold
    // what they hold and are labelled in turn.
    // A filtered row that the filter found empty is skipped unless its border points,
    // which the filter leaves alone, are set.
    int edgeLabelled = 0;
    int lumaLabelled = 0;
    std::array<bool, 8> edgeRowSet{};
    std::array<bool, 8> lumaRowSet{};
    const auto label = [&](RunLabeller& labeller, const Plane& map,
                           const std::array<bool, 8>& rowSet, int& labelled, int last) {
        for (; labelled <= last; ++labelled) {
            const std::uint8_t* row = map.Row(labelled);
            const bool filtered = labelled >= 1 && labelled + 1 < height;
            const bool maybeSet =
                width > 0 && (!filtered || rowSet[static_cast<std::size_t>(labelled & 7)] ||
                              row[0] != 0 || row[width - 1] != 0);
            labeller.AddRow(row, maybeSet);
        }
    };
    const auto labelEdgeRows = [&](int last) {
        label(edgeLabeller_, ChangeImages.BoldEdge, edgeRowSet, edgeLabelled, last);
    };
    const auto labelLumaRows = [&](int last) {
        label(lumaLabeller_, ChangeImages.Luma, lumaRowSet, lumaLabelled, last);
    };
    edgeMeasures_.fresh = false;
    lumaMeasures_.fresh = false;
    if (edgeChange) {
        edgeLabeller_.Begin(width);
    }
    if (lumaChange) {
        lumaLabeller_.Begin(width);
    }

    // Contours, raw contours and raw brightness changes hold only 0 and 255 (the engine is
    // their only writer), so they go through the mask kernels; the contour change, with its
    // 128, through the general filter.
    // Each stage works two rows behind the stage that writes its input, so that it never
    // reads a row whose stores are still in flight.
    for (int i = 0; i <= height + 3; ++i) {
        if (contour) {
            if (i + 1 < height) {
                kernels::ContourRow(current.Luma.Row(i), current.Luma.Row(i + 1),
                                    current.Raw.Row(i), width, edgeLevel);
            } else if (i + 1 == height && n != 0) {
                std::memset(current.Raw.Row(i), 0, n);
            }
            const int b = i - 2;
            if (b >= 1 && b + 1 < height) {
                kernels::FilterMaskRow(current.Raw.Row(b - 1), current.Raw.Row(b),
                                       current.Raw.Row(b + 1), current.BoldEdge.Row(b), width,
                                       edgeMin);
            }
        }
        if (edgeChange) {
            const int c = i - 3;
            if (c >= 0 && c < height) {
                kernels::CompareMaskContoursRow(previous.BoldEdge.Row(c), current.BoldEdge.Row(c),
                                                edgeChangeRow(c), n);
            }
            const int f = i - 5;
            if (f >= 1 && f + 1 < height) {
                edgeRowSet[static_cast<std::size_t>(f & 7)] =
                    kernels::FilterRow(edgeChangeRow(f - 1), edgeChangeRow(f), edgeChangeRow(f + 1),
                                       ChangeImages.BoldEdge.Row(f), width, edgeDiffMin);
            }
            labelEdgeRows(std::min(i - 6, height - 2));
        }
        if (lumaChange) {
            if (i < height) {
                kernels::CompareLumaRow(previous.Luma.Row(i), current.Luma.Row(i),
                                        ChangeImages.Raw.Row(i), n, lumaLevel);
            }
            const int g = i - 2;
            if (g >= 1 && g + 1 < height) {
                lumaRowSet[static_cast<std::size_t>(g & 7)] = kernels::FilterMaskRow(
                    ChangeImages.Raw.Row(g - 1), ChangeImages.Raw.Row(g),
                    ChangeImages.Raw.Row(g + 1), ChangeImages.Luma.Row(g), width, lumaDiffMin);
            }
            labelLumaRows(std::min(i - 3, height - 2));
        }
    }
    if (edgeChange) {
        labelEdgeRows(height - 1);
        edgeMeasures_.box = edgeLabeller_.Finish();
        edgeMeasures_.count = edgeLabeller_.LastCount();
        edgeMeasures_.fresh = true;
    }
    if (lumaChange) {
        labelLumaRows(height - 1);
        lumaMeasures_.box = lumaLabeller_.Finish();
        lumaMeasures_.count = lumaLabeller_.LastCount();
        lumaMeasures_.fresh = true;
    }
}

std::int32_t MotionEngine::Count_NonZeros(const Plane& plane) {
    return static_cast<std::int32_t>(kernels::CountNonZeros(plane.Data(), plane.Size()));
}

ObjectBox MotionEngine::Detect_LargestSolidNonZero(const Plane& plane) {
    return edgeLabeller_.Detect_LargestSolidNonZero(plane.Data(), plane.Width(), plane.Height());
}

bool MotionEngine::DetectMotion() {
    const MotionParameters& p = pars_;
    EdgeAreaPercent = -1;
    EdgeSizePercent = -1;
    LumaAreaPercent = -1;
    LumaSizePercent = -1;
    EdgeObjectBox = ObjectBox{};
    LumaObjectBox = ObjectBox{};
    bool reaction = false;

    const std::int64_t area = static_cast<std::int64_t>(WatchWidth) * WatchHeight;
    const std::int32_t frameWidth = format_.biWidth;
    const auto areaPercent = [&](std::int64_t count) -> std::int16_t {
        if (WatchHeight == 0 || WatchWidth == 0) {
            return -1;
        }
        return ToInt16(
            RoundHalfEven(static_cast<double>(count) * 100.0 / static_cast<double>(area)));
    };
    const auto sizePercent = [&](const ObjectBox& box) -> std::int16_t {
        const int size = std::max(box.MaxX - box.MinX + 1, box.MaxY - box.MinY + 1);
        if (frameWidth == 0) {
            return -1;
        }
        return ToInt16(RoundHalfEven(static_cast<double>(size) * 100.0 / frameWidth));
    };
    // Area and size of one map. Both are functions of the map alone, so when both are
    // wanted the labelling pass also gives the count.
    const auto measure = [&](const Plane& map, const MapMeasures& taken, bool wantArea,
                             bool wantSize, std::int16_t& areaOut, std::int16_t& sizeOut,
                             ObjectBox& boxOut) {
        std::int64_t count = 0;
        if (taken.fresh) {
            count = taken.count;
            if (wantSize) {
                boxOut = taken.box;
                sizeOut = sizePercent(boxOut);
            }
        } else if (wantSize) {
            boxOut = Detect_LargestSolidNonZero(map);
            sizeOut = sizePercent(boxOut);
            count = edgeLabeller_.LastCount();
        } else if (wantArea) {
            count = Count_NonZeros(map);
        }
        if (wantArea) {
            areaOut = areaPercent(count);
        }
    };

    const bool edgeArea = Shown(ViewEdgeChange) || p.DetectEdgeArea;
    const bool edgeSize = Shown(ViewEdgeChange) || p.DetectEdgeSize;
    measure(ChangeImages.BoldEdge, edgeMeasures_, edgeArea, edgeSize, EdgeAreaPercent,
            EdgeSizePercent, EdgeObjectBox);
    if (p.DetectEdgeArea && EdgeAreaPercent > p.PerCents_EdgeAreaDetect) {
        reaction = true;
    }
    if (p.DetectEdgeSize && EdgeSizePercent > p.PerCents_EdgeSizeDetect) {
        reaction = true;
    }
    const bool lumaArea = Shown(ViewLumaChange) || p.DetectLumaArea;
    const bool lumaSize = Shown(ViewLumaChange) || p.DetectLumaSize;
    measure(ChangeImages.Luma, lumaMeasures_, lumaArea, lumaSize, LumaAreaPercent, LumaSizePercent,
            LumaObjectBox);
    if (p.DetectLumaArea && LumaAreaPercent > p.PerCents_LumaAreaDetect) {
        reaction = true;
    }
    if (p.DetectLumaSize && LumaSizePercent > p.PerCents_LumaSizeDetect) {
        reaction = true;
    }
    if (p.DetectLumaMinDelta && LumaDelta < p.LumaMinDelta) {
        reaction = true;
    }
    edgeMeasures_.fresh = false;
    lumaMeasures_.fresh = false;
    return reaction;
}

void MotionEngine::UpdateAttention() {
    const MotionParameters& p = pars_;
    const bool reacts = DetectMotion();
    // One reading of the clock per frame, so that both tests see the same time.
    const DateTime now = clock_ ? clock_() : 0;
    if (reacts) {
        // Held at its largest value instead of wrapping round after years of reactions.
        if (ReactionCount < std::numeric_limits<std::int32_t>::max()) {
            ++ReactionCount;
        }
        if (ReactionCount >= p.MotionTimes_Attention) {
            AttentionTime = now;
        }
    } else {
        ReactionCount = 0;
    }
    if (now > AttentionTime + p.Seconds_KeepAttention) {
        AttentionOn = false;
    } else {
        if (!AttentionOn && zeroSoundTime_) {
            zeroSoundTime_();
        }
        AttentionOn = true;
    }
}

void MotionEngine::SwapFrameImages() {
    edgeMeasures_.fresh = false;
    lumaMeasures_.fresh = false;
    PreviousSlot = CurrentSlot;
    CurrentSlot = static_cast<std::int16_t>((CurrentSlot + 1) % 2);
}

void MotionEngine::ClearAttention() {
    AttentionOn = false;
    ReactionCount = 0;
    AttentionTime = 0;
}

}  // namespace tarnwick
