// Camera format choice and frame conversion, with buffers laid out as a camera delivers them
// (no device is needed).
#include <gtest/gtest.h>
#include <linux/videodev2.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/capture/V4l2Driver.h"

extern "C" {
#include <libavcodec/avcodec.h>
}
#include "support/MediaTools.h"

namespace tarnwick {
namespace {

TEST(V4l2Format, ChoosesSizeThenCheapestLayout) {
    const std::vector<V4l2FormatOffer> cam = {
        {V4L2_PIX_FMT_MJPEG, 1280, 720, false}, {V4L2_PIX_FMT_MJPEG, 640, 480, false},
        {V4L2_PIX_FMT_YUYV, 640, 480, false},   {V4L2_PIX_FMT_YUYV, 320, 240, false},
        {V4L2_PIX_FMT_BGR24, 640, 480, true},   {V4L2_PIX_FMT_BGR24, 1280, 720, true},
    };
    struct Case {
        FrameSize wanted;
        V4l2FormatOffer expected;
    };
    const Case cases[] = {
        {{640, 480}, {V4L2_PIX_FMT_YUYV, 640, 480, false}},      // own raw layout first
        {{1280, 720}, {V4L2_PIX_FMT_MJPEG, 1280, 720, false}},   // only JPEG at that size
        {{400, 300}, {V4L2_PIX_FMT_YUYV, 640, 480, false}},      // smallest larger size
        {{1920, 1080}, {V4L2_PIX_FMT_MJPEG, 1280, 720, false}},  // none larger: the largest
        {{160, 120}, {V4L2_PIX_FMT_YUYV, 320, 240, false}},
    };
    for (const Case& c : cases) {
        const auto got = chooseV4l2Format(cam, c.wanted);
        ASSERT_TRUE(got.has_value()) << c.wanted.width;
        EXPECT_EQ(*got, c.expected) << c.wanted.width << "x" << c.wanted.height;
    }
    // A layout that cannot be converted here: libv4l2's B, G, R conversion is used instead.
    const std::vector<V4l2FormatOffer> odd = {{V4L2_PIX_FMT_SGRBG8, 640, 480, false},
                                              {V4L2_PIX_FMT_BGR24, 640, 480, true}};
    EXPECT_EQ(chooseV4l2Format(odd, {640, 480}),
              (V4l2FormatOffer{V4L2_PIX_FMT_BGR24, 640, 480, true}));
    EXPECT_FALSE(chooseV4l2Format({{V4L2_PIX_FMT_SGRBG8, 640, 480, false}}, {640, 480}));
    EXPECT_FALSE(chooseV4l2Format({}, {640, 480}));
}

// YUYV and NV12 at 8 bits: the luma bytes unchanged, bottom-up, rows padded.
TEST(V4l2Convert, EightBitTakesTheLumaBytes) {
    const int w = 6, h = 4;
    for (std::uint32_t layout : {V4L2_PIX_FMT_YUYV, V4L2_PIX_FMT_NV12}) {
        const bool yuyv = layout == V4L2_PIX_FMT_YUYV;
        const int bpl = yuyv ? w * 2 + 4 : w + 2;  // with padding at each row's end
        std::vector<std::uint8_t> buf(static_cast<std::size_t>(bpl) * h * (yuyv ? 1 : 2), 128);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                buf[y * bpl + (yuyv ? 2 * x : x)] = static_cast<std::uint8_t>(10 * y + x);
        const DibFormat dst{w, h, 8};
        std::vector<std::uint8_t> dib(dst.imageBytes(), 0xEE);
        V4l2FrameConverter conv;
        QString err;
        ASSERT_TRUE(conv.convert(layout, w, h, bpl, buf.data(), buf.size(), dst, dib.data(), &err))
            << err.toStdString();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) EXPECT_EQ(dst.topRow(dib.data(), y)[x], 10 * y + x);
        // A buffer cut short is refused.
        EXPECT_FALSE(
            conv.convert(layout, w, h, bpl, buf.data(), buf.size() / 2, dst, dib.data(), &err));
        EXPECT_TRUE(err.contains(QStringLiteral("неполный кадр"))) << err.toStdString();
    }
}

// RGB and BGR layouts at 24 bits: B, G, R bytes, bottom-up.
TEST(V4l2Convert, RgbLayoutsBecomeBgrDibs) {
    const int w = 5, h = 3, bpl = 16;
    std::vector<std::uint8_t> buf(static_cast<std::size_t>(bpl) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            buf[y * bpl + x * 3 + 0] = static_cast<std::uint8_t>(x * 40);
            buf[y * bpl + x * 3 + 1] = static_cast<std::uint8_t>(y * 60);
            buf[y * bpl + x * 3 + 2] = 7;
        }
    const DibFormat dst{w, h, 24};
    for (std::uint32_t layout : {V4L2_PIX_FMT_BGR24, V4L2_PIX_FMT_RGB24}) {
        std::vector<std::uint8_t> dib(dst.imageBytes());
        V4l2FrameConverter conv;
        ASSERT_TRUE(
            conv.convert(layout, w, h, bpl, buf.data(), buf.size(), dst, dib.data(), nullptr));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* p = dst.topRow(dib.data(), y) + x * 3;
                const bool bgr = layout == V4L2_PIX_FMT_BGR24;
                EXPECT_EQ(p[0], bgr ? x * 40 : 7);
                EXPECT_EQ(p[1], y * 60);
                EXPECT_EQ(p[2], bgr ? 7 : x * 40);
            }
    }
}

// One 64x48 Motion JPEG frame of colour 0x3366CC, 4:2:2 full range as cameras send it; empty
// when ffmpeg could not make it.
QByteArray MotionJpegFrame() {
    QTemporaryDir dir;
    const QString jpg = dir.filePath("f.jpg");
    if (!testing::ffmpeg({"-f", "lavfi", "-i", "color=c=0x3366CC:size=64x48", "-frames:v", "1",
                          "-pix_fmt", "yuvj422p", jpg})) {
        return {};
    }
    QFile f(jpg);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A Motion JPEG frame as a camera sends it, decoded and scaled to the chosen format.
TEST(V4l2Convert, MotionJpegFramesAreDecoded) {
    const QByteArray bytes = MotionJpegFrame();
    ASSERT_FALSE(bytes.isEmpty());
    V4l2FrameConverter conv;
    // An empty buffer (a camera's dropped frame) is refused and leaves the decoder usable.
    {
        std::vector<std::uint8_t> dib(DibFormat{64, 48, 24}.imageBytes());
        EXPECT_FALSE(conv.convert(V4L2_PIX_FMT_MJPEG, 64, 48, 0,
                                  reinterpret_cast<const std::uint8_t*>(bytes.constData()), 0,
                                  DibFormat{64, 48, 24}, dib.data(), nullptr));
    }
    for (const DibFormat dst : {DibFormat{64, 48, 24}, DibFormat{32, 24, 32}}) {
        std::vector<std::uint8_t> dib(dst.imageBytes());
        QString err;
        ASSERT_TRUE(conv.convert(V4L2_PIX_FMT_MJPEG, 64, 48, 0,
                                 reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                 static_cast<std::size_t>(bytes.size()), dst, dib.data(), &err))
            << err.toStdString();
        const std::uint8_t* p =
            dst.topRow(dib.data(), dst.height / 2) + dst.width / 2 * (dst.bitCount / 8);
        EXPECT_NEAR(p[0], 0xCC, 6);
        EXPECT_NEAR(p[1], 0x66, 6);
        EXPECT_NEAR(p[2], 0x33, 6);
    }
    std::vector<std::uint8_t> dib(DibFormat{64, 48, 24}.imageBytes());
    QString err;
    EXPECT_FALSE(conv.convert(V4L2_PIX_FMT_MJPEG, 64, 48, 0,
                              reinterpret_cast<const std::uint8_t*>(bytes.constData()), 20,
                              DibFormat{64, 48, 24}, dib.data(), &err));
}

// Row length of the first plane: the device's value, or the least the layout needs when the
// device reports none or too little.
TEST(V4l2Convert, BytesPerLineFallsBackToTheLayoutsLeast) {
    struct Case {
        std::uint32_t layout;
        std::uint32_t reported;
        int expected;
    };
    const Case cases[] = {
        {V4L2_PIX_FMT_YUYV, 0, 1280},   {V4L2_PIX_FMT_YUYV, 1300, 1300},
        {V4L2_PIX_FMT_YUYV, 640, 1280}, {V4L2_PIX_FMT_GREY, 0, 640},
        {V4L2_PIX_FMT_NV12, 0, 640},    {V4L2_PIX_FMT_YUV420, 704, 704},
        {V4L2_PIX_FMT_RGB24, 0, 1920},  {V4L2_PIX_FMT_MJPEG, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(v4l2BytesPerLine(c.layout, 640, c.reported), c.expected)
            << c.layout << " " << c.reported;
    }
}

TEST(V4l2Devices, ListsNothingFromAFolderWithoutDevices) {
    QTemporaryDir dir;
    QFile(dir.filePath("video0")).open(QIODevice::WriteOnly);  // a plain file, not a device
    EXPECT_TRUE(listV4l2Devices(dir.path()).empty());
}

// A JPEG decoder that cannot be found or opened leaves nothing half made: every frame is
// refused with the reason, and a decoder that opens later decodes.
TEST(V4l2Convert, FailingJpegDecoderSetUpIsReportedAndRetried) {
    const QByteArray bytes = MotionJpegFrame();
    ASSERT_FALSE(bytes.isEmpty());
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    const auto length = static_cast<std::size_t>(bytes.size());
    const DibFormat dst{64, 48, 24};
    std::vector<std::uint8_t> dib(dst.imageBytes());
    struct Case {
        const char* name;
        JpegDecoderHooks hooks;
        const char* reason;
    };
    int opens = 0;
    const std::vector<Case> cases = {
        {"not found",
         {[] { return static_cast<const AVCodec*>(nullptr); }, {}},
         "нет декодера JPEG"},
        {"does not open",
         {{},
          [&](AVCodecContext*, const AVCodec*) {
              ++opens;
              return AVERROR(ENOMEM);
          }},
         "не удалось открыть декодер JPEG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        V4l2FrameConverter conv(c.hooks);
        for (int frame = 0; frame < 2; ++frame) {
            QString err;
            EXPECT_FALSE(
                conv.convert(V4L2_PIX_FMT_MJPEG, 64, 48, 0, data, length, dst, dib.data(), &err));
            EXPECT_TRUE(err.contains(QString::fromUtf8(c.reason))) << err.toStdString();
        }
    }
    EXPECT_EQ(opens, 2);  // tried again on the next frame
    // The same converter decodes once the decoder opens.
    bool failOpen = true;
    V4l2FrameConverter conv({{}, [&](AVCodecContext* ctx, const AVCodec* codec) {
                                 return failOpen ? AVERROR(EINVAL)
                                                 : avcodec_open2(ctx, codec, nullptr);
                             }});
    QString err;
    EXPECT_FALSE(conv.convert(V4L2_PIX_FMT_MJPEG, 64, 48, 0, data, length, dst, dib.data(), &err));
    failOpen = false;
    EXPECT_TRUE(conv.convert(V4L2_PIX_FMT_MJPEG, 64, 48, 0, data, length, dst, dib.data(), &err))
        << err.toStdString();
}

}  // namespace
}  // namespace tarnwick
