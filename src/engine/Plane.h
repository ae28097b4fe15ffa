// The engine's shared types: byte planes, the per-frame record of planes, object boxes,
// and the small plain records through which the program hands the engine its inputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarnwick {

// Local wall-clock date-time in whole seconds; 0 is the zero date-time ("never").
using DateTime = std::int64_t;

// The three fields of the capture's bitmap header that the engine reads. A positive
// biHeight means that rows are stored bottom row first; rows are padded to 32-bit words.
struct VideoFrameFormat {
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;
    std::int16_t biBitCount = 0;
};

// The watch box in video frame pixels, counted from the top-left corner of the picture.
struct WatchRect {
    std::int16_t BoxLeft = 0;
    std::int16_t BoxTop = 0;
    std::int16_t BoxWidth = 0;
    std::int16_t BoxHeight = 0;
};

// A grid of unsigned bytes of watch-box size. Row 0 is the top row of the watch box;
// the points of one row lie next to each other in memory.
class Plane {
public:
    // Replaces the contents by a width x height grid of zeros.
    void Allocate(int width, int height);

    int Width() const noexcept { return width_; }
    int Height() const noexcept { return height_; }
    std::size_t Size() const noexcept { return points_.size(); }

    std::uint8_t* Data() noexcept { return points_.data(); }
    const std::uint8_t* Data() const noexcept { return points_.data(); }
    std::uint8_t* Row(int y) noexcept {
        return points_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
    }
    const std::uint8_t* Row(int y) const noexcept {
        return points_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
    }
    std::uint8_t& operator()(int x, int y) noexcept { return Row(y)[x]; }
    std::uint8_t operator()(int x, int y) const noexcept { return Row(y)[x]; }

private:
    std::vector<std::uint8_t> points_;
    int width_ = 0;
    int height_ = 0;
};

// One frame slot, or the change maps (ChangeImages), in the order of the record.
struct FrameImages {
    Plane Luma;
    std::uint8_t LumaMin = 0;
    std::uint8_t LumaMax = 0;
    Plane Raw;
    Plane BoldEdge;
};

// Bounding box of an object in plane coordinates, inclusive.
struct ObjectBox {
    std::int16_t MinX = 0;
    std::int16_t MinY = 0;
    std::int16_t MaxX = 0;
    std::int16_t MaxY = 0;

    friend bool operator==(const ObjectBox&, const ObjectBox&) = default;
};

}  // namespace tarnwick
