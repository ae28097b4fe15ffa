// Row kernels of the detection engine. Each walks one row of bytes through restrict
// pointers and local widths so that the compiler vectorises it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarnwick::kernels {

// Luma of one row of a 16-, 24- or 32-bit frame from the first byte of each pixel:
// 16 bits (b AND 31) x 8, otherwise b. bpp is 2, 3 or 4.
void FirstBytesRow(const std::uint8_t* source, std::uint8_t* luma, int width, int bpp);

// Smallest and largest value of n bytes, folded into min and max.
void MinMaxRow(const std::uint8_t* values, std::size_t n, std::uint8_t& min, std::uint8_t& max);

// Maps n bytes in place through table and folds the new values into min and max.
void GammaMinMaxRow(std::uint8_t* values, std::size_t n, const std::uint8_t* table,
                    std::uint8_t& min, std::uint8_t& max);

// Raw contour of row y from rows y and y + 1: 255 where |a - right| >= level or
// |a - below| >= level, for x = 0 .. width - 2; the last point is 0.
void ContourRow(const std::uint8_t* row, const std::uint8_t* below, std::uint8_t* out, int width,
                int level);

// Neighbour filter of one interior row: out[x] = mid[x] when mid[x] != 0 and at least
// minimum of its four neighbours are set, else 0, for x = 1 .. width - 2. Returns whether
// any point written is set.
bool FilterRow(const std::uint8_t* up, const std::uint8_t* mid, const std::uint8_t* down,
               std::uint8_t* out, int width, int minimum);

// The same for rows whose points are all 0 or 255 (masks), with fewer operations.
bool FilterMaskRow(const std::uint8_t* up, const std::uint8_t* mid, const std::uint8_t* down,
                   std::uint8_t* out, int width, int minimum);

// Contour change: 0 where equal, else 255 where current is 255 and 128 where it is not.
void CompareContoursRow(const std::uint8_t* previous, const std::uint8_t* current,
                        std::uint8_t* out, std::size_t n);

// The same for contour rows whose points are all 0 or 255.
void CompareMaskContoursRow(const std::uint8_t* previous, const std::uint8_t* current,
                            std::uint8_t* out, std::size_t n);

// Brightness change: 255 where |previous - current| >= level, else 0.
void CompareLumaRow(const std::uint8_t* previous, const std::uint8_t* current, std::uint8_t* out,
                    std::size_t n, int level);

// Number of bytes that are not 0.
std::int64_t CountNonZeros(const std::uint8_t* values, std::size_t n);

}  // namespace tarnwick::kernels
