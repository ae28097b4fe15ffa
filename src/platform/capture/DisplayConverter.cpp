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
    if (f.bitCount != 24) return false;
    if (sws_ == nullptr || width_ != f.width || height_ != f.height) {
        sws_freeContext(sws_);
        width_ = height_ = 0;
        // B, G, R copied as they are and a fourth byte of 255: Qt's RGB32 in memory.
        sws_ = sws_getContext(f.width, f.height, AV_PIX_FMT_BGR24, f.width, f.height,
                              AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
        if (sws_ == nullptr) return false;
        width_ = f.width;
        height_ = f.height;
    }
    const std::uint8_t* src[4] = {f.topRow(dib, 0), nullptr, nullptr, nullptr};
    const int srcLines[4] = {-f.stride(), 0, 0, 0};
    std::uint8_t* dst[4] = {rows, nullptr, nullptr, nullptr};
    const int dstLines[4] = {rowBytes, 0, 0, 0};
    return sws_scale(sws_, src, srcLines, 0, f.height, dst, dstLines) == f.height;
}

}  // namespace tarnwick
