// Browser thumbnails from fuzzed BMP files: decode, then build the tile of both browser sizes.
// A tile always has the tile's size and stays silver outside the place the fit rule gives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "imaging/thumbnail.h"
#include "raster/failure.h"
#include "raster/picture_io.h"

namespace {

struct TileSize {
    int width, height;
};
constexpr TileSize kTileSizes[] = {{75, 65}, {92, 69}};

bool inside(const mien::FitResult& place, int x, int y) {
    return x >= place.left && x < place.left + place.width && y >= place.top &&
           y < place.top + place.height;
}

void checkTile(const mien::Bitmap& source, TileSize size) {
    const mien::Bitmap tile = mien::makeThumbnailTile(source, size.width, size.height);
    if (tile.width() != size.width || tile.height() != size.height) std::abort();
    const mien::FitResult place = mien::fitRule(source.width(), source.height(), size.width, size.height);
    if (place.left < 0 || place.top < 0 || place.left + place.width > size.width ||
        place.top + place.height > size.height)
        std::abort();
    for (int y = 0; y < tile.height(); ++y)
        for (int x = 0; x < tile.width(); ++x)
            if (!inside(place, x, y) && tile.pixel(x, y) != mien::clSilver) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    mien::Bitmap source;
    try {
        source = mien::decodeBmp(data, size);
    } catch (const mien::Failure&) {
        // A file the browser cannot load gets no tile; the empty source still makes one.
    }
    for (TileSize tileSize : kTileSizes) checkTile(source, tileSize);
    return 0;
}
