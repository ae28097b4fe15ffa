// Decoded pictures into DIBs: row order, the range of full-range ("JPEG") YUV, the fourth byte
// of 32-bit pixels, and a converter that switches between layouts on the way.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdlib>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "platform/capture/DibConverter.h"
#include "platform/capture/FfmpegSupport.h"

namespace tarnwick {
namespace {

// A grey picture whose luma grows down the rows (one level per row from `first`), colourless.
AvFramePtr GreyRamp(AVPixelFormat format, int width, int height, int first) {
    AvFramePtr f(av_frame_alloc());
    f->format = format;
    f->width = width;
    f->height = height;
    EXPECT_EQ(av_frame_get_buffer(f.get(), 0), 0);
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    for (int y = 0; y < height; ++y) {
        const auto luma = static_cast<std::uint8_t>(first + y);
        if (format == AV_PIX_FMT_YUYV422) {
            std::uint8_t* row = f->data[0] + static_cast<std::ptrdiff_t>(y) * f->linesize[0];
            for (int x = 0; x < width; ++x) {
                row[2 * x] = luma;
                row[2 * x + 1] = 128;
            }
            continue;
        }
        std::uint8_t* row = f->data[0] + static_cast<std::ptrdiff_t>(y) * f->linesize[0];
        for (int x = 0; x < width; ++x) row[x] = luma;
    }
    if (format != AV_PIX_FMT_YUYV422) {
        // Chroma planes (or the interleaved NV12 plane) at the neutral 128.
        const int chromaRows = -((-height) >> desc->log2_chroma_h);
        for (int p = 1; p < 4 && f->data[p] != nullptr; ++p) {
            for (int y = 0; y < chromaRows; ++y) {
                std::uint8_t* row = f->data[p] + static_cast<std::ptrdiff_t>(y) * f->linesize[p];
                for (int x = 0; x < f->linesize[p]; ++x) row[x] = 128;
            }
        }
    }
    return f;
}

// The grey a YUV luma level gives: full range as it is, video range (16..235) stretched.
int ExpectedGrey(int luma, bool fullRange) {
    if (fullRange) return luma;
    const int v = (luma - 16) * 255 / 219;
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// The blue, green and red of pixel (x, y) counted from the picture's top; for 16 bits each
// channel's five bits scaled back to eight.
void PixelAt(const DibFormat& f, const std::vector<std::uint8_t>& dib, int x, int y, int bgr[3]) {
    const std::uint8_t* row = f.topRow(dib.data(), y);
    switch (f.bitCount) {
        case 16: {
            const unsigned v = row[2 * x] | row[2 * x + 1] << 8;
            bgr[0] = static_cast<int>(v & 31) << 3;
            bgr[1] = static_cast<int>(v >> 5 & 31) << 3;
            bgr[2] = static_cast<int>(v >> 10 & 31) << 3;
            break;
        }
        default: {
            const int bpp = f.bitCount / 8;
            for (int c = 0; c < 3; ++c) bgr[c] = row[x * bpp + c];
        }
    }
}

struct Case {
    AVPixelFormat source;
    bool fullRange;
    int bitCount;
};

TEST(DibConverter, GreyRowsLandBottomUpWithTheSourcesRange) {
    const Case cases[] = {
        {AV_PIX_FMT_YUV420P, false, 24}, {AV_PIX_FMT_YUV420P, false, 32},
        {AV_PIX_FMT_YUV420P, false, 16}, {AV_PIX_FMT_YUVJ420P, true, 24},
        {AV_PIX_FMT_YUVJ422P, true, 24}, {AV_PIX_FMT_YUVJ422P, true, 32},
        {AV_PIX_FMT_YUVJ422P, true, 16}, {AV_PIX_FMT_YUV422P, false, 24},
        {AV_PIX_FMT_YUVJ444P, true, 24}, {AV_PIX_FMT_YUYV422, false, 24},
        {AV_PIX_FMT_NV12, false, 24},
    };
    // 48 pixels wide: written in place; 22: 24-bit rows of 66 bytes padded to 68, through a
    // picture of its own.
    const int height = 200;
    for (const int width : {48, 22})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(av_get_pix_fmt_name(c.source)) + " to " +
                         std::to_string(c.bitCount) + " bits, " + std::to_string(width) + " wide");
            const AvFramePtr picture = GreyRamp(c.source, width, height, 16);
            const DibFormat dst{width, height, c.bitCount};
            std::vector<std::uint8_t> dib(dst.imageBytes(), 0xEE);
            DibConverter converter;
            converter.convert(picture->format, width, height, picture->data, picture->linesize, dst,
                              dib.data());
            // 5-bit channels lose their three low bits; the rest is the converter's rounding.
            const int tolerance = c.bitCount == 16 ? 9 : 2;
            for (int y = 0; y < height; y += 13) {
                const int want = ExpectedGrey(16 + y, c.fullRange);
                for (int x : {0, width / 2, width - 1}) {
                    int bgr[3];
                    PixelAt(dst, dib, x, y, bgr);
                    for (int ch = 0; ch < 3; ++ch) {
                        ASSERT_LE(std::abs(bgr[ch] - want), tolerance)
                            << "row " << y << " column " << x << " channel " << ch;
                    }
                    if (c.bitCount == 32) {
                        ASSERT_EQ(dst.topRow(dib.data(), y)[x * 4 + 3], 0) << "row " << y;
                    }
                }
            }
        }
}

// Planar 4:2:0 and 4:2:2 pictures whose width is not a multiple of 16 are written straight
// into the DIB up to the last multiple of 16 and through a picture of their own after it: the
// DIB holds exactly the scaler's own picture of the whole width (made here with room to spare),
// row for row bottom-up, and nothing is written past the DIB.
TEST(DibConverter, SplitRowsAreTheScalersOwnPicture) {
    struct Size {
        int width, height;
    };
    const AVPixelFormat layouts[] = {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUVJ420P, AV_PIX_FMT_YUV422P,
                                     AV_PIX_FMT_YUVJ422P};
    std::srand(18);
    DibConverter converter;  // one for all, as a source that changes
    for (const Size size : {Size{17, 10}, Size{22, 10}, Size{38, 4}, Size{72, 6}, Size{100, 8},
                            Size{854, 480}, Size{48, 10}})
        for (const AVPixelFormat layout : layouts)
            for (const int bits : {16, 24, 32}) {
                SCOPED_TRACE(std::string(av_get_pix_fmt_name(layout)) + " to " +
                             std::to_string(bits) + " bits, " + std::to_string(size.width) + "x" +
                             std::to_string(size.height));
                AvFramePtr picture(av_frame_alloc());
                picture->format = layout;
                picture->width = size.width;
                picture->height = size.height;
                ASSERT_EQ(av_frame_get_buffer(picture.get(), 0), 0);
                const int chromaRows =
                    -((-size.height) >> av_pix_fmt_desc_get(layout)->log2_chroma_h);
                for (int p = 0; p < 3; ++p) {
                    const std::size_t n = static_cast<std::size_t>(picture->linesize[p]) *
                                          (p == 0 ? size.height : chromaRows);
                    for (std::size_t i = 0; i < n; ++i) {
                        picture->data[p][i] = static_cast<std::uint8_t>(std::rand());
                    }
                }
                // The scaler's own picture, top-down with room to spare.
                const bool full = layout == AV_PIX_FMT_YUVJ420P || layout == AV_PIX_FMT_YUVJ422P;
                const AVPixelFormat plain = layout == AV_PIX_FMT_YUVJ420P   ? AV_PIX_FMT_YUV420P
                                            : layout == AV_PIX_FMT_YUVJ422P ? AV_PIX_FMT_YUV422P
                                                                            : layout;
                const auto out = static_cast<AVPixelFormat>(DibConverter::pixelFormatFor(bits));
                SwsContext* sws =
                    sws_getContext(size.width, size.height, plain, size.width, size.height, out,
                                   SWS_POINT, nullptr, nullptr, nullptr);
                ASSERT_NE(sws, nullptr);
                int* inverse = nullptr;
                int* table = nullptr;
                int srcRange = 0, dstRange = 0, brightness = 0, contrast = 0, saturation = 0;
                ASSERT_GE(sws_getColorspaceDetails(sws, &inverse, &srcRange, &table, &dstRange,
                                                   &brightness, &contrast, &saturation),
                          0);
                sws_setColorspaceDetails(sws, inverse, full ? 1 : 0, table, dstRange, brightness,
                                         contrast, saturation);
                const int line = (size.width * 4 + 64) / 64 * 64;
                std::vector<std::uint8_t> want(static_cast<std::size_t>(line) * size.height);
                std::uint8_t* wantData[4] = {want.data(), nullptr, nullptr, nullptr};
                const int wantLines[4] = {line, 0, 0, 0};
                ASSERT_EQ(sws_scale(sws, picture->data, picture->linesize, 0, size.height, wantData,
                                    wantLines),
                          size.height);
                sws_freeContext(sws);

                const DibFormat dst{size.width, size.height, bits};
                std::vector<std::uint8_t> dib(dst.imageBytes() + 64, 0xEE);
                converter.convert(picture->format, size.width, size.height, picture->data,
                                  picture->linesize, dst, dib.data());
                const int bpp = bits / 8;
                int wrong = 0;
                for (int y = 0; y < size.height; ++y) {
                    const std::uint8_t* got = dst.topRow(dib.data(), y);
                    const std::uint8_t* ref = want.data() + static_cast<std::size_t>(y) * line;
                    for (int x = 0; x < size.width * bpp; ++x) {
                        // The fourth byte of a 32-bit DIB pixel is 0, whatever the scaler put.
                        const int expected = bits == 32 && x % 4 == 3 ? 0 : ref[x];
                        wrong += got[x] != expected;
                    }
                }
                EXPECT_EQ(wrong, 0);
                for (std::size_t i = dst.imageBytes(); i < dib.size(); ++i) {
                    ASSERT_EQ(dib[i], 0xEE) << "written past the DIB at byte " << i;
                }
            }
}

int warnings = 0;
void CountWarnings(void*, int level, const char*, va_list) {
    if (level <= AV_LOG_WARNING) ++warnings;
}

// One converter, pictures whose layout, range and size change from one to the next (a source
// change): each is converted as its own layout says, never with the previous one's set-up, and
// without a warning from the scaler (full-range YUV given to it as such makes it warn, and make
// its context anew, on every picture).
TEST(DibConverter, EachPictureIsConvertedAsItsOwnLayoutSays) {
    warnings = 0;
    av_log_set_callback(CountWarnings);
    const DibFormat dst{32, 24, 24};
    struct Step {
        AVPixelFormat source;
        bool fullRange;
        int width, height;  // another size is scaled to the DIB's
    };
    const Step steps[] = {
        {AV_PIX_FMT_YUVJ422P, true, 32, 24}, {AV_PIX_FMT_YUVJ422P, true, 32, 24},
        {AV_PIX_FMT_YUV422P, false, 32, 24}, {AV_PIX_FMT_YUVJ422P, true, 32, 24},
        {AV_PIX_FMT_YUVJ422P, true, 64, 48}, {AV_PIX_FMT_YUV420P, false, 32, 24},
    };
    DibConverter converter;
    std::vector<std::uint8_t> dib(dst.imageBytes());
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(av_get_pix_fmt_name(s.source)) + " " + std::to_string(s.width));
        // A flat picture: scaling keeps its level.
        AvFramePtr picture = GreyRamp(s.source, s.width, s.height, 0);
        for (int y = 0; y < s.height; ++y) {
            std::uint8_t* row =
                picture->data[0] + static_cast<std::ptrdiff_t>(y) * picture->linesize[0];
            for (int x = 0; x < s.width; ++x) row[x] = 40;
        }
        converter.convert(picture->format, s.width, s.height, picture->data, picture->linesize, dst,
                          dib.data());
        int bgr[3];
        PixelAt(dst, dib, dst.width / 2, dst.height / 2, bgr);
        EXPECT_NEAR(bgr[1], ExpectedGrey(40, s.fullRange), 2);
    }
    av_log_set_callback(av_log_default_callback);
    EXPECT_EQ(warnings, 0);
}

}  // namespace
}  // namespace tarnwick
