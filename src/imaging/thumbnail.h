#pragma once
#include "raster/bitmap.h"

namespace mien {

struct FitResult {
    int left = 0, top = 0, width = 0, height = 0;
    bool scaled = false;
};

// Where a sw x sh picture goes inside a W x H tile.
FitResult fitRule(int sourceWidth, int sourceHeight, int tileWidth, int tileHeight);

// A W x H silver tile holding the picture placed by the fit rule (area-averaged when scaled).
Bitmap makeThumbnailTile(const Bitmap& source, int tileWidth, int tileHeight);

}  // namespace mien
