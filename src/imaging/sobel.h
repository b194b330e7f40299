#pragma once
#include <cstdint>

#include "raster/bitmap.h"
#include "raster/simd_level.h"

namespace mien {

// Edge level of a response g (0..1020): truncation of g times the extended reciprocal of 1.3,
// limited to 255.
std::uint8_t sobelLevel(int g);

// Horizontal Sobel of the red channel over X = 0 .. source height, Y = 0 .. 511, reads outside
// the source as 255, written as grey into target where it lies inside target.
void sobelEdgeMap(const Bitmap& source, Bitmap& target);

// The vector levels at which sobelEdgeMap has paths of its own: its 16-pixel blocks are the
// same at every level.
SimdLevels sobelSimdLevels();

}  // namespace mien
