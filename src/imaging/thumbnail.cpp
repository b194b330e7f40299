/*
 * Fits a picture into a fixed-size tile: the fit rule yields a centred rectangle, and the tile,
 * first filled with silver, receives the whole source drawn onto that rectangle.
 */
#include "imaging/thumbnail.h"

#include <cstring>

#include "raster/canvas.h"
#include "raster/convert.h"

namespace mien {

FitResult fitRule(int sourceWidth, int sourceHeight, int tileWidth, int tileHeight) {
    FitResult fit;
    if (sourceWidth <= tileWidth && sourceHeight <= tileHeight) {
        fit.width = sourceWidth;
        fit.height = sourceHeight;
        fit.left = (tileWidth - sourceWidth) / 2;
        fit.top = (tileHeight - sourceHeight) / 2;
        return fit;
    }
    fit.scaled = true;
    const float ratio = float(static_cast<long double>(sourceHeight) / sourceWidth);
    // Full tile width is tried first, full height only if that comes out too tall: 100 x 400 in a
    // 100 x 100 tile has ratio 4 and height 400, so width becomes 100 / 4 = 25 and left 37.
    fit.width = tileWidth;
    fit.height = truncToInt32(tileWidth * static_cast<long double>(ratio));
    if (fit.height <= tileHeight) {
        fit.top = (tileHeight - fit.height) / 2;
        return fit;
    }
    fit.height = tileHeight;
    fit.width = truncToInt32(tileHeight / static_cast<long double>(ratio));
    fit.left = (tileWidth - fit.width) / 2;
    return fit;
}

Bitmap makeThumbnailTile(const Bitmap& source, int tileWidth, int tileHeight) {
    // Silver has the same value in all three channels, so the tile's rows are filled bytewise.
    static_assert(clSilver == 0xC0C0C0);
    Bitmap tile = Bitmap::forOverwrite(tileWidth, tileHeight);
    for (int y = 0; y < tile.height(); ++y) std::memset(tile.row(y), 0xC0, std::size_t(tile.width()) * 3);
    const FitResult fit = fitRule(source.width(), source.height(), tileWidth, tileHeight);
    // Truncation can leave nothing to draw: 1000 x 1 in a 100 x 100 tile gets height 0.
    if (source.empty() || fit.width <= 0 || fit.height <= 0) return tile;
    tile.canvas().copyRect(TRect{fit.left, fit.top, fit.left + fit.width, fit.top + fit.height},
                           source, TRect{0, 0, source.width(), source.height()});
    return tile;
}

}  // namespace mien
