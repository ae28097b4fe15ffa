#include "platform/capture/DisplayConverter.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace tarnwick {

DisplayConverter::~DisplayConverter() {
    sws_freeContext(sws_);
}

bool DisplayConverter::toRgb32(const DibFormat& f, const std::uint8_t* dib, std::uint8_t* rows,
                               int rowBytes) {
    if (f.bitCount != 24 || f.width <= 0 || f.height <= 0) return false;
    // swscale's packed converters read a few bytes past a row's pixels. Past every row but the
    // top one (the last in the DIB's memory) that is the next row; past the top one it is past
    // the frame buffer, which a driver hands over exactly sized. So swscale converts the rows
    // below the top one, and the top one is converted here.
    const int below = f.height - 1;
    if (below > 0 && (sws_ == nullptr || width_ != f.width || height_ != below)) {
        sws_freeContext(sws_);
        width_ = height_ = 0;
        // B, G, R copied as they are and a fourth byte of 255: Qt's RGB32 in memory.
        sws_ = sws_getContext(f.width, below, AV_PIX_FMT_BGR24, f.width, below, AV_PIX_FMT_BGRA,
                              SWS_POINT, nullptr, nullptr, nullptr);
        if (sws_ == nullptr) return false;
        width_ = f.width;
        height_ = below;
    }
    if (below > 0) {
        const std::uint8_t* src[4] = {f.topRow(dib, 1), nullptr, nullptr, nullptr};
        const int srcLines[4] = {-f.stride(), 0, 0, 0};
        std::uint8_t* dst[4] = {rows + rowBytes, nullptr, nullptr, nullptr};
        const int dstLines[4] = {rowBytes, 0, 0, 0};
        if (sws_scale(sws_, src, srcLines, 0, below, dst, dstLines) != below) return false;
    }
    const std::uint8_t* s = f.topRow(dib, 0);
    for (int x = 0; x < f.width; ++x, s += 3) {
        rows[4 * x] = s[0];
        rows[4 * x + 1] = s[1];
        rows[4 * x + 2] = s[2];
        rows[4 * x + 3] = 255;
    }
    return true;
}

}  // namespace tarnwick
