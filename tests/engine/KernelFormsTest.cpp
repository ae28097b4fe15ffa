/*
 * Checks that the AVX2 and baseline forms of the row kernels agree. For each test width it builds
 * random rows, once as free bytes and once as masks, and runs every kernel of both KernelForm
 * tables on the same inputs. It then compares outputs and return values byte for byte. Every input
 * comes from one seeded generator, so a given failure repeats on each run. SCOPED_TRACE names the
 * width and row kind of any mismatch, and the test skips itself where AVX2 is missing or the
 * target is not x86-64.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "KernelForms.h"

namespace tarnwick::testing {
namespace {

using Row = std::vector<std::uint8_t>;

// Rows of random bytes, or of 0 and 255 only (masks), of the given length.
Row RandomRow(std::mt19937& rng, std::size_t n, bool mask) {
    // Mask rows mark a point with 255 when the draw is below 100, so about 100 in 256 points are
    // marked.
    Row row(n);
    std::uniform_int_distribution<int> byte(0, 255);
    for (auto& v : row)
        v = static_cast<std::uint8_t>(mask ? (byte(rng) < 100 ? 255 : 0) : byte(rng));
    return row;
}

// Every kernel of both forms on the same input: the outputs agree byte for byte. Widths cover
// rows shorter than one vector, exact multiples and every partial last block.
TEST(KernelForms, Avx2AndBaselineGiveIdenticalResults) {
#if defined(__x86_64__)
    if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "this processor has no AVX2";
#else
    GTEST_SKIP() << "the AVX2 form exists on x86-64 only";
#endif
    const KernelForm a = BaselineKernels();
    const KernelForm b = Avx2Kernels();
    std::mt19937 rng(20261215);
    std::vector<int> widths;
    for (int w = 1; w <= 70; ++w) widths.push_back(w);
    for (int w : {95, 96, 97, 127, 128, 129, 640, 641, 1919}) widths.push_back(w);
    for (int width : widths) {
        const auto n = static_cast<std::size_t>(width);
        for (bool mask : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "width " << width << (mask ? " mask" : ""));
            const Row up = RandomRow(rng, n, mask), mid = RandomRow(rng, n, mask),
                      down = RandomRow(rng, n, mask);
            // Both outputs start with the same filler and are reused from kernel to kernel, so a
            // byte one form leaves unwritten matches only if the other form leaves it unwritten
            // too.
            Row outA(n, 7), outB(n, 7);

            for (int bpp : {2, 3, 4}) {
                // A frame row holds bpp bytes per point, n * bpp in all, while the luma output has
                // one byte per point.
                const Row frame = RandomRow(rng, n * static_cast<std::size_t>(bpp), false);
                a.FirstBytesRow(frame.data(), outA.data(), width, bpp);
                b.FirstBytesRow(frame.data(), outB.data(), width, bpp);
                EXPECT_EQ(outA, outB) << "FirstBytesRow bpp " << bpp;
            }
            // Both forms start from the same min 255 and max 0, so the results stay comparable
            // whether a kernel folds its row into these values or overwrites them.
            std::uint8_t minA = 255, maxA = 0, minB = 255, maxB = 0;
            a.MinMaxRow(mid.data(), n, minA, maxA);
            b.MinMaxRow(mid.data(), n, minB, maxB);
            EXPECT_EQ(minA, minB);
            EXPECT_EQ(maxA, maxB);

            const Row table = RandomRow(rng, 256, false);
            // GammaMinMaxRow rewrites its row in place, so each form gets its own copy of mid and
            // the rewritten rows are compared.
            Row gammaA = mid, gammaB = mid;
            minA = minB = 255;
            maxA = maxB = 0;
            a.GammaMinMaxRow(gammaA.data(), n, table.data(), minA, maxA);
            b.GammaMinMaxRow(gammaB.data(), n, table.data(), minB, maxB);
            EXPECT_EQ(gammaA, gammaB);
            EXPECT_EQ(minA, minB);
            EXPECT_EQ(maxA, maxB);

            for (int level : {0, 1, 40, 255}) {
                a.ContourRow(mid.data(), down.data(), outA.data(), width, level);
                b.ContourRow(mid.data(), down.data(), outB.data(), width, level);
                EXPECT_EQ(outA, outB) << "ContourRow level " << level;
                a.CompareLumaRow(up.data(), mid.data(), outA.data(), n, level);
                b.CompareLumaRow(up.data(), mid.data(), outB.data(), n, level);
                EXPECT_EQ(outA, outB) << "CompareLumaRow level " << level;
            }
            for (int minimum : {0, 1, 2, 3, 4, 5}) {
                // The return values of FilterRow are compared as well as the rows it writes.
                EXPECT_EQ(
                    a.FilterRow(up.data(), mid.data(), down.data(), outA.data(), width, minimum),
                    b.FilterRow(up.data(), mid.data(), down.data(), outB.data(), width, minimum));
                EXPECT_EQ(outA, outB) << "FilterRow minimum " << minimum;
                // The mask variants get only mask rows, whose bytes are all 0 or 255.
                if (mask) {
                    EXPECT_EQ(a.FilterMaskRow(up.data(), mid.data(), down.data(), outA.data(),
                                              width, minimum),
                              b.FilterMaskRow(up.data(), mid.data(), down.data(), outB.data(),
                                              width, minimum));
                    EXPECT_EQ(outA, outB) << "FilterMaskRow minimum " << minimum;
                }
            }
            a.CompareContoursRow(up.data(), mid.data(), outA.data(), n);
            b.CompareContoursRow(up.data(), mid.data(), outB.data(), n);
            EXPECT_EQ(outA, outB) << "CompareContoursRow";
            if (mask) {
                a.CompareMaskContoursRow(up.data(), mid.data(), outA.data(), n);
                b.CompareMaskContoursRow(up.data(), mid.data(), outB.data(), n);
                EXPECT_EQ(outA, outB) << "CompareMaskContoursRow";
            }
            EXPECT_EQ(a.CountNonZeros(mid.data(), n), b.CountNonZeros(mid.data(), n));
        }
    }
}

}  // namespace
}  // namespace tarnwick::testing
