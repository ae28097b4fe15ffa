// The display rows of 24-bit DIBs: every pixel the DIB's blue, green and red at its place
// counted from the top, with a fourth byte of 255, for widths with and without row padding and
// the odd ends of the converter's SIMD runs; a change of size remakes the converter.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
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

// A frame buffer of exactly imageBytes() ending where readable memory ends, as a driver may hand
// one over: the conversion reads nothing past it (a read past it faults here).
class FrameAtTheEndOfMemory {
public:
    explicit FrameAtTheEndOfMemory(std::size_t bytes) {
        const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        mapped_ = (bytes + page - 1) / page * page + page;
        void* m =
            mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED) return;
        base_ = static_cast<std::uint8_t*>(m);
        guarded_ = mprotect(base_ + mapped_ - page, page, PROT_NONE) == 0;
        data_ = base_ + mapped_ - page - bytes;
    }
    ~FrameAtTheEndOfMemory() {
        if (base_ != nullptr) munmap(base_, mapped_);
    }
    FrameAtTheEndOfMemory(const FrameAtTheEndOfMemory&) = delete;
    FrameAtTheEndOfMemory& operator=(const FrameAtTheEndOfMemory&) = delete;
    bool guarded() const { return guarded_; }
    std::uint8_t* data() const { return data_; }

private:
    std::uint8_t* base_ = nullptr;
    std::uint8_t* data_ = nullptr;
    std::size_t mapped_ = 0;
    bool guarded_ = false;
};

TEST(DisplayConverter, ReadsNothingPastAnExactlySizedFrame) {
    DisplayConverter converter;
    for (const Size s : {Size{640, 480}, Size{1, 1}, Size{7, 3}, Size{17, 5}, Size{32, 2},
                         Size{33, 1}, Size{176, 144}}) {
        SCOPED_TRACE(testing::Message() << s.width << "x" << s.height);
        const DibFormat f{s.width, s.height, 24};
        FrameAtTheEndOfMemory frame(f.imageBytes());
        if (!frame.guarded()) GTEST_SKIP() << "no guard page could be mapped behind the frame";
        for (std::uint32_t i = 0; i < f.imageBytes(); ++i) {
            frame.data()[i] = static_cast<std::uint8_t>(i * 7);
        }
        const int rowBytes = s.width * 4;
        std::vector<std::uint8_t> rows(static_cast<std::size_t>(rowBytes) * s.height, 0xA5);
        ASSERT_TRUE(converter.toRgb32(f, frame.data(), rows.data(), rowBytes));
        // The row nearest the guard is the top one: it must be right too.
        const std::uint8_t* top = f.topRow(frame.data(), 0);
        const std::uint8_t* bottom = f.topRow(frame.data(), s.height - 1);
        const std::uint8_t* lastOut =
            rows.data() + static_cast<std::size_t>(s.height - 1) * rowBytes;
        int wrong = 0;
        for (int x = 0; x < s.width; ++x) {
            const std::uint8_t wantTop[4] = {top[3 * x], top[3 * x + 1], top[3 * x + 2], 255};
            const std::uint8_t wantBottom[4] = {bottom[3 * x], bottom[3 * x + 1], bottom[3 * x + 2],
                                                255};
            for (int c = 0; c < 4; ++c) {
                wrong += rows[4 * x + c] != wantTop[c];
                wrong += lastOut[4 * x + c] != wantBottom[c];
            }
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
