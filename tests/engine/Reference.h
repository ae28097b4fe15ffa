// Straightforward point-by-point versions of the engine's steps, written from the rules
// without regard to speed; the differential tests compare the engine against them.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/MotionParameters.h"
#include "engine/Plane.h"

namespace tarnwick::reference {

void BuildContour(FrameImages& slot, int level);
void FilterByNeighbours(Plane& destination, const Plane& source, int minimum);
void CompareContours(Plane& destination, const Plane& previous, const Plane& current);
void CompareLuma(Plane& destination, const FrameImages& previous, const FrameImages& current,
                 int level);
std::int32_t CountNonZeros(const Plane& plane);
void FindLumaMinMax(FrameImages& slot);
void ApplyGammaMinMax(FrameImages& slot, const std::uint8_t* table);

// The one-pass labelling with label joining, exactly as the rules give it.
ObjectBox Detect_LargestSolidNonZero(const Plane& plane);

// Luma of one 16/24/32-bit row from the first byte of each pixel, through a row copy.
void FirstBytesRow(const std::uint8_t* source, std::uint8_t* luma, int width, int bpp);

}  // namespace tarnwick::reference
