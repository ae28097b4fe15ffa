// A detection engine with its inputs held by the test: parameters, video format, watch box,
// shown views, clock and the alarm time it zeroes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/MotionEngine.h"

namespace tarnwick::test {

// The parameters that the settings loader gives when the store is empty.
inline MotionParameters LoaderDefaults() {
    return LoaderDefaultParameters();
}

// Every test and every relative level off, gamma 1: nothing is computed unless asked.
inline MotionParameters Quiet() {
    MotionParameters p;
    p.MotionTimes_Attention = 2;
    p.Seconds_KeepAttention = 3;
    p.VideoGamma = 1.0f;
    p.EdgeDetectLevel = 10;
    p.LumaDetectLevel = 10;
    return p;
}

struct EngineRig {
    MotionParameters pars;
    VideoFrameFormat format;
    WatchRect box;
    std::array<bool, 5> shown{};
    DateTime now = 1000;
    int soundTimeZeroed = 0;
    MotionEngine engine{pars,
                        format,
                        [this] { return box; },
                        [this](int view) { return shown.at(static_cast<std::size_t>(view)); },
                        [this] { return now; },
                        [this] { ++soundTimeZeroed; }};

    EngineRig(const MotionParameters& p, int frameWidth, int frameHeight, int bits, WatchRect b)
        : pars(p), box(b) {
        format.biWidth = frameWidth;
        format.biHeight = frameHeight;
        format.biBitCount = static_cast<std::int16_t>(bits);
    }

    // A watch box covering an 8-bit top-down frame of this size.
    static WatchRect Whole(int width, int height) {
        return WatchRect{0, 0, static_cast<std::int16_t>(width), static_cast<std::int16_t>(height)};
    }

    // Lays out width x height points, row after row, as an 8-bit top-down frame with
    // rows padded to 32-bit words.
    static std::vector<std::uint8_t> Padded(const std::vector<std::uint8_t>& points, int width,
                                            int height) {
        const std::size_t stride = (static_cast<std::size_t>(width) + 3) / 4 * 4;
        std::vector<std::uint8_t> frame(stride * static_cast<std::size_t>(height), 0);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                frame[stride * y + x] = points.at(static_cast<std::size_t>(y) * width + x);
            }
        }
        return frame;
    }

    // Copies points of box size (row after row) in as an 8-bit top-down frame.
    void Copy(const std::vector<std::uint8_t>& points) {
        const std::vector<std::uint8_t> frame = Padded(points, format.biWidth, -format.biHeight);
        engine.CopyFrameToLuma(engine.Current(), frame.data(), frame.size());
    }

    // One whole engine step on an 8-bit top-down frame of box size.
    void Step(const std::vector<std::uint8_t>& points) {
        Copy(points);
        engine.ProcessFrame();
        engine.UpdateAttention();
        engine.SwapFrameImages();
    }
};

// Fills a plane from rows of text: '.' is 0, any other character is 255.
inline void FillPlane(Plane& plane, const std::vector<const char*>& rows) {
    for (int y = 0; y < plane.Height(); ++y) {
        for (int x = 0; x < plane.Width(); ++x) {
            plane(x, y) = rows.at(static_cast<std::size_t>(y))[x] == '.' ? 0 : 255;
        }
    }
}

}  // namespace tarnwick::test
