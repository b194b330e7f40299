#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "raster/color.h"
#include "raster/pixel_allocator.h"

namespace mien {

// A grid of 32-bit cells, column first: cell [x][y] is column x, row y, and a column's cells lie
// next to each other, from the start of a 64-byte cache line on. It starts at 640 x 480 and grows
// on demand, keeping every cell's value and position; new cells hold 0.
class Grid {
public:
    static constexpr int kInitialColumns = 640;
    static constexpr int kInitialRows = 480;

    Grid() : Grid(kInitialColumns, kInitialRows) {}
    Grid(int columns, int rows);

    int columns() const { return columns_; }
    int rows() const { return rows_; }
    // Grow so that cells [0 .. columns-1][0 .. rows-1] exist.
    void ensure(int columns, int rows);

    // Where each column's cells start, for a loop that writes many columns: taken once, so that
    // the loop's stores are not interleaved with the grid's note that it was written.
    struct Columns {
        std::int32_t* origin;
        std::size_t step;

        std::int32_t* column(int x) const { return origin + std::size_t(x) * step; }
    };
    Columns writableColumns() { return {cells_.data(), std::size_t(columnStep_)}; }
    std::int32_t* column(int x) { return writableColumns().column(x); }
    const std::int32_t* column(int x) const { return cells_.data() + std::size_t(x) * columnStep_; }
    std::int32_t& at(int x, int y) { return column(x)[y]; }
    std::int32_t at(int x, int y) const { return column(x)[y]; }
    // 0 for a cell the grid does not have.
    std::int32_t valueOr0(int x, int y) const;

    // Every cell with the padding after each column (always 0), as one block of bytes.
    const std::uint8_t* bytes() const { return reinterpret_cast<const std::uint8_t*>(cells_.data()); }
    std::uint8_t* bytes() { return reinterpret_cast<std::uint8_t*>(cells_.data()); }
    std::size_t byteCount() const { return cells_.size() * sizeof(std::int32_t); }

private:
    // Columns start a whole number of cache lines apart.
    static int columnStepFor(int rows) { return (rows + 15) / 16 * 16; }

    int columns_;
    int rows_;
    int columnStep_;
    ZeroedArray<std::int32_t> cells_;  // cells not set are 0
};

// The grids and point lists that the main window's commands share, a plain value owned by the
// workbench. Every value starts as at start-up.
struct Workspace {
    Grid FilterGrid;
    Grid MaskGrid;
    Grid MaskSnapshot;
    std::int32_t MaskWidth = 0;
    std::int32_t MaskHeight = 0;
    // Landmark lists grow past their first 255 / 125 entries instead of refusing clicks.
    std::vector<std::int32_t> LandmarkX = std::vector<std::int32_t>(255);
    std::vector<std::int32_t> LandmarkY = std::vector<std::int32_t>(255);
    std::int32_t LandmarkCount = 0;
    std::vector<TPoint> BezierPoints = std::vector<TPoint>(125);
    std::int32_t BezierCount = 0;
    std::uint8_t BoxClickPhase = 1;

    // Stores a landmark click at the next entry of the three lists and advances both counters.
    void addLandmark(int x, int y);
};

}  // namespace mien
