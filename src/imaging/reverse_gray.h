#pragma once
#include <cstdint>

#include "raster/bitmap.h"

namespace mien {

// Luminance 0.299 R + 0.587 G + 0.114 B in extended precision, truncated, low 8 bits.
std::uint8_t grayLevel(int red, int green, int blue);

// In place on a 24-bit bitmap.
void colorReverse(Bitmap& bitmap);
void grayscale(Bitmap& bitmap);

}  // namespace mien
