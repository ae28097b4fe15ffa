// The display rows of 24-bit DIBs: every pixel the DIB's blue, green and red at its place
// counted from the top, with a fourth byte of 255, for widths with and without row padding and
// the odd ends of the converter's SIMD runs; a change of size remakes the converter.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/capture/DisplayConverter.h"

namespace tarnwick {
namespace {

struct Size {
    int width, height;
};

TEST(DisplayConverter, EveryPixelIsTheDibPixelAtItsPlaceFromTheTop) {
    // One converter for all: each size after another remakes it.
    DisplayConverter converter;
    std::mt19937 random(18);
    for (const Size s : {Size{640, 480}, Size{1, 1}, Size{7, 3}, Size{17, 5}, Size{33, 2},
                         Size{638, 479}, Size{640, 480}}) {
        SCOPED_TRACE(testing::Message() << s.width << "x" << s.height);
        const DibFormat f{s.width, s.height, 24};
        std::vector<std::uint8_t> dib(f.imageBytes());
        for (auto& b : dib) b = static_cast<std::uint8_t>(random());
        // Rows with room to spare, marked, so that a write past a row's pixels shows.
        const int rowBytes = s.width * 4 + 8;
        std::vector<std::uint8_t> rows(static_cast<std::size_t>(rowBytes) * s.height, 0xA5);
        ASSERT_TRUE(converter.toRgb32(f, dib.data(), rows.data(), rowBytes));
        int wrong = 0;
        for (int y = 0; y < s.height; ++y) {
            const std::uint8_t* in = f.topRow(dib.data(), y);
            const std::uint8_t* out = rows.data() + static_cast<std::size_t>(y) * rowBytes;
            for (int x = 0; x < s.width; ++x) {
                const std::uint8_t want[4] = {in[3 * x], in[3 * x + 1], in[3 * x + 2], 255};
                for (int c = 0; c < 4; ++c) wrong += out[4 * x + c] != want[c];
            }
            for (int k = s.width * 4; k < rowBytes; ++k) wrong += out[k] != 0xA5;
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(DisplayConverter, OnlyTwentyFourBitFramesAreConverted) {
    DisplayConverter converter;
    std::vector<std::uint8_t> dib(DibFormat{4, 4, 32}.imageBytes(), 7);
    std::vector<std::uint8_t> rows(4 * 4 * 4, 0xA5);
    for (int bits : {8, 16, 32}) {
        EXPECT_FALSE(converter.toRgb32(DibFormat{4, 4, bits}, dib.data(), rows.data(), 16));
    }
    EXPECT_EQ(rows, std::vector<std::uint8_t>(4 * 4 * 4, 0xA5));
}

}  // namespace
}  // namespace tarnwick
