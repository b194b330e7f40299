#pragma once
// The EXIF orientation of a photograph - how the stored picture is turned or mirrored for
// showing - and the picture turned upright by it.
#include <cstddef>
#include <cstdint>

#include "raster/bitmap.h"

namespace mien {

// The orientation tag (1 .. 8) of the first image directory of EXIF data (a TIFF header and its
// directories, as after "Exif\0\0"); 1 when there is none or it holds another value.
int exifOrientation(const std::uint8_t* tiff, std::size_t size);

// Orientations 5 .. 8 show the stored picture's rows as columns.
inline bool orientationSwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

// The picture as shown: 2 mirrored left to right, 3 turned half round, 4 mirrored top to
// bottom, 5 mirrored along the main diagonal, 6 turned a quarter clockwise, 7 mirrored along the
// other diagonal, 8 turned a quarter anticlockwise; any other value keeps it as it is.
Bitmap turnedUpright(Bitmap stored, int orientation);

}  // namespace mien
