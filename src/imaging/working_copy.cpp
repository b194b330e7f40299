/*
 * Copies the overlap of the requested area and the picture row by row, without scaling.
 */
#include "imaging/working_copy.h"

#include <algorithm>
#include <cstring>

namespace mien {

Bitmap topLeftCopy(const Bitmap& picture, int width, int height) {
    // The initial fill can be skipped only if the copied rows will overwrite every pixel.
    const bool covered = picture.width() >= width && picture.height() >= height;
    Bitmap copy = covered ? Bitmap::forOverwrite(width, height) : Bitmap(width, height);
    const int rows = std::min(copy.height(), picture.height());
    const int columns = std::min(copy.width(), picture.width());
    if (columns <= 0) return copy;
    for (int y = 0; y < rows; ++y) std::memcpy(copy.row(y), picture.row(y), 3 * std::size_t(columns));
    return copy;
}

}  // namespace mien
