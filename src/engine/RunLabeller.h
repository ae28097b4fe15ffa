// Largest 8-connected object of non-zero points, labelled by runs of set points.
//
// It returns exactly the box that the point-by-point labelling with label joining gives:
// the object whose box has the largest side (MaxX - MinX or MaxY - MinY); among equal
// objects the one whose root label is lowest. The point-by-point labelling starts a new
// label at every set point whose left, upper-left, upper and upper-right neighbours are all
// 0, and a root carries the highest label of its object, so the root label order is the
// raster order of each object's last such starting point. The run labeller keeps that
// point per object and breaks ties with it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Plane.h"

namespace tarnwick {

class RunLabeller {
public:
    // Sizes the row tables for planes of this width and reserves the object table.
    void Reserve(int width, int height);

    ObjectBox Detect_LargestSolidNonZero(const std::uint8_t* points, int width, int height);

    // The same, fed one row at a time from the top, so that a map can be labelled while
    // its rows are being produced: Begin, AddRow for rows 0 .. height - 1, Finish.
    void Begin(int width);
    // maybeSet false tells that the row holds no set point, which skips reading it.
    void AddRow(const std::uint8_t* row, bool maybeSet = true);
    ObjectBox Finish();

    // Number of set points that the last labelling saw.
    std::int64_t LastCount() const noexcept { return lastCount_; }

    // Joins the objects of two labels: the root with the smaller label gets the larger one
    // as its parent.
    void JoinObjects(std::int32_t a, std::int32_t b);

    struct Run {
        std::int32_t start;  // first set column
        std::int32_t end;    // one past the last set column
        std::int32_t label;
    };

    struct Object {
        std::int32_t Parent;  // 0 for a root
        std::int32_t MinX, MaxX, MinY, MaxY;
        std::uint32_t LastStart;  // raster index of the last starting point
    };

    // The runs of set points of one row, in column order; returns their number.
    static int FindRuns(const std::uint8_t* row, int width, Run* runs);

private:
    std::int32_t Root(std::int32_t label);
    std::int32_t NewObject(std::int32_t minX, std::int32_t maxX, std::int32_t y,
                           std::uint32_t start);

    std::vector<Run> above_;
    std::vector<Run> here_;
    std::vector<Object> Objects;
    std::int64_t lastCount_ = 0;
    int width_ = 0;
    int y_ = 0;
    int aboveCount_ = 0;
};

}  // namespace tarnwick
