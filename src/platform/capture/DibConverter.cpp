#include "platform/capture/DibConverter.h"

#include <QCoreApplication>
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

// The plain layout of a full-range ("J") YUV layout; any other as it is.
AVPixelFormat plainLayout(int format) {
    switch (static_cast<AVPixelFormat>(format)) {
        case AV_PIX_FMT_YUVJ420P:
            return AV_PIX_FMT_YUV420P;
        case AV_PIX_FMT_YUVJ422P:
            return AV_PIX_FMT_YUV422P;
        case AV_PIX_FMT_YUVJ444P:
            return AV_PIX_FMT_YUV444P;
        case AV_PIX_FMT_YUVJ440P:
            return AV_PIX_FMT_YUV440P;
        case AV_PIX_FMT_YUVJ411P:
            return AV_PIX_FMT_YUV411P;
        default:
            return static_cast<AVPixelFormat>(format);
    }
}

}  // namespace

DibConverter::~DibConverter() = default;

int DibConverter::splitWidth(int srcFormat, int srcWidth, int srcHeight, const DibFormat& dst) {
    // Same size, and a layout and height that take swscale's own YUV to RGB converters (an odd
    // height goes through its general scaler instead).
    const AVPixelFormat plain = plainLayout(srcFormat);
    if (srcWidth != dst.width || srcHeight != dst.height || dst.height % 2 != 0 || dst.width < 16 ||
        (plain != AV_PIX_FMT_YUV420P && plain != AV_PIX_FMT_YUV422P)) {
        return 0;
    }
    return dst.width / 16 * 16;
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
    if (desc == nullptr)
        throw AppError(
            1, "capture",
            QCoreApplication::translate("tarnwick::DibConverter", "неизвестный формат пикселей")
                .toStdString());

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

SwsContext* DibConverter::Scaler::get(int srcFormat, int srcWidth, int srcHeight, int dstFormat,
                                      int dstWidth, int dstHeight) {
    const Key want{srcFormat, srcWidth, srcHeight, dstFormat, dstWidth, dstHeight};
    if (sws != nullptr && key == want) return sws;
    sws_freeContext(sws);
    sws = nullptr;
    key = Key{};
    // The full-range ("JPEG") YUV layouts are their plain twins with a full-range source:
    // given as they are, the scaler swaps them itself, warns on every frame, and a cached
    // context never matches again, so it would be made anew for every frame.
    AVPixelFormat fmt = plainLayout(srcFormat);
    const bool fullRange = fmt != static_cast<AVPixelFormat>(srcFormat);
    const bool sameSize = srcWidth == dstWidth && srcHeight == dstHeight;
    sws = sws_getContext(srcWidth, srcHeight, fmt, dstWidth, dstHeight,
                         static_cast<AVPixelFormat>(dstFormat), sameSize ? SWS_POINT : SWS_BILINEAR,
                         nullptr, nullptr, nullptr);
    if (sws == nullptr) return nullptr;
    if (fullRange) {
        int* inverse = nullptr;
        int* table = nullptr;
        int srcRange = 0, dstRange = 0, brightness = 0, contrast = 0, saturation = 0;
        if (sws_getColorspaceDetails(sws, &inverse, &srcRange, &table, &dstRange, &brightness,
                                     &contrast, &saturation) >= 0) {
            sws_setColorspaceDetails(sws, inverse, 1, table, dstRange, brightness, contrast,
                                     saturation);
        }
    }
    key = want;
    return sws;
}

DibConverter::Scaler::~Scaler() {
    sws_freeContext(sws);
}

void DibConverter::scale(int srcFormat, int srcWidth, int srcHeight,
                         const std::uint8_t* const src[4], const int srcLinesize[4],
                         const DibFormat& dst, std::uint8_t* dib) {
    const int dstFormat = pixelFormatFor(dst.bitCount);
    // A scaler that gives fewer rows than the picture has leaves the rest of the DIB as it was.
    auto check = [&](SwsContext* sws, int rows) {
        if (sws != nullptr && rows == dst.height) return;
        const QString from =
            QString::fromUtf8(av_get_pix_fmt_name(static_cast<AVPixelFormat>(srcFormat)));
        const QString why =
            sws == nullptr
                ? QCoreApplication::translate("tarnwick::DibConverter",
                                              "кадры %1 нельзя преобразовать в этот формат")
                      .arg(from)
                : QCoreApplication::translate("tarnwick::DibConverter",
                                              "кадры %1 не удалось преобразовать: %2")
                      .arg(from, rows < 0 ? QString::fromStdString(averr(rows))
                                          : QCoreApplication::translate("tarnwick::DibConverter",
                                                                        "не хватает строк"));
        throw AppError(1, "capture", why.toStdString());
    };
    // The DIB's top row and a negative line size: the scaler writes the rows bottom-up in place.
    // Its SIMD YUV converters work in runs of 8 pixels and, unless the width is a multiple of
    // 16, either leave a row's last pixels unwritten or write past its end (into the row
    // written before it, or past the buffer for the top row). A same-size planar 4:2:0 or
    // 4:2:2 picture of another width is split: the columns up to the last multiple of 16 go
    // straight into the DIB, the last few through a picture with room to spare (each pixel
    // of these converters depends on its own samples alone, so the split changes no byte).
    // Anything else goes whole through that picture.
    const int direct =
        dst.width % 16 == 0 ? dst.width : splitWidth(srcFormat, srcWidth, srcHeight, dst);
    if (direct > 0) {
        SwsContext* sws = main_.get(srcFormat, direct == dst.width ? srcWidth : direct, srcHeight,
                                    dstFormat, direct, dst.height);
        if (sws == nullptr) check(nullptr, 0);
        std::uint8_t* dstData[4] = {dst.topRow(dib, 0), nullptr, nullptr, nullptr};
        const int dstLinesize[4] = {-dst.stride(), 0, 0, 0};
        check(sws, sws_scale(sws, src, srcLinesize, 0, srcHeight, dstData, dstLinesize));
    }
    if (direct < dst.width) {
        const int x0 = direct;
        const int width = dst.width - x0;
        const std::uint8_t* from[4] = {src[0], src[1], src[2], src[3]};
        SwsContext* sws = nullptr;
        if (x0 > 0) {
            const int shift =
                av_pix_fmt_desc_get(static_cast<AVPixelFormat>(srcFormat))->log2_chroma_w;
            from[0] += x0;
            from[1] += x0 >> shift;
            from[2] += x0 >> shift;
            sws = tail_.get(srcFormat, width, srcHeight, dstFormat, width, dst.height);
        } else {
            sws = main_.get(srcFormat, srcWidth, srcHeight, dstFormat, dst.width, dst.height);
        }
        if (sws == nullptr) check(nullptr, 0);
        const int rowBytes = width * (dst.bitCount / 8);
        const int line = (rowBytes + 63) / 64 * 64;
        const std::size_t need = static_cast<std::size_t>(line) * (dst.height + 1);
        if (scratch_.size() < need) scratch_.resize(need);
        std::uint8_t* dstData[4] = {scratch_.data(), nullptr, nullptr, nullptr};
        const int dstLinesize[4] = {line, 0, 0, 0};
        check(sws, sws_scale(sws, from, srcLinesize, 0, srcHeight, dstData, dstLinesize));
        for (int y = 0; y < dst.height; ++y) {
            std::memcpy(dst.topRow(dib, y) + static_cast<std::ptrdiff_t>(x0) * (dst.bitCount / 8),
                        scratch_.data() + static_cast<std::size_t>(y) * line,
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
