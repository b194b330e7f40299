#pragma once
#include <optional>

#include "raster/bitmap.h"
#include "raster/simd_level.h"

namespace mien {

inline constexpr int kFrameWidth = 240;
inline constexpr int kFrameHeight = 320;

// Bilinear resampling into a target of the given size, anchored at the top-left corner; the
// source size is given by the caller; neighbours outside the source read as 255. A target width
// or height of 0 or less is refused: nothing comes back, and the caller shows
// msg::kInvalidedParameter ("Invalided parameter") as a plain message.
std::optional<Bitmap> ResampleToFrame(const Bitmap& source, int sourceWidth, int sourceHeight,
                                      int targetWidth, int targetHeight);

// The vector levels at which ResampleToFrame has paths of its own.
SimdLevels resampleSimdLevels();

}  // namespace mien
