// Converts decoded pictures (any FFmpeg pixel format, top-down planes) into bottom-up DIBs of a
// chosen size and depth. At the same size, 8-bit output takes the luma bytes of a YUV source
// unchanged (at another size its luma plane is scaled without a range change), a B, G, R source is
// converted row by row (24-bit output copies it); everything else goes through swscale, which
// writes the DIB's rows bottom-up itself (its top row with a negative line size), so every pixel
// is written once (widths that are not a multiple of 16 write their last columns, or for other
// layouts and sizes the whole picture, through a picture of its own first). The scaler contexts
// are kept and reused while the formats stay the same.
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

    // The columns of a same-size picture written straight into the DIB (the rest goes through
    // `scratch_`): all of them, or the largest multiple of 16 for a layout that may be split,
    // or none.
    static int splitWidth(int srcFormat, int srcWidth, int srcHeight, const DibFormat& dst);

    // A scaler context kept while what it was made for stays the same.
    struct Scaler {
        struct Key {
            int srcFormat = -1, srcWidth = 0, srcHeight = 0;
            int dstFormat = -1, dstWidth = 0, dstHeight = 0;
            bool operator==(const Key&) const = default;
        };
        ~Scaler();
        // Null when swscale cannot make it.
        SwsContext* get(int srcFormat, int srcWidth, int srcHeight, int dstFormat, int dstWidth,
                        int dstHeight);
        SwsContext* sws = nullptr;
        Key key;
    };
    Scaler main_;  // the whole picture, or its columns written straight into the DIB
    Scaler tail_;  // the last columns of a split picture
    std::vector<std::uint8_t> scratch_;  // top-down picture for widths written in two steps
    std::vector<std::uint8_t> luma_;     // luma of a packed YUV picture that is scaled
};

}  // namespace tarnwick
