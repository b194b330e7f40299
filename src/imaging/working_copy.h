#pragma once
#include "raster/bitmap.h"

namespace mien {

// The unscaled top-left width x height area of a picture, as binarization takes it from the
// selection pane; where the picture is smaller the copy stays white.
Bitmap topLeftCopy(const Bitmap& picture, int width, int height);

}  // namespace mien
