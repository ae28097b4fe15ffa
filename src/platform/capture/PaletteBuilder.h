// A colour quantiser over sampled frames: a histogram of the frames' colours (5 bits a channel)
// cut by median into boxes, one palette entry per box (its mean colour). The entries are ordered
// by brightness, darkest first, so that an 8-bit frame's bytes, which the detector reads as
// brightness, still rise with brightness.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/capture/CaptureRecords.h"
#include "platform/capture/DibFormat.h"

namespace tarnwick {

class PaletteBuilder {
public:
    PaletteBuilder();

    // Adds the colours of one frame (a bottom-up DIB of `format`); 8-bit frames are read through
    // `palette8` (the colours of their indices).
    void add(const DibFormat& format, const std::uint8_t* bits,
             const std::vector<RGBQUAD>& palette8);
    std::uint64_t samples() const { return samples_; }
    void clear();
    // At most `colours` entries (fewer when the frames had fewer colours), darkest first; empty
    // when nothing was added.
    std::vector<RGBQUAD> make(int colours) const;

private:
    std::vector<std::uint32_t> histogram_;  // 32768 bins: r5 << 10 | g5 << 5 | b5
    std::vector<std::uint64_t> sums_;       // per bin: the sums of red, green and blue
    std::uint64_t samples_ = 0;
};

// The brightness of a colour (BT.601 weights), 0 to 255.
int Brightness(const RGBQUAD& colour);

// Orders entries by brightness, darkest first (ties keep their order).
void SortByBrightness(std::vector<RGBQUAD>& entries);

// For each grey level, the index of the entry nearest to it in brightness (entries sorted by
// brightness).
std::vector<std::uint8_t> GreyToIndex(const std::vector<RGBQUAD>& entries);

}  // namespace tarnwick
