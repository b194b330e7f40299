#include "imaging/box_filter.h"

#include <cstddef>
#include <vector>

namespace mien {

std::int32_t BoxMean(const Grid& filterGrid, int x, int y) {
    std::int32_t sum = 0;
    for (int column = x - 1; column <= x + 1; ++column)
        for (int row = y - 1; row <= y + 1; ++row) sum += filterGrid.valueOr0(column, row);
    return sum / 9;
}

namespace {

// One row of cells as the means see it: entry i holds column i - 1, from the missing column left
// of the picture (0) to column W, the grid's cell right of the picture.
using CellRow = std::vector<std::uint16_t>;

// Row y of the picture: its blue bytes, which also go into the grid, and the grid's cell [W][y].
void loadPictureRow(const Bitmap& bitmap, Grid& grid, int y, CellRow& cells) {
    const int width = bitmap.width();
    const std::uint8_t* pixel = bitmap.row(y);
    cells[0] = 0;
    for (int x = 0; x < width; ++x, pixel += 3) {
        cells[x + 1] = *pixel;
        grid.column(x)[y] = *pixel;
    }
    cells[width + 1] = std::uint16_t(grid.at(width, y));
}

// Row H, below the picture: whatever the grid holds there.
void loadRowBelow(const Grid& grid, int width, int height, CellRow& cells) {
    cells[0] = 0;
    for (int x = 0; x <= width; ++x) cells[x + 1] = std::uint16_t(grid.at(x, height));
}

void writeMeans(const CellRow& above, const CellRow& middle, const CellRow& below, CellRow& columnSums,
                std::uint8_t* pixel, int width) {
    for (std::size_t i = 0; i < columnSums.size(); ++i) columnSums[i] = above[i] + middle[i] + below[i];
    for (int x = 0; x < width; ++x, pixel += 3) {
        const auto mean = std::uint8_t((columnSums[x] + columnSums[x + 1] + columnSums[x + 2]) / 9u);
        pixel[0] = pixel[1] = pixel[2] = mean;
    }
}

}  // namespace

// Every mean is taken over the picture's blue bytes as they were before filtering: the rows
// above and below the one being written are held aside before it is overwritten.
void boxFilter(Grid& filterGrid, Bitmap& bitmap) {
    if (bitmap.empty()) return;
    const int width = bitmap.width();
    const int height = bitmap.height();
    filterGrid.ensure(width + 1, height + 1);

    const std::size_t cellCount = std::size_t(width) + 2;
    CellRow above(cellCount, 0), middle(cellCount), below(cellCount), columnSums(cellCount);
    loadPictureRow(bitmap, filterGrid, 0, middle);
    for (int y = 0; y < height; ++y) {
        if (y + 1 < height) loadPictureRow(bitmap, filterGrid, y + 1, below);
        else loadRowBelow(filterGrid, width, height, below);
        writeMeans(above, middle, below, columnSums, bitmap.row(y), width);
        above.swap(middle);
        middle.swap(below);
    }
}

}  // namespace mien
