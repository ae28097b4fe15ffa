/*
 * Computes each engine step with plain loops over the Planes' (x, y) accessors and writes results
 * into the given planes or FrameImages slot. Only ApplyGammaMinMax calls another step,
 * FindLumaMinMax. Detect_LargestSolidNonZero scans once, labelling marked points and joining
 * labels that meet in a union of entries. It then folds each entry's box into its root and picks
 * the root with the largest width or height.
 */
#include "Reference.h"

#include <cstdlib>
#include <cstring>

namespace tarnwick::reference {

// A point is an edge (255) when it differs by at least level from its right or its lower
// neighbour. The last column and row have no such neighbour and are set to 0. For example, level
// 40 and value 100 with 130 to the right and 60 below give differences of 30 and 40, so the point
// is an edge.
void BuildContour(FrameImages& slot, int level) {
    const int w = slot.Luma.Width();
    const int h = slot.Luma.Height();
    for (int y = 0; y <= h - 2; ++y) {
        for (int x = 0; x <= w - 2; ++x) {
            const int a = slot.Luma(x, y);
            const bool edge = std::abs(a - slot.Luma(x + 1, y)) >= level ||
                              std::abs(a - slot.Luma(x, y + 1)) >= level;
            slot.Raw(x, y) = edge ? 255 : 0;
        }
        slot.Raw(w - 1, y) = 0;
    }
    for (int x = 0; x <= w - 1; ++x) {
        slot.Raw(x, h - 1) = 0;
    }
}

// Only interior points are written; the border of destination keeps whatever it held. A marked
// point keeps its value when at least minimum of its four direct neighbours are marked, so minimum
// 0 keeps every mark and 5 removes all.
void FilterByNeighbours(Plane& destination, const Plane& source, int minimum) {
    const int w = source.Width();
    const int h = source.Height();
    for (int y = 1; y <= h - 2; ++y) {
        for (int x = 1; x <= w - 2; ++x) {
            const std::uint8_t v = source(x, y);
            if (v != 0) {
                const int n = (source(x, y - 1) != 0) + (source(x, y + 1) != 0) +
                              (source(x - 1, y) != 0) + (source(x + 1, y) != 0);
                destination(x, y) = n >= minimum ? v : 0;
            } else {
                destination(x, y) = 0;
            }
        }
    }
}

void CompareContours(Plane& destination, const Plane& previous, const Plane& current) {
    for (int y = 0; y < destination.Height(); ++y) {
        for (int x = 0; x < destination.Width(); ++x) {
            if (previous(x, y) == current(x, y)) {
                destination(x, y) = 0;
            } else {
                // A changed point gives 255 when it is 255 now, and 128 for any other current
                // value.
                destination(x, y) = current(x, y) == 255 ? 255 : 128;
            }
        }
    }
}

void CompareLuma(Plane& destination, const FrameImages& previous, const FrameImages& current,
                 int level) {
    for (int y = 0; y < destination.Height(); ++y) {
        for (int x = 0; x < destination.Width(); ++x) {
            const int d = std::abs(static_cast<int>(previous.Luma(x, y)) - current.Luma(x, y));
            // Level 0 marks every point, since any difference is at least 0.
            destination(x, y) = d >= level ? 255 : 0;
        }
    }
}

std::int32_t CountNonZeros(const Plane& plane) {
    std::int32_t n = 0;
    for (int y = 0; y < plane.Height(); ++y) {
        for (int x = 0; x < plane.Width(); ++x) {
            n += plane(x, y) != 0;
        }
    }
    return n;
}

void FindLumaMinMax(FrameImages& slot) {
    // An empty plane leaves these starting values, so LumaMin 255 ends above LumaMax 0.
    int min = 255;
    int max = 0;
    for (int y = 0; y < slot.Luma.Height(); ++y) {
        for (int x = 0; x < slot.Luma.Width(); ++x) {
            const int v = slot.Luma(x, y);
            if (v < min) min = v;
            if (v > max) max = v;
        }
    }
    slot.LumaMin = static_cast<std::uint8_t>(min);
    slot.LumaMax = static_cast<std::uint8_t>(max);
}

// table needs 256 entries, one for each byte value; min and max are taken after the mapping.
void ApplyGammaMinMax(FrameImages& slot, const std::uint8_t* table) {
    for (int y = 0; y < slot.Luma.Height(); ++y) {
        for (int x = 0; x < slot.Luma.Width(); ++x) {
            slot.Luma(x, y) = table[slot.Luma(x, y)];
        }
    }
    FindLumaMinMax(slot);
}

namespace {

// One label. Parent 0 marks a root, and any other value is the label it was joined under. Until
// the final fold, the box covers only the points that got this label.
struct Entry {
    std::int32_t Parent = 0;
    std::int16_t MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;
};

// Walks both labels to their roots and hangs the smaller root under the larger one, so a parent
// always has a higher label than its child.
void JoinObjects(std::vector<Entry>& objects, std::int32_t a, std::int32_t b) {
    std::int32_t ra = a;
    while (objects[ra].Parent != 0) ra = objects[ra].Parent;
    std::int32_t rb = b;
    while (objects[rb].Parent != 0) rb = objects[rb].Parent;
    if (ra == rb) return;
    if (ra > rb) {
        objects[rb].Parent = ra;
    } else {
        objects[ra].Parent = rb;
    }
}

}  // namespace

ObjectBox Detect_LargestSolidNonZero(const Plane& plane) {
    const int w = plane.Width();
    const int h = plane.Height();
    // Columns -1 .. w, rows -1 .. h - 1.
    std::vector<std::int32_t> labels(static_cast<std::size_t>(w + 2) * (h + 1), 0);
    const auto label = [&](int x, int y) -> std::int32_t& {
        return labels[static_cast<std::size_t>(y + 1) * (w + 2) + (x + 1)];
    };
    // Entry 0 stands for background and keeps the zero box, which is returned when no object is
    // chosen.
    std::vector<Entry> objects(1);
    std::int32_t n = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (plane(x, y) == 0) continue;
            const std::int32_t W = label(x - 1, y);
            const std::int32_t NE = x + 1 < w + 1 ? label(x + 1, y - 1) : 0;
            const std::int32_t N = label(x, y - 1);
            const std::int32_t NW = label(x - 1, y - 1);
            std::int32_t L = 0;
            // When W is marked, N and NW were joined to W's object when W was labelled (they are
            // W's NE and N), so only NE can bring another object. When W is empty, NW and NE are
            // joined here, and the point takes the larger label. In the U shape, the bottom row
            // carries the left arm's label 1 until NE shows the right arm's label 2; 1 then goes
            // under 2 and the row continues with 2.
            if (W != 0) {
                L = W;
                if (NE != 0 && NE != L) {
                    JoinObjects(objects, NE, L);
                    L = L > NE ? L : NE;
                }
            } else if (NE != 0) {
                L = NE;
                if (NW != 0 && NW != L) {
                    JoinObjects(objects, NW, L);
                    L = L > NW ? L : NW;
                }
            } else if (N != 0) {
                L = N;
            } else if (NW != 0) {
                L = NW;
            } else {
                ++n;
                objects.resize(static_cast<std::size_t>(n) + 1);
                label(x, y) = n;
                objects[n] = Entry{0, static_cast<std::int16_t>(x), static_cast<std::int16_t>(x),
                                   static_cast<std::int16_t>(y), static_cast<std::int16_t>(y)};
                continue;
            }
            label(x, y) = L;
            Entry& o = objects[L];
            if (x < o.MinX) {
                o.MinX = static_cast<std::int16_t>(x);
            } else if (x > o.MaxX) {
                o.MaxX = static_cast<std::int16_t>(x);
            }
            if (y < o.MinY) {
                o.MinY = static_cast<std::int16_t>(y);
            } else if (y > o.MaxY) {
                o.MaxY = static_cast<std::int16_t>(y);
            }
        }
    }
    // The order matters: each parent has a higher label, so a child's box reaches its parent
    // before that parent is folded further up, and every box ends in its final root.
    for (std::int32_t i = 1; i <= n; ++i) {
        const std::int32_t p = objects[i].Parent;
        if (p != 0) {
            Entry& r = objects[p];
            const Entry& c = objects[i];
            if (c.MinX < r.MinX) r.MinX = c.MinX;
            if (c.MaxX > r.MaxX) r.MaxX = c.MaxX;
            if (c.MinY < r.MinY) r.MinY = c.MinY;
            if (c.MaxY > r.MaxY) r.MaxY = c.MaxY;
        }
    }
    // Strict comparisons keep the lowest-labelled root on a tie, and the X extent is tried before
    // the Y extent. Single points have extent 0 and never win, so a map of single points or an
    // empty map returns entry 0's zero box.
    std::int32_t best = 0;
    int extent = 0;
    for (std::int32_t i = 1; i <= n; ++i) {
        if (objects[i].Parent != 0) continue;
        if (objects[i].MaxX - objects[i].MinX > extent) {
            extent = objects[i].MaxX - objects[i].MinX;
            best = i;
        }
        if (objects[i].MaxY - objects[i].MinY > extent) {
            extent = objects[i].MaxY - objects[i].MinY;
            best = i;
        }
    }
    return ObjectBox{objects[best].MinX, objects[best].MinY, objects[best].MaxX,
                     objects[best].MaxY};
}

// Reads from a copy of the row. With 2 bytes per point, only the low 5 bits of the first byte are
// used, times 8: 45 has low bits 13 and gives 104. With 3 or 4 bytes, the first byte is taken as
// it is.
void FirstBytesRow(const std::uint8_t* source, std::uint8_t* luma, int width, int bpp) {
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * bpp);
    std::memcpy(row.data(), source, row.size());
    for (int x = 0; x < width; ++x) {
        const std::uint8_t b = row[static_cast<std::size_t>(bpp) * x];
        luma[x] = bpp == 2 ? static_cast<std::uint8_t>((b & 31) * 8) : b;
    }
}

}  // namespace tarnwick::reference
