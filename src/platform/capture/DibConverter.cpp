#include "platform/capture/DibConverter.h"

#include <cstring>

extern "C" {
#include <libavutil/pixdesc.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include "platform/AppError.h"

namespace tarnwick {

DibConverter::~DibConverter() {
    sws_freeContext(sws_);
}

int DibConverter::pixelFormatFor(int bitCount) {
    switch (bitCount) {
        case 8:
            return AV_PIX_FMT_GRAY8;
        case 16:
            return AV_PIX_FMT_RGB555LE;
        case 24:
            return AV_PIX_FMT_BGR24;
        case 32:
            return AV_PIX_FMT_BGR0;
        default:
            return AV_PIX_FMT_NONE;
    }
}

void DibConverter::convert(int srcFormat, int srcWidth, int srcHeight,
                           const std::uint8_t* const src[4], const int srcLinesize[4],
                           const DibFormat& dst, std::uint8_t* dib) {
    const int stride = dst.stride();
    const bool sameSize = srcWidth == dst.width && srcHeight == dst.height;
    const auto fmt = static_cast<AVPixelFormat>(srcFormat);
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(fmt);
    if (desc == nullptr) throw AppError(1, "capture", "unknown pixel format");

    if (sameSize && dst.bitCount == 8 && !(desc->flags & AV_PIX_FMT_FLAG_RGB) &&
        !(desc->flags & AV_PIX_FMT_FLAG_PAL) && desc->nb_components >= 1 &&
        desc->comp[0].depth == 8) {
        // Luma bytes as they are.
        const int plane = desc->comp[0].plane;
        const int step = desc->comp[0].step;
        const int offset = desc->comp[0].offset;
        for (int y = 0; y < dst.height; ++y) {
            const std::uint8_t* s =
                src[plane] + static_cast<std::ptrdiff_t>(y) * srcLinesize[plane];
            std::uint8_t* d = dst.topRow(dib, y);
            if (step == 1) {
                std::memcpy(d, s, static_cast<std::size_t>(dst.width));
            } else {
                s += offset;
                for (int x = 0; x < dst.width; ++x) d[x] = s[x * step];
            }
        }
        return;
    }
    const int dstFormat = pixelFormatFor(dst.bitCount);
    if (sameSize && srcFormat == dstFormat && dst.bitCount != 8) {
        const std::size_t rowBytes = static_cast<std::size_t>(dst.width) * (dst.bitCount / 8);
        for (int y = 0; y < dst.height; ++y) {
            std::memcpy(dst.topRow(dib, y),
                        src[0] + static_cast<std::ptrdiff_t>(y) * srcLinesize[0], rowBytes);
        }
        return;
    }
    sws_ = sws_getCachedContext(sws_, srcWidth, srcHeight, fmt, dst.width, dst.height,
                                static_cast<AVPixelFormat>(dstFormat),
                                sameSize ? SWS_POINT : SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (sws_ == nullptr) {
        throw AppError(1, "capture",
                       std::string("cannot convert ") + desc->name + " pictures to the format");
    }
    std::uint8_t* dstData[4] = {dst.topRow(dib, 0), nullptr, nullptr, nullptr};
    int dstLinesize[4] = {-stride, 0, 0, 0};
    sws_scale(sws_, src, srcLinesize, 0, srcHeight, dstData, dstLinesize);
}

}  // namespace tarnwick
