/*
 * Sizes the plane to width x height zero bytes, treating negative sizes as zero.
 */
#include "engine/Plane.h"

namespace tarnwick {

void Plane::Allocate(int width, int height) {
    width_ = width > 0 ? width : 0;
    height_ = height > 0 ? height : 0;
    points_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
}

}  // namespace tarnwick
