#include "engine/EngineKernels.h"

#include <algorithm>

namespace tarnwick::kernels {

namespace {

inline std::uint8_t AbsDiff(std::uint8_t a, std::uint8_t b) {
    return static_cast<std::uint8_t>(a > b ? a - b : b - a);
}

}  // namespace

void FirstBytesRow(const std::uint8_t* __restrict source, std::uint8_t* __restrict luma, int width,
                   int bpp) {
    const int w = width;
    switch (bpp) {
        case 2:
            for (int x = 0; x < w; ++x) {
                luma[x] = static_cast<std::uint8_t>((source[2 * x] & 31u) << 3);
            }
            break;
        case 3:
            for (int x = 0; x < w; ++x) {
                luma[x] = source[3 * x];
            }
            break;
        case 4:
            for (int x = 0; x < w; ++x) {
                luma[x] = source[4 * x];
            }
            break;
        default:
            break;
    }
}

void MinMaxRow(const std::uint8_t* __restrict values, std::size_t n, std::uint8_t& min,
               std::uint8_t& max) {
    std::uint8_t lo = min;
    std::uint8_t hi = max;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t v = values[i];
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
    }
    min = lo;
    max = hi;
}

void GammaMinMaxRow(std::uint8_t* __restrict values, std::size_t n,
                    const std::uint8_t* __restrict table, std::uint8_t& min, std::uint8_t& max) {
    std::uint8_t lo = min;
    std::uint8_t hi = max;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t v = table[values[i]];
        values[i] = v;
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
    }
    min = lo;
    max = hi;
}

void ContourRow(const std::uint8_t* __restrict row, const std::uint8_t* __restrict below,
                std::uint8_t* __restrict out, int width, int level) {
    const int last = width - 1;
    if (last < 0) {
        return;
    }
    if (level <= 0) {
        std::fill(out, out + last, std::uint8_t{255});
    } else if (level > 255) {
        std::fill(out, out + last, std::uint8_t{0});
    } else {
        const std::uint8_t lv = static_cast<std::uint8_t>(level);
        for (int x = 0; x < last; ++x) {
            const std::uint8_t a = row[x];
            const std::uint8_t dr = AbsDiff(a, row[x + 1]);
            const std::uint8_t db = AbsDiff(a, below[x]);
            const std::uint8_t d = dr > db ? dr : db;
            out[x] = d >= lv ? 255 : 0;
        }
    }
    out[last] = 0;
}

void FilterRow(const std::uint8_t* __restrict up, const std::uint8_t* __restrict mid,
               const std::uint8_t* __restrict down, std::uint8_t* __restrict out, int width,
               int minimum) {
    const int end = width - 1;
    if (end <= 1) {
        return;
    }
    if (minimum <= 0) {
        std::copy(mid + 1, mid + end, out + 1);
        return;
    }
    if (minimum > 4) {
        std::fill(out + 1, out + end, std::uint8_t{0});
        return;
    }
    const std::uint8_t m = static_cast<std::uint8_t>(minimum);
    for (int x = 1; x < end; ++x) {
        const std::uint8_t v = mid[x];
        const std::uint8_t n = static_cast<std::uint8_t>((up[x] != 0) + (down[x] != 0) +
                                                         (mid[x - 1] != 0) + (mid[x + 1] != 0));
        out[x] = (v != 0 && n >= m) ? v : 0;
    }
}

void CompareContoursRow(const std::uint8_t* __restrict previous,
                        const std::uint8_t* __restrict current, std::uint8_t* __restrict out,
                        std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t p = previous[i];
        const std::uint8_t c = current[i];
        const std::uint8_t changed = c == 255 ? 255 : 128;
        out[i] = p == c ? 0 : changed;
    }
}

void CompareLumaRow(const std::uint8_t* __restrict previous, const std::uint8_t* __restrict current,
                    std::uint8_t* __restrict out, std::size_t n, int level) {
    if (level <= 0) {
        std::fill(out, out + n, std::uint8_t{255});
        return;
    }
    if (level > 255) {
        std::fill(out, out + n, std::uint8_t{0});
        return;
    }
    const std::uint8_t lv = static_cast<std::uint8_t>(level);
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = AbsDiff(previous[i], current[i]) >= lv ? 255 : 0;
    }
}

std::int64_t CountNonZeros(const std::uint8_t* __restrict values, std::size_t n) {
    // Per-byte counters in blocks of 255 so that the inner loop stays in bytes.
    std::int64_t total = 0;
    std::size_t i = 0;
    constexpr std::size_t kBlock = 255 * 32;
    while (i < n) {
        const std::size_t end = std::min(n, i + kBlock);
        std::uint32_t count = 0;
        for (std::size_t k = i; k < end; ++k) {
            count += values[k] != 0;
        }
        total += count;
        i = end;
    }
    return total;
}

}  // namespace tarnwick::kernels
