// Converts decoded pictures (any FFmpeg pixel format, top-down planes) into bottom-up DIBs of a
// chosen size and depth. At the same size, 8-bit output takes the luma bytes of a YUV source
// unchanged (at another size its luma plane is scaled without a range change), a B, G, R source is
// converted row by row (24-bit output copies it); everything else goes through swscale, which
// writes the DIB's rows bottom-up itself (its top row with a negative line size), so every pixel
// is written once (widths that are not a multiple of 16 go through a picture of its own first). The
// scaler context is kept and reused while the formats stay the same.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/capture/DibFormat.h"

struct SwsContext;

namespace tarnwick {

class DibConverter {
public:
    DibConverter() = default;
    ~DibConverter();
    DibConverter(const DibConverter&) = delete;
    DibConverter& operator=(const DibConverter&) = delete;

    // `srcFormat` is an AVPixelFormat. Throws AppError when the conversion is not possible.
    void convert(int srcFormat, int srcWidth, int srcHeight, const std::uint8_t* const src[4],
                 const int srcLinesize[4], const DibFormat& dst, std::uint8_t* dib);

    // The FFmpeg pixel format that matches a DIB depth (GRAY8, RGB555LE, BGR24, BGR0).
    static int pixelFormatFor(int bitCount);

private:
    // Through swscale straight into the DIB's rows.
    void scale(int srcFormat, int srcWidth, int srcHeight, const std::uint8_t* const src[4],
               const int srcLinesize[4], const DibFormat& dst, std::uint8_t* dib);

    // What the scaler context was made for: it is made again only when this changes.
    struct Key {
        int srcFormat = -1, srcWidth = 0, srcHeight = 0;
        int dstFormat = -1, dstWidth = 0, dstHeight = 0;
        bool operator==(const Key&) const = default;
    };
    SwsContext* sws_ = nullptr;
    Key key_;
    std::vector<std::uint8_t> scratch_;  // top-down picture for widths written in two steps
    std::vector<std::uint8_t> luma_;     // luma of a packed YUV picture that is scaled
};

}  // namespace tarnwick
