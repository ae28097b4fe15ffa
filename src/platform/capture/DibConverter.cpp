#include "platform/capture/DibConverter.h"

#include <cstring>

extern "C" {
#include <libavutil/pixdesc.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include "core/AppError.h"
#include "platform/capture/FfmpegSupport.h"

namespace tarnwick {

namespace {

// One row of B, G, R pixels into a DIB row of the given depth.
void bgrRow(const std::uint8_t* s, std::uint8_t* d, int width, int bitCount) {
    switch (bitCount) {
        case 24:
            std::memcpy(d, s, static_cast<std::size_t>(width) * 3);
            break;
        case 32:
            for (int x = 0; x < width; ++x, s += 3, d += 4) {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
                d[3] = 0;
            }
            break;
        case 16:
            for (int x = 0; x < width; ++x, s += 3, d += 2) {
                const unsigned v = (s[2] >> 3) << 10 | (s[1] >> 3) << 5 | (s[0] >> 3);
                d[0] = static_cast<std::uint8_t>(v);
                d[1] = static_cast<std::uint8_t>(v >> 8);
            }
            break;
        default:  // 8: luma, BT.601 weights
            for (int x = 0; x < width; ++x, s += 3) {
                d[x] = static_cast<std::uint8_t>((29 * s[0] + 150 * s[1] + 77 * s[2] + 128) >> 8);
            }
            break;
    }
}

}  // namespace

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
    const bool sameSize = srcWidth == dst.width && srcHeight == dst.height;
    const auto fmt = static_cast<AVPixelFormat>(srcFormat);
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(fmt);
    if (desc == nullptr) throw AppError(1, "capture", "unknown pixel format");

    const bool lumaSource = !(desc->flags & AV_PIX_FMT_FLAG_RGB) &&
                            !(desc->flags & AV_PIX_FMT_FLAG_PAL) && desc->nb_components >= 1 &&
                            desc->comp[0].depth == 8;
    if (dst.bitCount == 8 && lumaSource) {
        const int plane = desc->comp[0].plane;
        const int step = desc->comp[0].step;
        const int offset = desc->comp[0].offset;
        if (sameSize) {
            // Luma bytes as they are.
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
        // Another size: the luma plane alone is scaled as grey, so its values keep their range
        // (a conversion from YUV would stretch video-range luma).
        const std::uint8_t* luma = src[plane];
        int lumaLine = srcLinesize[plane];
        if (step != 1) {
            luma_.resize(static_cast<std::size_t>(srcWidth) * srcHeight);
            for (int y = 0; y < srcHeight; ++y) {
                const std::uint8_t* s =
                    src[plane] + static_cast<std::ptrdiff_t>(y) * srcLinesize[plane] + offset;
                std::uint8_t* d = luma_.data() + static_cast<std::size_t>(y) * srcWidth;
                for (int x = 0; x < srcWidth; ++x) d[x] = s[x * step];
            }
            luma = luma_.data();
            lumaLine = srcWidth;
        }
        const std::uint8_t* greySrc[4] = {luma, nullptr, nullptr, nullptr};
        const int greyLines[4] = {lumaLine, 0, 0, 0};
        scale(AV_PIX_FMT_GRAY8, srcWidth, srcHeight, greySrc, greyLines, dst, dib);
        return;
    }
    if (sameSize && fmt == AV_PIX_FMT_BGR24) {
        for (int y = 0; y < dst.height; ++y) {
            bgrRow(src[0] + static_cast<std::ptrdiff_t>(y) * srcLinesize[0], dst.topRow(dib, y),
                   dst.width, dst.bitCount);
        }
        return;
    }
    scale(srcFormat, srcWidth, srcHeight, src, srcLinesize, dst, dib);
}

void DibConverter::scale(int srcFormat, int srcWidth, int srcHeight,
                         const std::uint8_t* const src[4], const int srcLinesize[4],
                         const DibFormat& dst, std::uint8_t* dib) {
    const Key key{srcFormat, srcWidth,  srcHeight, pixelFormatFor(dst.bitCount),
                  dst.width, dst.height};
    if (sws_ == nullptr || !(key == key_)) {
        sws_freeContext(sws_);
        key_ = Key{};
        // The full-range ("JPEG") YUV layouts are their plain twins with a full-range source:
        // given as they are, the scaler swaps them itself, warns on every frame, and a cached
        // context never matches again, so it would be made anew for every frame.
        auto fmt = static_cast<AVPixelFormat>(srcFormat);
        bool fullRange = true;
        switch (fmt) {
            case AV_PIX_FMT_YUVJ420P:
                fmt = AV_PIX_FMT_YUV420P;
                break;
            case AV_PIX_FMT_YUVJ422P:
                fmt = AV_PIX_FMT_YUV422P;
                break;
            case AV_PIX_FMT_YUVJ444P:
                fmt = AV_PIX_FMT_YUV444P;
                break;
            case AV_PIX_FMT_YUVJ440P:
                fmt = AV_PIX_FMT_YUV440P;
                break;
            case AV_PIX_FMT_YUVJ411P:
                fmt = AV_PIX_FMT_YUV411P;
                break;
            default:
                fullRange = false;
                break;
        }
        const bool sameSize = srcWidth == dst.width && srcHeight == dst.height;
        sws_ = sws_getContext(srcWidth, srcHeight, fmt, dst.width, dst.height,
                              static_cast<AVPixelFormat>(key.dstFormat),
                              sameSize ? SWS_POINT : SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (sws_ == nullptr) {
            throw AppError(1, "capture",
                           std::string("cannot convert ") +
                               av_get_pix_fmt_name(static_cast<AVPixelFormat>(srcFormat)) +
                               " pictures to the format");
        }
        if (fullRange) {
            int* inverse = nullptr;
            int* table = nullptr;
            int srcRange = 0, dstRange = 0, brightness = 0, contrast = 0, saturation = 0;
            if (sws_getColorspaceDetails(sws_, &inverse, &srcRange, &table, &dstRange, &brightness,
                                         &contrast, &saturation) >= 0) {
                sws_setColorspaceDetails(sws_, inverse, 1, table, dstRange, brightness, contrast,
                                         saturation);
            }
        }
        key_ = key;
    }
    // A scaler that gives fewer rows than the picture has leaves the rest of the DIB as it was.
    auto check = [&](int rows) {
        if (rows == dst.height) return;
        throw AppError(1, "capture",
                       std::string("cannot convert ") +
                           av_get_pix_fmt_name(static_cast<AVPixelFormat>(srcFormat)) +
                           " pictures: " + (rows < 0 ? averr(rows) : std::string("rows missing")));
    };
    // The DIB's top row and a negative line size: the scaler writes the rows bottom-up in place.
    // Its SIMD converters work in runs of 8 pixels and leave a row's last few pixels unwritten
    // when a whole run does not fit in the line; other widths go through a picture with room to
    // spare and are copied from there.
    if (dst.width % 16 == 0) {
        std::uint8_t* dstData[4] = {dst.topRow(dib, 0), nullptr, nullptr, nullptr};
        const int dstLinesize[4] = {-dst.stride(), 0, 0, 0};
        check(sws_scale(sws_, src, srcLinesize, 0, srcHeight, dstData, dstLinesize));
    } else {
        const int rowBytes = dst.width * (dst.bitCount / 8);
        const int line = (rowBytes + 63) / 64 * 64;
        const std::size_t need = static_cast<std::size_t>(line) * (dst.height + 1);
        if (scratch_.size() < need) scratch_.resize(need);
        std::uint8_t* dstData[4] = {scratch_.data(), nullptr, nullptr, nullptr};
        const int dstLinesize[4] = {line, 0, 0, 0};
        check(sws_scale(sws_, src, srcLinesize, 0, srcHeight, dstData, dstLinesize));
        for (int y = 0; y < dst.height; ++y) {
            std::memcpy(dst.topRow(dib, y), scratch_.data() + static_cast<std::size_t>(y) * line,
                        static_cast<std::size_t>(rowBytes));
        }
    }
    if (dst.bitCount == 32) {
        // The scaler fills the fourth byte as if it were alpha; in a DIB it stays 0.
        for (int y = 0; y < dst.height; ++y) {
            std::uint8_t* d = dst.topRow(dib, y);
            for (int x = 0; x < dst.width; ++x) d[x * 4 + 3] = 0;
        }
    }
}

}  // namespace tarnwick
