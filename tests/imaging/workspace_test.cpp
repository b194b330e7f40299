// The grid the commands share: zero at first, growing without moving a value, copied deeply.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "imaging/workspace.h"

namespace mien {
namespace {

TEST(Grid, StartsZeroAndGrowsKeepingEveryCellWhereItWas) {
    Grid grid;
    ASSERT_EQ(grid.columns(), 640);
    ASSERT_EQ(grid.rows(), 480);
    for (int x = 0; x < grid.columns(); x += 7)
        for (int y = 0; y < grid.rows(); y += 5) ASSERT_EQ(grid.at(x, y), 0) << x << "," << y;
    grid.at(0, 0) = 1;
    grid.at(639, 479) = 2;
    grid.at(321, 17) = -3;
    grid.ensure(700, 400);  // wider only: the rows stay 480
    EXPECT_EQ(grid.columns(), 700);
    EXPECT_EQ(grid.rows(), 480);
    grid.ensure(10, 1000);
    EXPECT_EQ(grid.columns(), 700);
    EXPECT_EQ(grid.rows(), 1000);
    EXPECT_EQ(grid.at(0, 0), 1);
    EXPECT_EQ(grid.at(639, 479), 2);
    EXPECT_EQ(grid.at(321, 17), -3);
    EXPECT_EQ(grid.at(639, 480), 0);
    EXPECT_EQ(grid.at(699, 999), 0);
    EXPECT_EQ(grid.valueOr0(700, 0), 0);
    EXPECT_EQ(grid.valueOr0(-1, 0), 0);
}

// Every way of writing a grid's cells, each leaving a nonzero cell somewhere.
const std::vector<std::pair<const char*, void (*)(Grid&)>> kGridWriters = {
    {"at", [](Grid& grid) { grid.at(grid.columns() - 1, grid.rows() - 1) = 5; }},
    {"column", [](Grid& grid) { std::fill_n(grid.column(1), grid.rows(), -1); }},
    {"bytes", [](Grid& grid) { std::fill_n(grid.bytes(), grid.byteCount(), 0xA5); }},
    {"copy of a written grid",
     [](Grid& grid) {
         Grid written(grid.columns(), grid.rows());
         written.at(0, 0) = 9;
         grid = written;
     }},
    {"move of a written grid",
     [](Grid& grid) {
         Grid written(grid.columns(), grid.rows());
         written.at(0, 0) = 9;
         grid = std::move(written);
     }},
    {"growth after a write",
     [](Grid& grid) {
         const int columns = grid.columns(), rows = grid.rows();
         grid = Grid(1, 1);
         grid.at(0, 0) = 3;
         grid.ensure(columns, rows);
     }},
};

// Small grids and large ones (whose storage comes from the system) alike, padding included,
// however the grid freed before was written.
TEST(Grid, EveryNewGridStartsZeroWhateverWasFreedBefore) {
    for (const auto& [columns, rows] : {std::pair{8, 8}, std::pair{640, 480}, std::pair{2048, 1537}})
        for (const auto& [how, write] : kGridWriters) {
            SCOPED_TRACE(testing::Message() << columns << " x " << rows << ", written by " << how);
            {
                Grid used(columns, rows);
                write(used);
            }
            const Grid fresh(columns, rows);
            EXPECT_EQ(std::count(fresh.bytes(), fresh.bytes() + fresh.byteCount(), 0),
                      std::ptrdiff_t(fresh.byteCount()));
        }
    for (const auto& [columns, rows] : {std::pair{8, 8}, std::pair{640, 480}, std::pair{2048, 1537}}) {
        SCOPED_TRACE(testing::Message() << columns << " x " << rows);
        Grid grown(1, 1);
        grown.at(0, 0) = 7;
        grown.ensure(columns, rows);
        EXPECT_EQ(std::count(grown.bytes(), grown.bytes() + grown.byteCount(), 0),
                  std::ptrdiff_t(grown.byteCount()) - 1);
    }
}

// The address space the process holds, in kB, as the system counts it.
long mappedKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0) return std::stol(line.substr(7));
    return -1;
}

// Large grids, of sizes that are no whole number of pages, give back all the room they took.
TEST(Grid, LargeGridsGiveBackAllTheirAddressSpace) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's heap holds freed blocks back on purpose";
#endif
    { const Grid warm(1023, 1031); }
    const long before = mappedKilobytes();
    if (before < 0) GTEST_SKIP() << "no process status to read";
    for (int round = 0; round < 40; ++round) {
        const Grid grid(1023 + round, 1031);
        ASSERT_EQ(grid.at(1022, 1030), 0);
    }
    EXPECT_LT(mappedKilobytes() - before, 8 * 1024);
}

TEST(Grid, CopiesAreIndependentAndAMoveHandsTheCellsOver) {
    Grid original(3, 2);
    original.at(2, 1) = 9;
    Grid copy = original;
    copy.at(2, 1) = 4;
    EXPECT_EQ(original.at(2, 1), 9);
    Grid assigned(1, 1);
    assigned = original;
    original.at(0, 0) = 5;
    EXPECT_EQ(assigned.at(0, 0), 0);
    EXPECT_EQ(assigned.at(2, 1), 9);
    Grid moved = std::move(copy);
    EXPECT_EQ(moved.at(2, 1), 4);
    copy = moved;  // a moved-from grid takes a new value
    EXPECT_EQ(copy.at(2, 1), 4);
}

// A copy of a grid nobody wrote shares nothing with it either, small or large.
TEST(Grid, CopiesOfUnwrittenGridsAreZeroAndIndependent) {
    for (const auto& [columns, rows] : {std::pair{3, 2}, std::pair{640, 480}}) {
        SCOPED_TRACE(testing::Message() << columns << " x " << rows);
        Grid original(columns, rows);
        Grid copy = original;
        copy.at(columns - 1, rows - 1) = 4;
        original.at(0, 0) = 6;
        Grid later = copy;
        EXPECT_EQ(original.at(columns - 1, rows - 1), 0);
        EXPECT_EQ(copy.at(0, 0), 0);
        EXPECT_EQ(later.at(columns - 1, rows - 1), 4);
        EXPECT_EQ(later.at(0, 0), 0);
    }
}

}  // namespace
}  // namespace mien
