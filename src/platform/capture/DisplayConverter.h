// The rows of the capture window's display image from a 24-bit DIB: the window system's own
// 32-bit layout (0xffRRGGBB, top-down), so that painting is a plain copy. swscale's unscaled
// packed converter does it, reading the DIB bottom-up through a negative line size; the
// context is kept while the format stays the same.
//
// Painting the DIB's own bytes instead (a QImage over them, Format_BGR888, flipped by the
// painter's transform) would save this write, but Qt's raster engine then converts every pixel
// at paint time through its generic fetch path, which costs two to three times as much as this
// conversion and the copy of a 32-bit image together (build/bin/preview_bench).
#pragma once

#include <cstdint>

#include "platform/capture/DibFormat.h"

struct SwsContext;

namespace tarnwick {

class DisplayConverter {
public:
    DisplayConverter() = default;
    ~DisplayConverter();
    DisplayConverter(const DisplayConverter&) = delete;
    DisplayConverter& operator=(const DisplayConverter&) = delete;

    // `dib`: a 24-bit frame of `format` (format.imageBytes() bytes); `rows`: format.height rows
    // of format.width 32-bit pixels, `rowBytes` apart, top row first. False when the converter
    // cannot be made (nothing written then). Reads nothing past the frame's imageBytes().
    bool toRgb32(const DibFormat& format, const std::uint8_t* dib, std::uint8_t* rows,
                 int rowBytes);

private:
    SwsContext* sws_ = nullptr;
    int width_ = 0, height_ = 0;  // what sws_ was made for
};

}  // namespace tarnwick
