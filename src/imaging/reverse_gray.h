#pragma once
#include <cstdint>

#include "raster/bitmap.h"
#include "raster/simd_level.h"

namespace mien {

// Luminance 0.299 R + 0.587 G + 0.114 B in extended precision, truncated, low 8 bits.
std::uint8_t grayLevel(int red, int green, int blue);

// grayLevel of each of the width pixels of a 24-bit row (B, G, R per pixel) into levels.
void grayRow(const std::uint8_t* bgr, int width, std::uint8_t* levels);

// 255 where grayLevel of a pixel of the row is above the threshold, 0 elsewhere, into shades.
void thresholdRow(const std::uint8_t* bgr, int width, int threshold, std::uint8_t* shades);

// In place on a 24-bit bitmap.
void colorReverse(Bitmap& bitmap);
void grayscale(Bitmap& bitmap);

// A grey copy of the picture (its transparency and monochrome flag as well), as grayscale()
// would leave a copy of it, made in one pass.
Bitmap grayscaled(const Bitmap& picture);

// The vector levels at which the operations above have paths of their own.
SimdLevels reverseGraySimdLevels();

}  // namespace mien
