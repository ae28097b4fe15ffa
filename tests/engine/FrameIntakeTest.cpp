// Frame intake: gamma table, copying the watch box out of a frame, brightness range, slots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "EngineRig.h"
#include "core/AppError.h"

namespace tarnwick::test {
namespace {

struct GammaCase {
    float gamma;
    int index;
    int value;
};

TEST(GammaTable, WorkedEntries) {
    const GammaCase cases[] = {
        {0.5f, 16, 1},
        {0.5f, 64, 16},
        {0.5f, 128, 64},
        {0.5f, 192, 145},
        {0.5f, 255, 255},
        {2.0f, 1, 16},
        {2.0f, 64, 128},
        {2.0f, 128, 181},
        {2.0f, 255, 255},
        {2.0f, 0, 0},
        // 255^(1/gamma) is the exact power rounded once to single precision. A
        // single-precision power routine may miss that by one unit in the last place, which
        // moves these entries, whose exact values lie within 1e-5 of a half, to the other side.
        {1.33039105f, 70, 97},
        {1.90047705f, 163, 202},
        {5.17048788f, 214, 246},
        {9.70236397f, 223, 252},
    };
    for (const GammaCase& c : cases) {
        EngineRig rig(Quiet(), 320, 240, 8, EngineRig::Whole(4, 4));
        float gamma = c.gamma;
        rig.engine.BuildGammaTable(gamma);
        EXPECT_EQ(rig.engine.GammaTable[c.index], c.value)
            << "gamma " << c.gamma << " i " << c.index;
        EXPECT_EQ(gamma, c.gamma);
    }
}

TEST(GammaTable, GammaOneIsIdentity) {
    EngineRig rig(Quiet(), 320, 240, 8, EngineRig::Whole(4, 4));
    float gamma = 1.0f;
    rig.engine.BuildGammaTable(gamma);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(rig.engine.GammaTable[i], i);
    }
}

TEST(GammaTable, GammaNotAboveZeroBecomesHalf) {
    EngineRig half(Quiet(), 320, 240, 8, EngineRig::Whole(4, 4));
    float g = 0.5f;
    half.engine.BuildGammaTable(g);
    for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        MotionParameters p = Quiet();
        p.VideoGamma = bad;
        EngineRig rig(p, 320, 240, 8, EngineRig::Whole(4, 4));
        rig.engine.SetWatchArea();
        EXPECT_EQ(rig.pars.VideoGamma, 0.5f);
        EXPECT_EQ(rig.engine.GammaTable, half.engine.GammaTable);
    }
}

// First byte of each pixel of a frame: a value that tells row and column apart.
std::uint8_t Marker(int storedRow, int column) {
    return static_cast<std::uint8_t>(storedRow * 7 + column * 3 + 1);
}

// A frame whose pixels carry Marker in their first byte and 0xAA in the others.
std::vector<std::uint8_t> MarkedFrame(int width, int height, int bits) {
    const int bpp = bits / 8;
    const std::size_t stride = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
    std::vector<std::uint8_t> frame(stride * height, 0xAA);
    for (int r = 0; r < height; ++r) {
        for (int x = 0; x < width; ++x) {
            frame[stride * r + static_cast<std::size_t>(bpp) * x] = Marker(r, x);
        }
    }
    return frame;
}

struct MappingCase {
    int bits;
    int biHeight;
    int firstStoredRow;  // stored row that Luma row 0 comes from
    int rowStep;         // stored row of Luma row y = first + step * y
};

TEST(CopyFrameToLuma, RowMappingBothWaysAtEveryDepth) {
    // A 320 x 240 frame, box at left 10, top 20: Luma row 0 is stored row 219 bottom-up
    // and stored row 20 top-down.
    const MappingCase cases[] = {
        {8, 240, 219, -1},  {8, -240, 20, 1},  {16, 240, 219, -1}, {16, -240, 20, 1},
        {24, 240, 219, -1}, {24, -240, 20, 1}, {32, 240, 219, -1}, {32, -240, 20, 1},
    };
    for (const MappingCase& c : cases) {
        EngineRig rig(Quiet(), 320, c.biHeight, c.bits, WatchRect{10, 20, 31, 17});
        rig.engine.SetWatchArea();
        const std::vector<std::uint8_t> frame = MarkedFrame(320, 240, c.bits);
        rig.engine.CopyFrameToLuma(rig.engine.Current(), frame.data(), frame.size());
        const Plane& luma = rig.engine.Current().Luma;
        for (int y = 0; y < 17; ++y) {
            for (int x = 0; x < 31; ++x) {
                std::uint8_t expected = Marker(c.firstStoredRow + c.rowStep * y, 10 + x);
                if (c.bits == 16) {
                    expected = static_cast<std::uint8_t>((expected & 31) * 8);
                }
                ASSERT_EQ(luma(x, y), expected)
                    << c.bits << " bits, height " << c.biHeight << ", x " << x << " y " << y;
            }
        }
    }
}

TEST(CopyFrameToLuma, RowsArePaddedToWholeWords) {
    // 322 points at 24 bits: 966 bytes, stored as 968; row r starts at 968 r.
    std::vector<std::uint8_t> frame(968 * 3, 0xEE);
    for (int r = 0; r < 3; ++r) {
        for (int x = 0; x < 322; ++x) {
            frame[968 * r + 3 * x] = static_cast<std::uint8_t>(r * 50 + x % 11);
        }
    }
    EngineRig rig(Quiet(), 322, -3, 24, WatchRect{0, 0, 322, 3});
    rig.engine.SetWatchArea();
    rig.engine.CopyFrameToLuma(rig.engine.Current(), frame.data(), frame.size());
    for (int r = 0; r < 3; ++r) {
        for (int x = 0; x < 322; ++x) {
            ASSERT_EQ(rig.engine.Current().Luma(x, r), r * 50 + x % 11) << x << "," << r;
        }
    }
}

TEST(CopyFrameToLuma, SixteenBitPixelsGiveTheirBlueBitsTimesEight) {
    struct Case {
        std::uint8_t low, high, luma;
    };
    const Case cases[] = {{0xFF, 0x00, 248}, {0xE0, 0x7F, 0}, {0x01, 0xFF, 8}, {0x1F, 0x80, 248}};
    for (const Case& c : cases) {
        EngineRig rig(Quiet(), 2, -1, 16, WatchRect{0, 0, 2, 1});
        rig.engine.SetWatchArea();
        const std::uint8_t frame[4] = {c.low, c.high, 0, 0};
        rig.engine.CopyFrameToLuma(rig.engine.Current(), frame, sizeof frame);
        EXPECT_EQ(rig.engine.Current().Luma(0, 0), c.luma) << int{c.low};
    }
}

// The format is taken once per run: a source that changes its frame size under a running
// detector gives frames that are either read with the run's format or, when too short for it,
// not read at all.
TEST(CopyFrameToLuma, FormatIsKeptForTheRunAndShortFramesAreNotRead) {
    EngineRig rig(Quiet(), 4, -2, 8, WatchRect{0, 0, 4, 2});
    rig.engine.SetWatchArea();
    rig.format = VideoFrameFormat{640, 480, 32};  // changed behind the running engine's back
    const std::vector<std::uint8_t> whole(8, 5);
    EXPECT_TRUE(rig.engine.CopyFrameToLuma(rig.engine.Current(), whole.data(), whole.size()));
    EXPECT_EQ(rig.engine.Current().Luma(3, 1), 5);
    const std::vector<std::uint8_t> shortFrame(7, 9);
    EXPECT_FALSE(
        rig.engine.CopyFrameToLuma(rig.engine.Current(), shortFrame.data(), shortFrame.size()));
    EXPECT_FALSE(rig.engine.CopyFrameToLuma(rig.engine.Current(), shortFrame.data(), 0));
    EXPECT_EQ(rig.engine.Current().Luma(3, 1), 5);
    EXPECT_EQ(rig.engine.ShortFrames, 2);
    // The next run takes the new format: the old size is short now.
    rig.engine.SetWatchArea();
    EXPECT_EQ(rig.engine.ShortFrames, 0);
    EXPECT_FALSE(rig.engine.CopyFrameToLuma(rig.engine.Current(), whole.data(), whole.size()));
    const std::vector<std::uint8_t> big(640 * 480 * 4, 7);
    EXPECT_TRUE(rig.engine.CopyFrameToLuma(rig.engine.Current(), big.data(), big.size()));
    EXPECT_EQ(rig.engine.Current().Luma(0, 0), 7);
}

// No frame is read by an engine whose run is not set up: before the first SetWatchArea, and
// after one that refused the format (a larger frame of the new size would be read with planes
// of the old box).
TEST(CopyFrameToLuma, NothingIsReadWithoutASetUpRun) {
    struct Case {
        const char* name;
        bool setUpFirst;
        VideoFrameFormat refused;
    };
    const Case cases[] = {
        {"never set up", false, {}},
        {"box outside the new frame", true, VideoFrameFormat{2, -2, 8}},
        {"new depth unreadable", true, VideoFrameFormat{4, -2, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineRig rig(Quiet(), 4, -2, 8, WatchRect{0, 0, 4, 2});
        if (c.setUpFirst) {
            rig.engine.SetWatchArea();
            rig.format = c.refused;
            EXPECT_THROW(rig.engine.SetWatchArea(), AppError);
        }
        const std::vector<std::uint8_t> frame(4096, 5);
        EXPECT_FALSE(rig.engine.CopyFrameToLuma(rig.engine.Current(), frame.data(), frame.size()));
        EXPECT_FALSE(
            rig.engine.CopyFrameToLuma(rig.engine.Current(), frame.data(), frame.size(), 64));
    }
}

// Rows handed on as a decoder left them (top-down, a stride of their own, whatever the format's
// row order says): the box is read from the same picture rows as from the DIB of that picture,
// and a frame that does not hold the box's last row at that stride is not read.
TEST(CopyFrameToLuma, TopDownRowsOfTheirOwnStrideReadTheSamePicture) {
    struct Case {
        int bits;
        WatchRect box;
        std::ptrdiff_t stride;  // above the DIB's own row bytes
    };
    const Case cases[] = {
        {8, WatchRect{0, 0, 320, 240}, 384},
        {8, WatchRect{10, 20, 31, 17}, 352},
        {24, WatchRect{10, 20, 31, 17}, 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits, stride " + std::to_string(c.stride));
        const int bpp = c.bits / 8;
        const std::vector<std::uint8_t> dib = MarkedFrame(320, 240, c.bits);
        const std::size_t dibStride = (320u * c.bits + 31) / 32 * 4;
        // The same picture top-down: picture row y is the DIB's stored row 239 - y.
        std::vector<std::uint8_t> rows(static_cast<std::size_t>(c.stride) * 240, 0x55);
        for (int y = 0; y < 240; ++y) {
            std::copy_n(dib.begin() + static_cast<std::ptrdiff_t>(dibStride) * (239 - y), 320 * bpp,
                        rows.begin() + c.stride * y);
        }
        EngineRig fromDib(Quiet(), 320, 240, c.bits, c.box);
        fromDib.engine.SetWatchArea();
        ASSERT_TRUE(
            fromDib.engine.CopyFrameToLuma(fromDib.engine.Current(), dib.data(), dib.size()));
        EngineRig fromRows(Quiet(), 320, 240, c.bits, c.box);
        fromRows.engine.SetWatchArea();
        ASSERT_TRUE(fromRows.engine.CopyFrameToLuma(fromRows.engine.Current(), rows.data(),
                                                    rows.size(), c.stride));
        const Plane& want = fromDib.engine.Current().Luma;
        const Plane& got = fromRows.engine.Current().Luma;
        for (int y = 0; y < want.Height(); ++y) {
            for (int x = 0; x < want.Width(); ++x) {
                ASSERT_EQ(got(x, y), want(x, y)) << "x " << x << " y " << y;
            }
        }
        // One byte short of the box's last row, or rows narrower than the picture: not read.
        const std::size_t need =
            static_cast<std::size_t>(c.stride) * (c.box.BoxTop + c.box.BoxHeight - 1) +
            static_cast<std::size_t>(bpp) * (c.box.BoxLeft + c.box.BoxWidth);
        std::vector<std::uint8_t> other(rows.size(), 0x11);
        EXPECT_FALSE(fromRows.engine.CopyFrameToLuma(fromRows.engine.Current(), other.data(),
                                                     need - 1, c.stride));
        EXPECT_FALSE(fromRows.engine.CopyFrameToLuma(fromRows.engine.Current(), other.data(),
                                                     other.size(), 320 * bpp - 1));
        EXPECT_EQ(fromRows.engine.ShortFrames, 2);
        EXPECT_EQ(got(0, 0), want(0, 0));
        EXPECT_TRUE(fromRows.engine.CopyFrameToLuma(fromRows.engine.Current(), other.data(), need,
                                                    c.stride));
        EXPECT_EQ(got(0, 0), 0x11);
    }
}

TEST(SetWatchArea, PlanesHaveTheBoxSizeExactly) {
    EngineRig rig(Quiet(), 320, 240, 24, WatchRect{3, 5, 161, 121});
    rig.engine.SetWatchArea();
    MotionEngine& e = rig.engine;
    EXPECT_EQ(e.WatchLeft, 3);
    EXPECT_EQ(e.WatchTop, 5);
    EXPECT_EQ(e.WatchWidth, 161);
    EXPECT_EQ(e.WatchHeight, 121);
    for (const FrameImages* f : {&e.FrameSlots[0], &e.FrameSlots[1], &e.ChangeImages}) {
        for (const Plane* p : {&f->Luma, &f->Raw, &f->BoldEdge}) {
            EXPECT_EQ(p->Width(), 161);
            EXPECT_EQ(p->Height(), 121);
            EXPECT_EQ(p->Size(), 161u * 121u);
        }
    }
    EXPECT_EQ(e.GreyColours[0], 0x000000u);
    EXPECT_EQ(e.GreyColours[128], 0x808080u);
    EXPECT_EQ(e.GreyColours[255], 0xFFFFFFu);
}

TEST(SetWatchArea, StartsWithFreshZeroPlanes) {
    EngineRig rig(Quiet(), 8, -8, 8, EngineRig::Whole(8, 8));
    rig.engine.SetWatchArea();
    rig.engine.FrameSlots[1].BoldEdge(2, 2) = 255;
    rig.engine.ChangeImages.Luma(3, 3) = 255;
    rig.engine.SwapFrameImages();
    rig.engine.SetWatchArea();
    EXPECT_EQ(rig.engine.FrameSlots[1].BoldEdge(2, 2), 0);
    EXPECT_EQ(rig.engine.ChangeImages.Luma(3, 3), 0);
    EXPECT_EQ(rig.engine.CurrentSlot, 0);
    EXPECT_EQ(rig.engine.PreviousSlot, 0);
}

// Large frames used to be out of reach because sizes were computed in 16 bits; every frame
// up to 4096 x 4096 must work.
TEST(SetWatchArea, LargeFramesWork) {
    struct Case {
        int width, height, bits;
    };
    for (const Case& c :
         {Case{1366, 8, 24}, Case{1280, 720, 32}, Case{1920, 1080, 24}, Case{4096, 4, 32}}) {
        EngineRig rig(LoaderDefaults(), c.width, c.height, c.bits,
                      EngineRig::Whole(c.width, c.height));
        rig.engine.SetWatchArea();
        const std::vector<std::uint8_t> frame = MarkedFrame(c.width, c.height, c.bits);
        rig.engine.CopyFrameToLuma(rig.engine.Current(), frame.data(), frame.size());
        rig.engine.ProcessFrame();
        rig.engine.UpdateAttention();
        const Plane& luma = rig.engine.Current().Luma;
        // Bottom-up: Luma row 0 is the last stored row.
        EXPECT_EQ(luma(c.width - 1, 0), Marker(c.height - 1, c.width - 1)) << c.width;
        EXPECT_EQ(luma(0, c.height - 1), Marker(0, 0)) << c.width;
    }
}

TEST(SetWatchArea, BoxOutsideTheFrameIsRefused) {
    const WatchRect boxes[] = {{-1, 0, 10, 10},  {0, -1, 10, 10}, {311, 0, 10, 10},
                               {0, 231, 10, 10}, {0, 0, -2, 10},  {0, 0, 321, 240}};
    for (const WatchRect& box : boxes) {
        EngineRig rig(Quiet(), 320, 240, 24, box);
        try {
            rig.engine.SetWatchArea();
            ADD_FAILURE() << "box " << box.BoxLeft << "," << box.BoxTop << " accepted";
        } catch (const AppError& e) {
            EXPECT_EQ(e.source(), "mMotion");
        }
    }
    EngineRig exact(Quiet(), 320, -240, 24, WatchRect{310, 230, 10, 10});
    EXPECT_NO_THROW(exact.engine.SetWatchArea());
}

TEST(FrameSlots, AlternateAfterTheFirstFrame) {
    EngineRig rig(Quiet(), 8, -8, 8, EngineRig::Whole(8, 8));
    rig.engine.SetWatchArea();
    EXPECT_EQ(rig.engine.CurrentSlot, 0);
    EXPECT_EQ(rig.engine.PreviousSlot, 0);
    const int expected[][2] = {{1, 0}, {0, 1}, {1, 0}};
    for (const auto& e : expected) {
        rig.engine.SwapFrameImages();
        EXPECT_EQ(rig.engine.CurrentSlot, e[0]);
        EXPECT_EQ(rig.engine.PreviousSlot, e[1]);
    }
}

TEST(BrightnessRange, MeasuredOnlyWhenSomethingNeedsIt) {
    struct Case {
        float gamma;
        bool view0, edgeRelative, lumaRelative, minDelta;
        bool measured;
    };
    const Case cases[] = {
        {1.0f, false, false, false, false, false}, {1.0f, true, false, false, false, true},
        {1.0f, false, true, false, false, true},   {1.0f, false, false, true, false, true},
        {1.0f, false, false, false, true, true},   {0.5f, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        MotionParameters p = Quiet();
        p.VideoGamma = c.gamma;
        p.EdgeLevelRelative = c.edgeRelative;
        p.LumaLevelRelative = c.lumaRelative;
        p.DetectLumaMinDelta = c.minDelta;
        EngineRig rig(p, 4, -2, 8, EngineRig::Whole(4, 2));
        rig.shown[ViewLuma] = c.view0;
        rig.engine.SetWatchArea();
        rig.engine.Current().LumaMin = 77;  // stale values of an earlier frame
        rig.engine.Current().LumaMax = 88;
        const std::vector<std::uint8_t> frame = {10, 20, 30, 40, 50, 60, 70, 255};
        rig.Copy(frame);
        rig.engine.ProcessFrame();
        if (c.measured) {
            const int min = rig.engine.GammaTable[10];
            EXPECT_EQ(rig.engine.Current().LumaMin, min);
            EXPECT_EQ(rig.engine.Current().LumaMax, 255);
            EXPECT_EQ(rig.engine.LumaDelta, 255 - min);
        } else {
            EXPECT_EQ(rig.engine.LumaDelta, -1);
            EXPECT_EQ(rig.engine.Current().LumaMin, 77);
            EXPECT_EQ(rig.engine.Current().LumaMax, 88);
        }
    }
}

TEST(BrightnessRange, GammaIsAppliedToTheLumaPlane) {
    MotionParameters p = Quiet();
    p.VideoGamma = 2.0f;
    EngineRig rig(p, 4, -1, 8, EngineRig::Whole(4, 1));
    rig.engine.SetWatchArea();
    const std::vector<std::uint8_t> frame = {1, 64, 128, 255};
    rig.Copy(frame);
    rig.engine.ProcessFrame();
    const Plane& luma = rig.engine.Current().Luma;
    EXPECT_EQ(luma(0, 0), 16);
    EXPECT_EQ(luma(1, 0), 128);
    EXPECT_EQ(luma(2, 0), 181);
    EXPECT_EQ(luma(3, 0), 255);
    EXPECT_EQ(rig.engine.Current().LumaMin, 16);
    EXPECT_EQ(rig.engine.LumaDelta, 255 - 16);
}

TEST(BrightnessRange, EmptyPlaneGivesTheStartValuesAndAModularSpread) {
    MotionParameters p = Quiet();
    p.DetectLumaMinDelta = true;
    EngineRig rig(p, 4, 4, 8, WatchRect{0, 0, 0, 0});
    rig.engine.SetWatchArea();
    rig.engine.ProcessFrame();
    EXPECT_EQ(rig.engine.Current().LumaMin, 255);
    EXPECT_EQ(rig.engine.Current().LumaMax, 0);
    EXPECT_EQ(rig.engine.LumaDelta, 1);  // (0 - 255) modulo 256
}

}  // namespace
}  // namespace tarnwick::test
