#include "imaging/workspace.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace mien {

namespace {

#if defined(__SANITIZE_ADDRESS__)
// Under the address sanitizer the cells come from the heap, whose guard zones catch a stray index.
constexpr bool kCellsFromHeap = true;
#else
constexpr bool kCellsFromHeap = false;
#endif

std::size_t bytesOf(std::size_t count) {
    if (count > SIZE_MAX / sizeof(std::int32_t)) throw std::bad_alloc();
    return std::max<std::size_t>(count, 1) * sizeof(std::int32_t);
}

std::int32_t* zeroedCells(std::size_t bytes) {
    void* cells = kCellsFromHeap ? std::calloc(bytes, 1)
                                 : ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (cells == nullptr || cells == MAP_FAILED) throw std::bad_alloc();
    return static_cast<std::int32_t*>(cells);
}

}  // namespace

void ZeroedCells::Unmap::operator()(std::int32_t* cells) const {
    if (kCellsFromHeap)
        std::free(cells);
    else
        ::munmap(cells, bytes);
}

ZeroedCells::ZeroedCells(std::size_t count)
    : count_(count), cells_(zeroedCells(bytesOf(count)), Unmap{bytesOf(count)}) {}

ZeroedCells::ZeroedCells(const ZeroedCells& other) : ZeroedCells(other.count_) {
    std::memcpy(cells_.get(), other.cells_.get(), count_ * sizeof(std::int32_t));
}

ZeroedCells& ZeroedCells::operator=(const ZeroedCells& other) {
    if (this != &other) *this = ZeroedCells(other);
    return *this;
}

Grid::Grid(int columns, int rows)
    : columns_(columns), rows_(rows), cells_(std::size_t(columns) * rows) {}

void Grid::ensure(int columns, int rows) {
    if (columns <= columns_ && rows <= rows_) return;
    const int newColumns = std::max(columns, columns_);
    const int newRows = std::max(rows, rows_);
    ZeroedCells grown(std::size_t(newColumns) * newRows);
    for (int x = 0; x < columns_; ++x)
        std::memcpy(grown.data() + std::size_t(x) * newRows, column(x), sizeof(std::int32_t) * rows_);
    cells_ = std::move(grown);
    columns_ = newColumns;
    rows_ = newRows;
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
