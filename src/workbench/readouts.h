#pragma once
// The read-outs and tiles that the windows and mien-cli show of the workbench's pictures, made in
// one place so that every view shows them alike.
#include <string>

#include <optional>

#include "imaging/otsu.h"
#include "raster/bitmap.h"
#include "raster/picture.h"
#include "workbench/workbench.h"

namespace mien {

// The pixel probe's read-out of a colour at (x, y): RGB, Y, Cb and Cr in the general format,
// decimal point '.'.
ProbeReadout probeReadout(TColor color, int x, int y);

// The luminance histogram of what the threshold slider would binarize now (levels 0 ... 255), and
// Otsu's level for a histogram; nothing for one without pixels.
LuminanceHistogram selectionHistogram(const Workbench& bench);
std::optional<int> otsuLevel(const LuminanceHistogram& histogram);

// How the component browsers treat a file, by its extension in any letter case: a .BMP is read,
// a .JPG, .JPEG or .GIF is listed with a plain tile and never read, any other is not listed.
enum class ThumbnailKind { Read, Plain, Unlisted };
ThumbnailKind thumbnailKindOf(const std::string& fileName);

// A browser's W x H tile of the picture, taken through its bitmap view: silver, the picture
// fitted inside it; plain silver for an empty picture.
Bitmap thumbnailTile(Picture& source, int tileWidth, int tileHeight);

}  // namespace mien
