#pragma once
#include <cstdint>

#include "imaging/workspace.h"
#include "raster/bitmap.h"
#include "raster/simd_level.h"

namespace mien {

// Mean of the 3 x 3 cells centred on [x][y], integer division by 9; cells the grid does not
// have (left of column 0, above row 0) count as 0.
std::int32_t BoxMean(const Grid& filterGrid, int x, int y);

// Blue channel into the grid, then every pixel's three bytes set to its box mean. The grid grows
// to hold the picture and its right and bottom neighbours.
void boxFilter(Grid& filterGrid, Bitmap& bitmap);

// The vector levels at which boxFilter has paths of its own.
SimdLevels boxFilterSimdLevels();

}  // namespace mien
