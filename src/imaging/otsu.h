#pragma once
#include <array>
#include <cstdint>
#include <optional>

#include "raster/bitmap.h"
#include "raster/pane.h"

namespace mien {

// Pixel counts per binarization luminance level (grayLevel, 0 ... 254; level 255 stays 0).
using LuminanceHistogram = std::array<std::uint64_t, 256>;

LuminanceHistogram luminanceHistogram(const Bitmap& picture);

// The histogram of the picture that binarization makes from the pane: the top-left width x
// height of its bitmap, white where the bitmap is smaller; a pane without a bitmap counts as
// white. The pane is left as it is.
LuminanceHistogram binarizationHistogram(const ImagePane& pane);

// The most pixels a histogram may count for otsuThreshold; a picture holds at most 10^8.
inline constexpr std::uint64_t kOtsuMaxPixels = std::uint64_t(1) << 28;

// Otsu's threshold: the level t that maximises the between-class variance with class 0 the
// levels <= t (black) and class 1 the levels > t (white), that is
// (N1 * S0 - N0 * S1)^2 / (N0 * N1) over the t where both classes hold pixels (N counts, S sums
// of levels), compared exactly; ties go to the smallest t. A histogram with a single level gives
// that level, an empty one nothing. Throws std::length_error above kOtsuMaxPixels pixels.
std::optional<int> otsuThreshold(const LuminanceHistogram& histogram);

}  // namespace mien
