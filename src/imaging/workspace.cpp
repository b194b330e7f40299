/*
 * Implements the growth of the shared cell grids and landmark lists, which enlarge on demand and
 * keep what they hold.
 */
#include "imaging/workspace.h"

#include <algorithm>
#include <cstring>

namespace mien {

Grid::Grid(int columns, int rows)
    : columns_(columns), rows_(rows), columnStep_(columnStepFor(rows)), cells_(std::size_t(columns) * columnStep_) {}

void Grid::ensure(int columns, int rows) {
    if (columns <= columns_ && rows <= rows_) return;
    const int newColumns = std::max(columns, columns_);
    const int newRows = std::max(rows, rows_);
    const int newStep = columnStepFor(newRows);
    decltype(cells_) grown(std::size_t(newColumns) * newStep);
    // More rows can widen the step, as from 480 to 512 for 500 rows, so each column moves
    // separately; column(x) still needs the old step, hence the members change last.
    if (cells_.written())
        for (int x = 0; x < columns_; ++x)
            std::memcpy(grown.data() + std::size_t(x) * newStep, column(x), sizeof(std::int32_t) * rows_);
    cells_ = std::move(grown);
    columns_ = newColumns;
    rows_ = newRows;
    columnStep_ = newStep;
}

std::int32_t Grid::valueOr0(int x, int y) const {
    if (x < 0 || y < 0 || x >= columns_ || y >= rows_) return 0;
    return at(x, y);
}

void Workspace::addLandmark(int x, int y) {
    const auto grow = [](auto& list, std::int32_t index) {
        // Doubling makes room for the index itself: index 255 in a list of 255 resizes it to 511.
        if (std::size_t(index) >= list.size()) list.resize(std::size_t(index) * 2 + 1);
    };
    grow(LandmarkX, LandmarkCount);
    grow(LandmarkY, LandmarkCount);
    grow(BezierPoints, BezierCount);
    LandmarkX[LandmarkCount] = x;
    LandmarkY[LandmarkCount] = y;
    BezierPoints[BezierCount] = TPoint{x, y};
    ++LandmarkCount;
    ++BezierCount;
}

}  // namespace mien
