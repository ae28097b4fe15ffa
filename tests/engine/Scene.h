// Moving test content as a fixed camera sees it: a textured background with lighting
// noise and objects that cross it.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace tarnwick::test {

class Scene {
public:
    Scene(int width, int height, std::uint32_t seed) : width_(width), height_(height), rng_(seed) {
        background_.resize(static_cast<std::size_t>(width) * height);
        std::uniform_int_distribution<int> texture(40, 200);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Stripes and blotches with a random grain.
                const int v = texture(rng_) / 4 + ((x / 7 + y / 5) % 3) * 40 + 30;
                background_[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>(v);
            }
        }
    }

    // Points of frame n, row after row, top row first.
    std::vector<std::uint8_t> Frame(int n) {
        std::vector<std::uint8_t> points(background_);
        std::uniform_int_distribution<int> noise(-3, 3);
        for (std::uint8_t& p : points) {
            p = static_cast<std::uint8_t>(std::clamp(p + noise(rng_), 0, 255));
        }
        // Three walkers of different sizes and speeds, wrapping around.
        const int walkers[3][5] = {{width_ / 8, height_ / 3, 3, 0, 20},
                                   {width_ / 12, height_ / 4, -5, height_ / 2, 230},
                                   {width_ / 20 + 2, height_ / 6 + 2, 7, height_ / 5, 90}};
        for (const auto& w : walkers) {
            const int span = width_ + w[0];
            const int left = ((n * w[2]) % span + span) % span - w[0];
            for (int y = w[3]; y < std::min(height_, w[3] + w[1]); ++y) {
                for (int x = std::max(0, left); x < std::min(width_, left + w[0]); ++x) {
                    const int shade = w[4] + ((x + y) % 4) * 6;
                    points[static_cast<std::size_t>(y) * width_ + x] =
                        static_cast<std::uint8_t>(std::clamp(shade, 0, 255));
                }
            }
        }
        return points;
    }

private:
    int width_;
    int height_;
    std::mt19937 rng_;
    std::vector<std::uint8_t> background_;
};

}  // namespace tarnwick::test
