#pragma once
#include "raster/bitmap.h"
#include "raster/simd_level.h"

namespace mien {

enum class SkinRule { Hsv, YCbCr };

bool hsvSkin(int red, int green, int blue);
bool ycbcrSkin(int red, int green, int blue);

// Clears target white over the source's extent, then copies every accepted source pixel to the
// same place in target. Pixels outside target are dropped.
void segmentSkin(const Bitmap& source, Bitmap& target, SkinRule rule);

// The vector levels at which segmentSkin has paths of its own.
SimdLevels skinSimdLevels();

}  // namespace mien
