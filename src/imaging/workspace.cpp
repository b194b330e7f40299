#include "imaging/workspace.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>

namespace mien {

namespace {

// Blocks from this size on are mapped from the system. Sanitizer builds keep every block on the
// checked heap, where a stray access is caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kMappedBytes = std::size_t(-1);
#else
constexpr std::size_t kMappedBytes = std::size_t(256) << 10;
#endif

constexpr std::align_val_t kCellAlignment = PixelAllocator<std::int32_t>::kAlignment;

}  // namespace

void* allocateZeroedCells(std::size_t bytes) {
    if (bytes < kMappedBytes) {
        void* cells = ::operator new(bytes, kCellAlignment);
        std::memset(cells, 0, bytes);
        return cells;
    }
    void* cells = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (cells == MAP_FAILED) throw std::bad_alloc();
    return cells;
}

void freeZeroedCells(void* cells, std::size_t bytes) noexcept {
    if (bytes < kMappedBytes) ::operator delete(cells, bytes, kCellAlignment);
    else munmap(cells, bytes);
}

Grid::Grid(int columns, int rows)
    : columns_(columns), rows_(rows), columnStep_(columnStepFor(rows)), cells_(std::size_t(columns) * columnStep_) {}

void Grid::ensure(int columns, int rows) {
    if (columns <= columns_ && rows <= rows_) return;
    const int newColumns = std::max(columns, columns_);
    const int newRows = std::max(rows, rows_);
    const int newStep = columnStepFor(newRows);
    decltype(cells_) grown(std::size_t(newColumns) * newStep);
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
