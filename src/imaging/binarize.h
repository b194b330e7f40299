#pragma once
#include "imaging/workspace.h"
#include "raster/bitmap.h"
#include "raster/simd_level.h"

namespace mien {

// Black and white copy of the picture: white where the luminance is above the threshold. Sets
// MaskGrid (255 / 0 at [x][y], grown to fit), MaskWidth and MaskHeight.
Bitmap binarize(const Bitmap& picture, int threshold, Workspace& workspace);

// The vector levels at which binarize has paths of its own.
SimdLevels binarizeSimdLevels();

}  // namespace mien
