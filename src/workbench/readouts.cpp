/*
 * Turns workbench values into what the views show: a probed colour and its position into strings,
 * the selection into a luminance histogram and a threshold level, a file name into its browser
 * treatment, and a picture into a tile.
 */
#include "workbench/readouts.h"

#include <algorithm>
#include <cctype>

#include "imaging/probe.h"
#include "imaging/thumbnail.h"
#include "raster/convert.h"

namespace mien {

ProbeReadout probeReadout(TColor color, int x, int y) {
    const ProbeReading reading = probeColor(color);
    return {std::to_string(reading.red), std::to_string(reading.green), std::to_string(reading.blue),
            formatGeneral(reading.y),    formatGeneral(reading.cb),     formatGeneral(reading.cr),
            std::to_string(x),           std::to_string(y)};
}

LuminanceHistogram selectionHistogram(const Workbench& bench) {
    return binarizationHistogram(bench.state().selection);
}

std::optional<int> otsuLevel(const LuminanceHistogram& histogram) { return otsuThreshold(histogram); }

ThumbnailKind thumbnailKindOf(const std::string& fileName) {
    const std::size_t dot = fileName.rfind('.');
    // The last dot counts, so "a.jpg.bmp" gives ".bmp"; a name without a dot is not listed.
    if (dot == std::string::npos) return ThumbnailKind::Unlisted;
    std::string extension = fileName.substr(dot);
    // toupper is undefined for negative values other than EOF, so bytes above 127 have to arrive
    // as unsigned char.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    if (extension == ".BMP") return ThumbnailKind::Read;
    if (extension == ".JPG" || extension == ".JPEG" || extension == ".GIF") return ThumbnailKind::Plain;
    return ThumbnailKind::Unlisted;
}

Bitmap thumbnailTile(Picture& source, int tileWidth, int tileHeight) {
    return makeThumbnailTile(bitmapView(source), tileWidth, tileHeight);
}

}  // namespace mien
