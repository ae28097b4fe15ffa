/*
 * Finds the largest 8-connected object of non-zero bytes by cutting each row into runs of set
 * points, tying each run to the touching runs of the row above, and merging objects in a
 * union-find table whose roots hold each object's box. Begin resets the state, AddRow must then be
 * called once per row from the top, and Finish picks the winner; Detect_LargestSolidNonZero chains
 * the three over a whole plane. Only two row tables are kept, above_ for the previous row and
 * here_ for the current one, and they are swapped after each row. Index 0 of Objects is a
 * placeholder, so a Parent of 0 can mean "root".
 */
#include "engine/RunLabeller.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarnwick {

namespace {

// Bit i set where p[i] != 0, for 64 bytes.
inline std::uint64_t NonZeroMask64(const std::uint8_t* p) {
#if defined(__SSE2__)
    // The four 16-byte loads are OR-ed first, so a block with no set point costs one compare.
    const __m128i zero = _mm_setzero_si128();
    const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
    const __m128i v3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48));
    const __m128i any = _mm_or_si128(_mm_or_si128(v0, v1), _mm_or_si128(v2, v3));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, zero)) == 0xFFFF) {
        return 0;  // the usual case in a change map: nothing set here
    }
    // Each movemask gives one bit per byte that equals zero; the four 16-bit results are stacked
    // into 64 bits, and inverting them gives the set points.
    const auto m0 = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v0, zero)));
    const auto m1 = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v1, zero)));
    const auto m2 = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v2, zero)));
    const auto m3 = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v3, zero)));
    const std::uint64_t zeros =
        static_cast<std::uint64_t>(m0) | (static_cast<std::uint64_t>(m1) << 16) |
        (static_cast<std::uint64_t>(m2) << 32) | (static_cast<std::uint64_t>(m3) << 48);
    return ~zeros;
#else
    // Portable path with the same result: bit i is set exactly where p[i] is non-zero.
    std::uint64_t mask = 0;
    for (int i = 0; i < 64; ++i) {
        mask |= static_cast<std::uint64_t>(p[i] != 0) << i;
    }
    return mask;
#endif
}

}  // namespace

void RunLabeller::Reserve(int width, int height) {
    const std::size_t w = static_cast<std::size_t>(std::max(width, 0));
    const std::size_t h = static_cast<std::size_t>(std::max(height, 0));
    // Runs are separated by at least one zero point, so a row of width w holds at most w / 2 + 1
    // of them; for w = 5, the row 1 0 1 0 1 gives 3.
    above_.assign(w / 2 + 1, Run{});
    here_.assign(w / 2 + 1, Run{});
    Objects.clear();
    // Reserves one object per 32 points, at least 1024; the table is cleared here and gets its
    // placeholder at index 0 back in Begin.
    Objects.reserve(std::max<std::size_t>(1024, w * h / 32 + 1));
}

int RunLabeller::FindRuns(const std::uint8_t* row, int width, Run* runs) {
    // Starts and ends of runs are the rising and falling edges of the set-point mask; they
    // alternate, so the n-th start and the n-th end make the n-th run.
    int starts = 0;
    int ends = 0;
    std::uint64_t carry = 0;  // whether the point before the block is set
    for (int base = 0; base < width; base += 64) {
        std::uint64_t mask;
        if (width - base >= 64) {
            mask = NonZeroMask64(row + base);
        } else {
            // A short last block is copied into a zero-filled buffer so the 64-byte loads never
            // read past the row; its padding counts as unset, so a run reaching the row's end gets
            // end = width.
            alignas(16) std::uint8_t tail[64] = {};
            std::memcpy(tail, row + base, static_cast<std::size_t>(width - base));
            mask = NonZeroMask64(tail);
        }
        // before has bit i set when the point left of point i is set, with bit 0 taken from the
        // last point of the previous block.
        const std::uint64_t before = (mask << 1) | carry;
        // Example, width 5 and row 0 1 1 0 1: mask = 10110b, before = 101100b, rising bits 1 and
        // 4, falling bits 3 and 5, so the runs are [1,3) and [4,5).
        std::uint64_t rising = mask & ~before;
        std::uint64_t falling = ~mask & before;
        carry = mask >> 63;
        while (rising != 0) {
            // countr_zero gives the lowest set bit and x &= x - 1 clears it, so starts and ends
            // come out in column order.
            runs[starts++].start = base + std::countr_zero(rising);
            rising &= rising - 1;
        }
        while (falling != 0) {
            runs[ends++].end = base + std::countr_zero(falling);
            falling &= falling - 1;
        }
    }
    // A run can still be open here only when width is a multiple of 64 and the last point is set;
    // a short last block always ends in padding.
    if (carry != 0) {
        runs[ends++].end = width;
    }
    return starts;
}

std::int32_t RunLabeller::Root(std::int32_t label) {
    Object* objects = Objects.data();
    while (objects[label].Parent != 0) {
        const std::int32_t parent = objects[label].Parent;
        const std::int32_t grand = objects[parent].Parent;
        // A node whose parent is already a root keeps that parent, since writing grand = 0 would
        // make it a root.
        if (grand != 0) {
            objects[label].Parent = grand;  // path halving
        }
        label = parent;
    }
    return label;
}

std::int32_t RunLabeller::NewObject(std::int32_t minX, std::int32_t maxX, std::int32_t y,
                                    std::uint32_t start) {
    // The new label is the next free index, so labels rise in the order objects are started; the
    // box starts as this run's single row.
    Objects.push_back(Object{0, minX, maxX, y, y, start});
    return static_cast<std::int32_t>(Objects.size() - 1);
}

void RunLabeller::JoinObjects(std::int32_t a, std::int32_t b) {
    std::int32_t ra = Root(a);
    std::int32_t rb = Root(b);
    if (ra == rb) {
        return;
    }
    // Ordering the two roots makes the larger label the root, so every root carries the highest
    // label of its object.
    if (ra > rb) {
        std::swap(ra, rb);
    }
    // rb, the larger label, becomes the root and takes over the box.
    Object& child = Objects[static_cast<std::size_t>(ra)];
    Object& root = Objects[static_cast<std::size_t>(rb)];
    child.Parent = rb;
    root.MinX = std::min(root.MinX, child.MinX);
    root.MaxX = std::max(root.MaxX, child.MaxX);
    root.MinY = std::min(root.MinY, child.MinY);
    root.MaxY = std::max(root.MaxY, child.MaxY);
    // The merged object keeps the later of the two last starting points.
    root.LastStart = std::max(root.LastStart, child.LastStart);
}

ObjectBox RunLabeller::Detect_LargestSolidNonZero(const std::uint8_t* points, int width,
                                                  int height) {
    Begin(width);
    for (int y = 0; y < height; ++y) {
        AddRow(points + static_cast<std::size_t>(y) * static_cast<std::size_t>(width));
    }
    return Finish();
}

void RunLabeller::Begin(int width) {
    width_ = std::max(width, 0);
    // The tables only grow here, so sizes set by Reserve for a wider plane are kept.
    const std::size_t rowRuns = static_cast<std::size_t>(width_) / 2 + 1;
    if (above_.size() < rowRuns) {
        above_.resize(rowRuns);
        here_.resize(rowRuns);
    }
    Objects.clear();
    // Real labels start at 1 because of this placeholder.
    Objects.push_back(Object{0, 0, 0, 0, 0, 0});
    lastCount_ = 0;
    y_ = 0;
    aboveCount_ = 0;
}

void RunLabeller::AddRow(const std::uint8_t* row, bool maybeSet) {
    // The row number advances for skipped rows too, so rowIndex, MinY and MaxY stay plane
    // coordinates.
    const int y = y_++;
    if (!maybeSet) {
        // A row without set points has no runs, so the next row sees nothing above it.
        aboveCount_ = 0;
        return;
    }
    Run* here = here_.data();
    const Run* above = above_.data();
    const int aboveCount = aboveCount_;
    const int hereCount = FindRuns(row, width_, here);
    // Raster index of this row's first point, y * width.
    const std::uint32_t rowIndex =
        static_cast<std::uint32_t>(y) * static_cast<std::uint32_t>(width_);
    std::int64_t count = 0;
    int j = 0;
    for (int i = 0; i < hereCount; ++i) {
        Run& run = here[i];
        // last is the run's final column for the box; run.end is one past it.
        const std::int32_t last = run.end - 1;
        count += run.end - run.start;
        // Upper runs that touch this one (8-connected): end >= start and start <= end.
        while (j < aboveCount && above[j].end < run.start) {
            ++j;
        }
        int k = j;
        std::int32_t label = 0;
        // The run's first point starts a label unless a point above it, above-left or
        // above-right is set.
        const bool starts = k >= aboveCount || above[k].start > run.start + 1;
        if (k < aboveCount && above[k].start <= run.end) {
            // Example: upper runs [0,2) with label 1 and [4,6) with label 2 against the run [1,5):
            // label = Root(1) = 1, then joining label 2 makes 2 the root, and the run gets label
            // 2.
            label = Root(above[k].label);
            ++k;
            while (k < aboveCount && above[k].start <= run.end) {
                // The root can change with each join, so the label is looked up again after it.
                JoinObjects(above[k].label, label);
                label = Root(label);
                ++k;
            }
            Object& root = Objects[static_cast<std::size_t>(label)];
            root.MinX = std::min(root.MinX, run.start);
            root.MaxX = std::max(root.MaxX, last);
            root.MaxY = y;
            // The point-by-point labelling would give this point a fresh, highest label before
            // joining it to the runs above, so it becomes the object's last starting point.
            if (starts) {
                root.LastStart = rowIndex + static_cast<std::uint32_t>(run.start);
            }
            // The last touching upper run may touch the next run too.
            j = k - 1;
        } else {
            // Nothing above touches this run, so it opens an object whose starting point is its
            // first point.
            label = NewObject(run.start, last, y, rowIndex + static_cast<std::uint32_t>(run.start));
        }
        run.label = label;
    }
    lastCount_ += count;
    // Swapping hands this row's labelled runs to the next row as its upper row without copying.
    std::swap(above_, here_);
    aboveCount_ = hereCount;
}

ObjectBox RunLabeller::Finish() {
    // The largest object: the larger side of its box, ties to the lowest root label, that is
    // to the earliest last starting point.
    std::int32_t extent = 0;
    std::uint32_t bestStart = 0;
    const Object* best = nullptr;
    for (std::size_t i = 1; i < Objects.size(); ++i) {
        const Object& o = Objects[i];
        if (o.Parent != 0) {
            continue;
        }
        // The side is a coordinate difference, so an object of a single point has side 0.
        const std::int32_t side = std::max(o.MaxX - o.MinX, o.MaxY - o.MinY);
        // best stays null until a root with a side above 0 is found, so a map holding no set
        // points, or only objects of one point, gives the all-zero box.
        if (side > extent || (side == extent && best != nullptr && o.LastStart < bestStart)) {
            extent = side;
            bestStart = o.LastStart;
            best = &o;
        }
    }
    if (best == nullptr) {
        return ObjectBox{};
    }
    return ObjectBox{static_cast<std::int16_t>(best->MinX), static_cast<std::int16_t>(best->MinY),
                     static_cast<std::int16_t>(best->MaxX), static_cast<std::int16_t>(best->MaxY)};
}

}  // namespace tarnwick
