#include "engine/EngineKernels.h"

#include <algorithm>

// The kernels are built twice on x86-64: for the portable baseline (SSE2) and for AVX2,
// chosen once at load time by the CPU the program runs on.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(TARNWICK_NO_CLONES)
#define TW_KERNEL __attribute__((target_clones("avx2", "default")))
#else
#define TW_KERNEL
#endif

namespace tarnwick::kernels {

namespace {

inline std::uint8_t AbsDiff(std::uint8_t a, std::uint8_t b) {
    return static_cast<std::uint8_t>(a > b ? a - b : b - a);
}

// Points per block: one AVX2 vector, two SSE2 vectors.
constexpr int kBlock = 32;

// Runs span(from, to) over begin .. end - 1 in whole blocks: first over the largest
// multiple of the block, then, when points are left, over the last block of the range,
// which overlaps the one before. So rows whose width is not a multiple of the block need
// no point-by-point tail. Only for kernels whose output points depend on their inputs alone
// (no in-place work). Ranges shorter than a block go through span in one piece.
template <class Span>
__attribute__((always_inline)) inline void WholeBlocks(int begin, int end, Span span) {
    const int count = end - begin;
    if (count < kBlock) {
        span(begin, end);
        return;
    }
    const int full = begin + count / kBlock * kBlock;
    span(begin, full);
    if (full < end) {
        span(end - kBlock, end);
    }
}

}  // namespace

TW_KERNEL void FirstBytesRow(const std::uint8_t* __restrict source, std::uint8_t* __restrict luma,
                             int width, int bpp) {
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

TW_KERNEL void MinMaxRow(const std::uint8_t* __restrict values, std::size_t n, std::uint8_t& min,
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

TW_KERNEL void GammaMinMaxRow(std::uint8_t* __restrict values, std::size_t n,
                              const std::uint8_t* __restrict table, std::uint8_t& min,
                              std::uint8_t& max) {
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

TW_KERNEL void ContourRow(const std::uint8_t* __restrict row, const std::uint8_t* __restrict below,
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
        const auto point = [&](int x) {
            const std::uint8_t a = row[x];
            const std::uint8_t dr = AbsDiff(a, row[x + 1]);
            const std::uint8_t db = AbsDiff(a, below[x]);
            const std::uint8_t d = dr > db ? dr : db;
            out[x] = d >= lv ? 255 : 0;
        };
        WholeBlocks(0, last, [&](int from, int to) {
            for (int x = from; x < to; ++x) {
                point(x);
            }
        });
    }
    out[last] = 0;
}

TW_KERNEL bool FilterRow(const std::uint8_t* __restrict up, const std::uint8_t* __restrict mid,
                         const std::uint8_t* __restrict down, std::uint8_t* __restrict out,
                         int width, int minimum) {
    const int end = width - 1;
    if (end <= 1) {
        return false;
    }
    std::uint8_t any = 0;
    if (minimum <= 0) {
        for (int x = 1; x < end; ++x) {
            out[x] = mid[x];
            any |= mid[x];
        }
        return any != 0;
    }
    if (minimum > 4) {
        std::fill(out + 1, out + end, std::uint8_t{0});
        return false;
    }
    // n > minimum - 1 with n in 0..4 fits signed bytes; a point of value 0 stays 0 anyway.
    const std::int8_t below = static_cast<std::int8_t>(minimum - 1);
    const auto point = [&](int x) {
        const std::uint8_t v = mid[x];
        const std::int8_t n = static_cast<std::int8_t>((up[x] != 0) + (down[x] != 0) +
                                                       (mid[x - 1] != 0) + (mid[x + 1] != 0));
        const std::uint8_t kept = n > below ? v : 0;
        out[x] = kept;
        return kept;
    };
    WholeBlocks(1, end, [&](int from, int to) {
        std::uint8_t set = 0;
        for (int x = from; x < to; ++x) {
            set |= point(x);
        }
        any |= set;
    });
    return any != 0;
}

TW_KERNEL bool FilterMaskRow(const std::uint8_t* __restrict up, const std::uint8_t* __restrict mid,
                             const std::uint8_t* __restrict down, std::uint8_t* __restrict out,
                             int width, int minimum) {
    const int end = width - 1;
    if (end <= 1 || minimum <= 0 || minimum > 4) {
        return FilterRow(up, mid, down, out, width, minimum);
    }
    // A set point is 255, that is -1 as a signed byte: the sum of the four neighbours is
    // minus their count, and the point stays when that sum is below 1 - minimum.
    const std::int8_t limit = static_cast<std::int8_t>(1 - minimum);
    std::uint8_t any = 0;
    const auto point = [&](int x) {
        const std::uint8_t v = mid[x];
        const std::int8_t sum = static_cast<std::int8_t>(
            static_cast<std::int8_t>(up[x]) + static_cast<std::int8_t>(down[x]) +
            static_cast<std::int8_t>(mid[x - 1]) + static_cast<std::int8_t>(mid[x + 1]));
        const std::uint8_t kept = sum < limit ? v : 0;
        out[x] = kept;
        return kept;
    };
    WholeBlocks(1, end, [&](int from, int to) {
        std::uint8_t set = 0;
        for (int x = from; x < to; ++x) {
            set |= point(x);
        }
        any |= set;
    });
    return any != 0;
}

TW_KERNEL void CompareMaskContoursRow(const std::uint8_t* __restrict previous,
                                      const std::uint8_t* __restrict current,
                                      std::uint8_t* __restrict out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t c = current[i];
        out[i] = previous[i] == c ? 0 : static_cast<std::uint8_t>(c | 128);
    }
}

TW_KERNEL void CompareContoursRow(const std::uint8_t* __restrict previous,
                                  const std::uint8_t* __restrict current,
                                  std::uint8_t* __restrict out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t p = previous[i];
        const std::uint8_t c = current[i];
        const std::uint8_t changed = c == 255 ? 255 : 128;
        out[i] = p == c ? 0 : changed;
    }
}

TW_KERNEL void CompareLumaRow(const std::uint8_t* __restrict previous,
                              const std::uint8_t* __restrict current, std::uint8_t* __restrict out,
                              std::size_t n, int level) {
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

TW_KERNEL std::int64_t CountNonZeros(const std::uint8_t* __restrict values, std::size_t n) {
    // Byte counters, one per lane of 32 points, emptied before they can overflow.
    constexpr std::size_t kLanes = 32;
    constexpr std::size_t kRounds = 255;
    std::int64_t total = 0;
    std::size_t i = 0;
    while (n - i >= kLanes) {
        std::uint8_t lanes[kLanes] = {};
        const std::size_t rounds = std::min(kRounds, (n - i) / kLanes);
        for (std::size_t r = 0; r < rounds; ++r) {
            const std::uint8_t* block = values + i + r * kLanes;
            for (std::size_t k = 0; k < kLanes; ++k) {
                lanes[k] =
                    static_cast<std::uint8_t>(lanes[k] + std::min<std::uint8_t>(block[k], 1));
            }
        }
        std::uint32_t sum = 0;
        for (std::size_t k = 0; k < kLanes; ++k) {
            sum += lanes[k];
        }
        total += sum;
        i += rounds * kLanes;
    }
    for (; i < n; ++i) {
        total += values[i] != 0;
    }
    return total;
}

}  // namespace tarnwick::kernels
