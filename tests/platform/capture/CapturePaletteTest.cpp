// Palettes: the RIFF "PAL " file byte for byte, the quantiser over sampled frames, and the
// palette applied to the capture window's 8-bit output.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <utility>

#include "platform/MemorySettingsStore.h"
#include "platform/capture/CaptureWindow.h"
#include "platform/capture/PaletteBuilder.h"
#include "platform/capture/RiffFiles.h"
#include "platform/capture/TestCamera.h"

namespace tarnwick {
namespace {

// Builds the entry in RGBQUAD's own blue, green, red, reserved byte order.
RGBQUAD Rgb(int r, int g, int b) {
    return RGBQUAD{static_cast<BYTE>(b), static_cast<BYTE>(g), static_cast<BYTE>(r), 0};
}

// Compares colour only; the fourth byte, which carries the entry's flags in the file, is ignored.
bool Same(const RGBQUAD& a, const RGBQUAD& b) {
    return a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue;
}

// Size 24 = 4 for the form type + 8 for the data chunk header + 12 of data; data 12 = 2 bytes of
// version + 2 of count + 2 entries of 4. The version 0x300 is stored little-endian as 00 03.
TEST(PaletteFile, IsARiffPalChunkWithALogicalPalette) {
    const std::vector<std::uint8_t> bytes = PaletteFile({Rgb(1, 2, 3), Rgb(250, 128, 0)});
    const std::vector<std::uint8_t> expected = {
        'R',  'I',  'F', 'F', 24, 0, 0, 0,  // RIFF, size of what follows
        'P',  'A',  'L', ' ',               // form type
        'd',  'a',  't', 'a', 12, 0, 0, 0,  // data chunk: 4 + 2 entries of 4
        0x00, 0x03, 2,   0,                 // version 0x300, 2 entries
        1,    2,    3,   0,                 // red, green, blue, flags
        250,  128,  0,   0};
    EXPECT_EQ(bytes, expected);
    // Reading the written bytes back must give the same two colours in the same order.
    const auto back = ReadPaletteFile(bytes);
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->size(), 2u);
    EXPECT_TRUE(Same((*back)[0], Rgb(1, 2, 3)));
    EXPECT_TRUE(Same((*back)[1], Rgb(250, 128, 0)));
}

TEST(PaletteFile, BytesThatAreNoPaletteAreRefused) {
    // The one-entry file is 28 bytes: byte 21 is the high byte of the version, bytes 22 and 23 are
    // the entry count, and bytes 24 to 27 hold the entry.
    std::vector<std::uint8_t> good = PaletteFile({Rgb(9, 9, 9)});
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases = {
        {"empty", {}}, {"an AVI header", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}}};
    auto changed = [&](std::size_t at, std::uint8_t v) {
        auto b = good;
        b[at] = v;
        return b;
    };
    // Version 0x200 in place of 0x300; count 0; count 2 when the chunk holds one entry; and the
    // last five bytes dropped, which removes the entry and part of the count.
    cases.push_back({"version 0x200", changed(21, 0x02)});
    cases.push_back({"no entries", changed(22, 0)});
    cases.push_back({"more entries than the chunk holds", changed(22, 2)});
    cases.push_back({"cut short", std::vector<std::uint8_t>(good.begin(), good.end() - 5)});
    for (const Case& c : cases) EXPECT_FALSE(ReadPaletteFile(c.bytes).has_value()) << c.what;
}

TEST(PaletteBuilder, FewColoursComeOutExactlyAndDarkestFirst) {
    // A 4 x 2 picture of four colours (24 bits, bottom-up rows of 12 bytes).
    const DibFormat f{4, 2, 24};
    // At 4 pixels of 3 bytes, each row is 12 bytes, already a multiple of 4, so the image is 24
    // bytes.
    std::vector<std::uint8_t> dib(f.imageBytes());
    const RGBQUAD colours[] = {Rgb(200, 30, 30), Rgb(10, 10, 10), Rgb(240, 240, 240),
                               Rgb(20, 120, 220)};
    // Pixel i goes to row i / 4 from the top and column i % 4, so each of the two rows holds the
    // four colours in the same order.
    for (int i = 0; i < 8; ++i) {
        const RGBQUAD& c = colours[i % 4];
        std::uint8_t* p = f.topRow(dib.data(), i / 4) + (i % 4) * 3;
        p[0] = c.rgbBlue;
        p[1] = c.rgbGreen;
        p[2] = c.rgbRed;
    }
    PaletteBuilder b;
    b.add(f, dib.data(), {});
    // Asking for 16 entries with only 4 colours present gives exactly those 4, sorted so that
    // (10,10,10) comes first and (240,240,240) last.
    const auto entries = b.make(16);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_TRUE(Same(entries[0], Rgb(10, 10, 10)));
    EXPECT_TRUE(Same(entries[3], Rgb(240, 240, 240)));
    for (std::size_t i = 1; i < entries.size(); ++i) {
        EXPECT_LE(Brightness(entries[i - 1]), Brightness(entries[i]));
    }
    // Fewer entries than colours: as many as asked for, still darkest first.
    const auto two = b.make(2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_LT(Brightness(two[0]), Brightness(two[1]));
}

TEST(GreyToIndex, RisesWithBrightness) {
    std::vector<RGBQUAD> entries = {Rgb(255, 255, 255), Rgb(0, 0, 0), Rgb(200, 0, 0),
                                    Rgb(0, 200, 0)};
    // After sorting, black is index 0 and white index 3, so grey 0 must map to 0 and grey 255 to
    // 3, with the map never falling in between.
    SortByBrightness(entries);
    const auto map = GreyToIndex(entries);
    EXPECT_EQ(map[0], 0);
    EXPECT_EQ(map[255], 3);
    for (int g = 1; g < 256; ++g) EXPECT_LE(map[g - 1], map[g]) << g;
}

// The test camera at 200 frames a second, so that 100 sampled frames take half a second.
struct FastCamera {
    QTemporaryDir dir;
    MemorySettingsStore settings;
    std::unique_ptr<CaptureService> service;
    QWidget parent;
    std::unique_ptr<CaptureWindow> window;
    explicit FastCamera(int bits) {
        // The rate is stored before the service and its driver are made, so the test camera
        // created by the factory sees 200.
        settings.SaveSetting(kAppTitle, "test camera", "fps", "200");
        service = std::make_unique<CaptureService>(
            &settings, nullptr,
            std::vector<DriverEntry>{DriverEntry{
                "cam", "1", [this] { return std::make_unique<TestCameraDriver>(&settings); }}});
        window = std::make_unique<CaptureWindow>(*service, &parent);
        EXPECT_TRUE(window->driverConnect(0));
        EXPECT_TRUE(window->setVideoFormat(DibFormat{160, 120, bits}.header()));
        window->setPreview(false);
    }
};

TEST(CaptureWindowPalette, AutoPaletteOfTheLivePictureMapsThe8BitOutput) {
    FastCamera colour(24);
    // Samples 100 frames and asks for at most 16 entries; the result must lie between 2 and 16
    // entries, darkest first.
    ASSERT_TRUE(colour.window->paletteAuto(100, 16));
    const std::vector<RGBQUAD> made = colour.window->palette();
    ASSERT_GE(made.size(), 2u);
    ASSERT_LE(made.size(), 16u);
    for (std::size_t i = 1; i < made.size(); ++i) {
        EXPECT_LE(Brightness(made[i - 1]), Brightness(made[i]));
    }
    // Saved and loaded into an 8-bit window: its frames hold indices of that palette.
    const std::string pal = colour.dir.filePath("live.pal").toStdString();
    ASSERT_TRUE(colour.window->paletteSave(pal));
    FastCamera grey(8);
    ASSERT_TRUE(grey.window->paletteOpen(pal));
    ASSERT_TRUE(grey.window->grabFrame());
    const RawFrame& raw = grey.window->lastFrame();
    ASSERT_FALSE(raw.empty());
    // Every byte of the 8-bit frame must be an index below the size of the loaded palette.
    for (std::uint32_t i = 0; i < raw.header.biSizeImage; ++i) {
        ASSERT_LT(raw.bits[i], made.size()) << "byte " << i;
    }
    EXPECT_EQ(grey.window->currentImage().format(), QImage::Format_Indexed8);
}

TEST(CaptureWindowPalette, ManualFramesMakeThePaletteOnlyAtTheEnd) {
    FastCamera cam(24);
    const std::vector<RGBQUAD> before = cam.window->palette();
    EXPECT_TRUE(before.empty());
    // With nothing sampled, ending a manual run fails.
    EXPECT_FALSE(cam.window->paletteManual(false, 64));  // nothing sampled yet
    // Each true call samples one frame; the palette stays empty until the run ends with false.
    ASSERT_TRUE(cam.window->paletteManual(true, 64));
    ASSERT_TRUE(cam.window->paletteManual(true, 64));
    EXPECT_TRUE(cam.window->palette().empty());
    ASSERT_TRUE(cam.window->paletteManual(false, 64));
    EXPECT_FALSE(cam.window->palette().empty());
    EXPECT_LE(cam.window->palette().size(), 64u);
}

TEST(CaptureWindowPalette, SavingWithoutAPaletteGivesTheGreyLevels) {
    FastCamera cam(8);
    const std::string pal = cam.dir.filePath("grey.pal").toStdString();
    // With no palette set, saving writes the 256 grey levels: 8 RIFF header + 4 form type + 8
    // chunk header + 4 version and count + 1024 entry bytes = 1048. Entry i starts at 24 + 4i,
    // with red at its first byte and blue at its third, both equal to i.
    ASSERT_TRUE(cam.window->paletteSave(pal));
    QFile f(QString::fromStdString(pal));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_EQ(bytes.size(), 8 + 4 + 8 + 4 + 256 * 4);
    EXPECT_EQ(bytes.left(4), "RIFF");
    EXPECT_EQ(bytes.mid(8, 8), "PAL data");
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(static_cast<std::uint8_t>(bytes[24 + i * 4]), i);
        EXPECT_EQ(static_cast<std::uint8_t>(bytes[24 + i * 4 + 2]), i);
    }
    // Opening a file that does not exist fails.
    EXPECT_FALSE(cam.window->paletteOpen(cam.dir.filePath("missing.pal").toStdString()));
}

TEST(CaptureWindowPalette, AnEightBitPictureIsSampledFromItsBrightnessNotFromThePaletteShown) {
    // Sampling the output that the palette already maps would only give that palette back: a
    // coarse palette could never be refined from the live picture.
    const std::vector<RGBQUAD> coarse = {Rgb(40, 10, 10), Rgb(120, 60, 20), Rgb(200, 180, 90),
                                         Rgb(250, 240, 200)};
    const std::pair<const char*, std::function<bool(CaptureWindow&)>> ways[] = {
        {"auto", [](CaptureWindow& w) { return w.paletteAuto(10, 64); }},
        {"manual",
         [](CaptureWindow& w) {
             return w.paletteManual(true, 64) && w.paletteManual(true, 64) &&
                    w.paletteManual(false, 64);
         }},
    };
    for (const auto& [way, sample] : ways) {
        FastCamera grey(8);
        const QString pal = grey.dir.filePath(QStringLiteral("coarse.pal"));
        QFile file(pal);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const std::vector<std::uint8_t> bytes = PaletteFile(coarse);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        file.close();
        ASSERT_TRUE(grey.window->paletteOpen(pal.toStdString())) << way;
        ASSERT_EQ(grey.window->palette().size(), coarse.size()) << way;

        ASSERT_TRUE(sample(*grey.window)) << way;
        const std::vector<RGBQUAD>& made = grey.window->palette();
        // Each coarse entry is coloured (no entry has equal red, green and blue), so an all-grey
        // result with more entries shows that the new palette came from the picture's brightness
        // levels and kept none of the coarse colours.
        EXPECT_GT(made.size(), coarse.size()) << way;
        EXPECT_LE(made.size(), 64u) << way;
        for (const RGBQUAD& q : made) {
            EXPECT_TRUE(q.rgbRed == q.rgbGreen && q.rgbGreen == q.rgbBlue)
                << way << ": " << int(q.rgbRed) << "," << int(q.rgbGreen) << "," << int(q.rgbBlue);
        }
    }
}

}  // namespace
}  // namespace tarnwick
