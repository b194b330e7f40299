#pragma once
// The area-averaging resampler behind Canvas::copyRect and the thumbnails: every target pixel is
// the exact weighted mean of the source pixels it covers, rounded to nearest.
#include "raster/bitmap.h"
#include "raster/simd_level.h"

namespace mien {

// Copies the source rectangle onto the target rectangle of `target`, clipped to both bitmaps. A
// negative width or height on either side runs that side backwards, which mirrors the picture;
// a rectangle of zero width or height draws nothing. `source` must not be `target`.
void averageOnto(Bitmap& target, const TRect& targetRect, const Bitmap& source, const TRect& sourceRect);

// The vector levels at which averageOnto has paths of its own.
SimdLevels areaAverageSimdLevels();

}  // namespace mien
