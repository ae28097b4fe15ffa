/*
 * Builds a palette by median cut. add() folds pixels of 8, 16 or 24/32-bit pictures into a
 * 32×32×32 histogram of 5-bit-per-channel bins, and also keeps the full channel sums of each bin.
 * make() starts from one box fitted to the occupied bins and keeps splitting the most populous box
 * that can be split, at its pixel median along its longest side. It then returns each box's mean
 * colour, sorted by brightness. GreyToIndex maps each grey level to the entry of nearest
 * brightness, and clear() empties the histogram between pictures.
 */
#include "platform/capture/PaletteBuilder.h"

#include <algorithm>
#include <cstdlib>

namespace tarnwick {

namespace {

// Each channel is cut to 5 bits (value >> 3), giving 32768 bins.
constexpr int kBins = 32;

struct Box {
    int lo[3];
    int hi[3];  // inclusive, in bins
    std::uint64_t count = 0;
};

// Red goes in bits 10–14, green in bits 5–9 and blue in bits 0–4, so (31, 0, 1) gives 31745.
int BinIndex(int r, int g, int b) {
    return r << 10 | g << 5 | b;
}

std::uint32_t BinAt(const std::vector<std::uint32_t>& h, const int c[3]) {
    return h[static_cast<std::size_t>(BinIndex(c[0], c[1], c[2]))];
}

// Shrinks the box to the bins it really holds and counts them.
void Fit(Box& box, const std::vector<std::uint32_t>& h) {
    // The start values lie outside every bin, and an empty box returns before they are copied, so
    // it keeps its old bounds and reports count 0.
    int lo[3] = {kBins, kBins, kBins};
    int hi[3] = {-1, -1, -1};
    std::uint64_t count = 0;
    int c[3];
    for (c[0] = box.lo[0]; c[0] <= box.hi[0]; ++c[0]) {
        for (c[1] = box.lo[1]; c[1] <= box.hi[1]; ++c[1]) {
            for (c[2] = box.lo[2]; c[2] <= box.hi[2]; ++c[2]) {
                const std::uint32_t n = BinAt(h, c);
                if (n == 0) continue;
                count += n;
                for (int k = 0; k < 3; ++k) {
                    lo[k] = std::min(lo[k], c[k]);
                    hi[k] = std::max(hi[k], c[k]);
                }
            }
        }
    }
    box.count = count;
    if (count == 0) return;
    for (int k = 0; k < 3; ++k) {
        box.lo[k] = lo[k];
        box.hi[k] = hi[k];
    }
}

// A box of a single bin cannot be cut further.
bool Splittable(const Box& b) {
    return b.hi[0] > b.lo[0] || b.hi[1] > b.lo[1] || b.hi[2] > b.lo[2];
}

// Splits the box along its longest side where half its pixels lie below.
Box Split(Box& box, const std::vector<std::uint32_t>& h) {
    // On equal sides the earlier axis wins: red, then green, then blue.
    int axis = 0;
    for (int k = 1; k < 3; ++k) {
        if (box.hi[k] - box.lo[k] > box.hi[axis] - box.lo[axis]) axis = k;
    }
    std::vector<std::uint64_t> slice(kBins, 0);
    int c[3];
    for (c[0] = box.lo[0]; c[0] <= box.hi[0]; ++c[0]) {
        for (c[1] = box.lo[1]; c[1] <= box.hi[1]; ++c[1]) {
            for (c[2] = box.lo[2]; c[2] <= box.hi[2]; ++c[2]) {
                slice[static_cast<std::size_t>(c[axis])] += BinAt(h, c);
            }
        }
    }
    std::uint64_t below = 0;
    int cut = box.lo[axis];
    // The loop stops before hi, so the cut is at most hi - 1. For slices 1, 1, 6 over bins 0..2
    // (count 8), the loop never reaches half and ends with cut 1, so the lower box holds 2 pixels
    // and the upper box holds 6.
    for (int v = box.lo[axis]; v < box.hi[axis]; ++v) {
        below += slice[static_cast<std::size_t>(v)];
        cut = v;
        if (below * 2 >= box.count) break;
    }
    Box upper = box;
    box.hi[axis] = cut;
    upper.lo[axis] = cut + 1;
    Fit(box, h);
    Fit(upper, h);
    return upper;
}

// The mean of the colours that fell into the box's bins.
RGBQUAD Mean(const Box& box, const std::vector<std::uint64_t>& sums) {
    double sum[3] = {0, 0, 0};
    int c[3];
    for (c[0] = box.lo[0]; c[0] <= box.hi[0]; ++c[0]) {
        for (c[1] = box.lo[1]; c[1] <= box.hi[1]; ++c[1]) {
            for (c[2] = box.lo[2]; c[2] <= box.hi[2]; ++c[2]) {
                const auto bin = static_cast<std::size_t>(BinIndex(c[0], c[1], c[2])) * 3;
                for (int k = 0; k < 3; ++k) sum[k] += static_cast<double>(sums[bin + k]);
            }
        }
    }
    // The + 0.5 rounds the mean to the nearest value. count is nonzero here because make() passes
    // only boxes that hold pixels.
    auto channel = [&](int k) {
        return static_cast<BYTE>(
            std::clamp(sum[k] / static_cast<double>(box.count) + 0.5, 0.0, 255.0));
    };
    RGBQUAD q;
    q.rgbRed = channel(0);
    q.rgbGreen = channel(1);
    q.rgbBlue = channel(2);
    return q;
}

}  // namespace

// The weights 77/150/29 add up to 256, and + 128 rounds before the shift, so white gives (256·255
// + 128) >> 8 = 255.
int Brightness(const RGBQUAD& q) {
    return (77 * q.rgbRed + 150 * q.rgbGreen + 29 * q.rgbBlue + 128) >> 8;
}

// The stable sort keeps the order of the cut among entries of equal brightness.
void SortByBrightness(std::vector<RGBQUAD>& entries) {
    std::stable_sort(entries.begin(), entries.end(), [](const RGBQUAD& a, const RGBQUAD& b) {
        return Brightness(a) < Brightness(b);
    });
}

// Only a strictly smaller distance replaces the best match, so ties go to the lower index. Only
// the first 256 entries count, so every index fits a byte. An empty palette maps every grey level
// to 0.
std::vector<std::uint8_t> GreyToIndex(const std::vector<RGBQUAD>& entries) {
    std::vector<std::uint8_t> map(256, 0);
    if (entries.empty()) return map;
    for (int grey = 0; grey < 256; ++grey) {
        int best = 0;
        int bestDistance = 1 << 30;
        for (std::size_t i = 0; i < entries.size() && i < 256; ++i) {
            const int d = std::abs(Brightness(entries[i]) - grey);
            if (d < bestDistance) {
                best = static_cast<int>(i);
                bestDistance = d;
            }
        }
        map[static_cast<std::size_t>(grey)] = static_cast<std::uint8_t>(best);
    }
    return map;
}

PaletteBuilder::PaletteBuilder()
    : histogram_(kBins * kBins * kBins, 0), sums_(kBins * kBins * kBins * 3, 0) {}

void PaletteBuilder::clear() {
    std::fill(histogram_.begin(), histogram_.end(), 0);
    std::fill(sums_.begin(), sums_.end(), 0);
    samples_ = 0;
}

void PaletteBuilder::add(const DibFormat& f, const std::uint8_t* bits,
                         const std::vector<RGBQUAD>& palette8) {
    for (int y = 0; y < f.height; ++y) {
        const std::uint8_t* s = f.topRow(bits, y);
        for (int x = 0; x < f.width; ++x) {
            int r = 0;
            int g = 0;
            int b = 0;
            switch (f.bitCount) {
                case 8: {
                    // An index past the given palette is read as a grey of that value.
                    const RGBQUAD q =
                        s[x] < palette8.size() ? palette8[s[x]] : RGBQUAD{s[x], s[x], s[x], 0};
                    r = q.rgbRed;
                    g = q.rgbGreen;
                    b = q.rgbBlue;
                    break;
                }
                // Little-endian 5-5-5 with the top bit ignored. Each field is scaled to 0..248 by
                // << 3.
                case 16: {
                    const unsigned v = s[x * 2] | s[x * 2 + 1] << 8;
                    r = static_cast<int>((v >> 10) & 31) << 3;
                    g = static_cast<int>((v >> 5) & 31) << 3;
                    b = static_cast<int>(v & 31) << 3;
                    break;
                }
                default: {
                    // Every other depth is read as blue, green and red bytes at bitCount / 8 bytes
                    // per pixel.
                    const std::uint8_t* p = s + x * (f.bitCount / 8);
                    b = p[0];
                    g = p[1];
                    r = p[2];
                    break;
                }
            }
            // The bin keeps only the top 5 bits, while sums_ keeps the full values, so Mean
            // restores the finer colour.
            const auto bin = static_cast<std::size_t>(BinIndex(r >> 3, g >> 3, b >> 3));
            ++histogram_[bin];
            sums_[bin * 3] += static_cast<std::uint64_t>(r);
            sums_[bin * 3 + 1] += static_cast<std::uint64_t>(g);
            sums_[bin * 3 + 2] += static_cast<std::uint64_t>(b);
            ++samples_;
        }
    }
}

std::vector<RGBQUAD> PaletteBuilder::make(int colours) const {
    // Gives at most `colours` entries, fewer when the picture has fewer occupied bins, and none
    // when nothing was added.
    if (samples_ == 0 || colours < 1) return {};
    std::vector<Box> boxes{Box{{0, 0, 0}, {kBins - 1, kBins - 1, kBins - 1}, 0}};
    Fit(boxes[0], histogram_);
    while (static_cast<int>(boxes.size()) < colours) {
        // The most populous box that can still be cut.
        Box* pick = nullptr;
        for (Box& b : boxes) {
            if (Splittable(b) && (pick == nullptr || b.count > pick->count)) pick = &b;
        }
        // Every box is a single bin, so no more colours can be made.
        if (pick == nullptr) break;
        Box upper = Split(*pick, histogram_);
        if (upper.count > 0) boxes.push_back(upper);
    }
    std::vector<RGBQUAD> entries;
    for (const Box& b : boxes) {
        if (b.count > 0) entries.push_back(Mean(b, sums_));
    }
    SortByBrightness(entries);
    return entries;
}

}  // namespace tarnwick
