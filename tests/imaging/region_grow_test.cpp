/*
 * Checks the steps of region growing: filling from a seed, smoothing the marked region and turning
 * a pane position into a grid cell. Cells hold 0 for dark, 255 for light and 128 for marked. The
 * fast fill and smoothing are run beside plain versions on copies of the same grid, and the
 * results must agree cell for cell, on random grids as well as on shapes chosen for edges and word
 * boundaries. Smaller tests state the rules directly through counts of marked cells. The random
 * generators have fixed seeds, so a failing case comes back on the next run.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "failure_text.h"
#include "region_reference.h"
#include "simd_levels.h"
#include "test_scale.h"
#include "imaging/region_grow.h"
#include "raster/failure.h"

namespace mien {
namespace {

using test_support::countValue;
using test_support::failureOf;
using test_support::kH;
using test_support::kW;
using test_support::referenceSmooth;
using test_support::sameCells;

namespace fs = std::filesystem;


// The smoothing of `mask` must leave both grids exactly as the plain sweeps do.
void expectSmoothingMatchesReference(const Grid& mask, const Grid& snapshot) {
    // Both versions work in place and change the snapshot as well as the mask, so each needs its
    // own pair of copies.
    Grid fastMask = mask, fastSnapshot = snapshot;
    Grid plainMask = mask, plainSnapshot = snapshot;
    smoothRegion(fastMask, fastSnapshot);
    referenceSmooth(plainMask, plainSnapshot);
    EXPECT_TRUE(sameCells(fastMask, plainMask));
    EXPECT_TRUE(sameCells(fastSnapshot, plainSnapshot));
}

Grid randomGrid(std::mt19937& random, const std::vector<std::int32_t>& values,
                const std::vector<double>& weights) {
    // Weights are relative shares, and weight i belongs to value i. The two lists must match in
    // length, as a surplus weight with a share above zero would pick an index past the end of
    // values.
    std::discrete_distribution<int> pick(weights.begin(), weights.end());
    Grid grid;
    for (int x = 0; x < grid.columns(); ++x)
        for (int r = 0; r < grid.rows(); ++r) grid.at(x, r) = values[pick(random)];
    return grid;
}

// Light frame with marked rectangles, dark specks and light holes: regions that survive,
// shrink and merge over many iterations.
Grid randomBlobs(std::mt19937& random) {
    Grid grid;
    for (int x = 0; x < kW; ++x)
        for (int r = 0; r < kH; ++r) grid.at(x, r) = 255;
    // Positions from -10 up to the frame size itself let rectangles hang over an edge or miss the
    // frame altogether; paint clips them to the frame.
    std::uniform_int_distribution<int> side(1, 40), px(-10, kW), pr(-10, kH), count(5, 40);
    const auto paint = [&](std::int32_t value, int maxSide) {
        const int left = px(random), top = pr(random);
        // The remainder plus one gives a side of 1 to maxSide, whatever side was drawn: with
        // maxSide 4, a draw of 40 gives 1.
        const int w = side(random) % maxSide + 1, h = side(random) % maxSide + 1;
        for (int x = std::max(left, 0); x < std::min(left + w, kW); ++x)
            for (int r = std::max(top, 0); r < std::min(top + h, kH); ++r) grid.at(x, r) = value;
    };
    // The order matters, as later rectangles overwrite earlier ones: light holes and dark specks
    // have to come after the marked blocks to cut into them.
    for (int i = count(random); i > 0; --i) paint(128, 40);
    for (int i = count(random); i > 0; --i) paint(255, 4);
    for (int i = count(random); i > 0; --i) paint(0, 6);
    // Between 1 and 8 small patches of a value that is neither dark, marked nor light.
    for (int i = count(random) / 5; i > 0; --i) paint(77, 3);
    return grid;
}

TEST(SmoothRegion, MatchesPlainSweepsOnRandomFrames) {
    std::mt19937 random(20261215);
    // 1, -1 and 383 are none of the three usual cell values, and -1 and 383 do not fit an unsigned
    // byte, so code that narrowed cells to bytes would give itself away.
    const std::vector<std::int32_t> values = {0, 128, 255, 1, -1, 383};
    // The weights stand in the order of values: {1, 20, 1, ...} is mostly marked, and a leading 0
    // leaves out dark cells.
    const std::vector<std::vector<double>> mixes = {
        {1, 1, 1, 0, 0, 0}, {1, 20, 1, 0, 0, 0}, {0, 50, 1, 0, 0, 0},
        {1, 200, 2, 0.1, 0.1, 0.1}, {0, 1, 1, 0, 0, 0}, {5, 5, 1, 1, 1, 1}};
    for (const auto& mix : mixes) {
        SCOPED_TRACE(testing::Message() << "mix " << mix[1]);
        expectSmoothingMatchesReference(randomGrid(random, values, mix), randomGrid(random, values, mix));
    }
    // A caseStep above 1 lowers the number of trials.
    const int trials = 12 / test_support::caseStep(4);
    for (int trial = 0; trial < trials; ++trial) {
        SCOPED_TRACE(testing::Message() << "blobs " << trial);
        expectSmoothingMatchesReference(randomBlobs(random), Grid());
    }
}

TEST(SmoothRegion, MatchesPlainSweepsOnStructuredFrames) {
    struct Case { const char* name; int left, top, width, height; std::int32_t background; };
    // A block of size 0 x 0 paints nothing, leaving the bare background. The word boundary block
    // covers columns 60 to 68 and so crosses column 64; its rows 10 to 309 cross several multiples
    // of 64.
    const Case cases[] = {
        {"whole frame marked", 0, 0, kW, kH, 128},
        {"whole frame light", 0, 0, 0, 0, 255},
        {"block in margin corner", 0, 0, 7, 7, 255},
        {"right edge strip", 236, 50, 4, 100, 255},
        {"top edge strip", 30, 316, 100, 4, 255},
        {"5x5 block", 100, 100, 5, 5, 255},
        {"4x4 block", 100, 100, 4, 4, 255},
        {"word boundary", 60, 10, 9, 300, 255},
        {"dark background", 20, 20, 50, 50, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Grid mask;
        for (int x = 0; x < kW; ++x)
            for (int r = 0; r < kH; ++r) mask.at(x, r) = c.background;
        for (int x = c.left; x < c.left + c.width; ++x)
            for (int r = c.top; r < c.top + c.height; ++r) mask.at(x, r) = 128;
        // In the two small blocks this takes away a corner cell, leaving 24 marked cells of the
        // 5x5 and 15 of the 4x4.
        mask.at(100, 100) = 255;  // a hole where the blocks have one
        expectSmoothingMatchesReference(mask, Grid());
    }
}

TEST(SmoothRegion, WorksOnGridsGrownBeyondTheirStartSize) {
    std::mt19937 random(7);
    Grid mask = randomBlobs(random);
    mask.ensure(700, 500);
    // A marked cell beyond the frame shows whether smoothing treats the added area as the plain
    // sweeps do.
    mask.at(650, 490) = 128;
    Grid snapshot(100, 100);
    Grid plainMask = mask, plainSnapshot = snapshot;
    // smoothRegion has to enlarge the 100 x 100 snapshot to the frame by itself. The plain copy is
    // enlarged by hand so that both can be compared.
    plainSnapshot.ensure(kW, kH);
    smoothRegion(mask, snapshot);
    referenceSmooth(plainMask, plainSnapshot);
    EXPECT_TRUE(sameCells(mask, plainMask));
    EXPECT_TRUE(sameCells(snapshot, plainSnapshot));
}

// ---- fill -----------------------------------------------------------------------------------


// The fill cell by cell: a step to smaller x or r needs x - 1 >= 0 or r - 1 >= 0, a step to
// larger x or r needs x + 1 <= width - 1 or r + 1 <= height - 1.
void referenceFill(Grid& mask, int seedX, int seedRow, int width, int height) {
    // An explicit stack replaces recursion, so the size of a region cannot exhaust the call stack.
    std::vector<std::pair<int, int>> pending{{seedX, seedRow}};
    // The seed is marked whatever it held; the test for a dark cell applies to its neighbours.
    mask.at(seedX, seedRow) = 128;
    const auto enter = [&](int x, int r) {
        // The upper grid edge has to be tested before the cell is read, because width and height
        // may lie beyond the grid. The callers below have already ruled out negative indices.
        if (x >= mask.columns() || r >= mask.rows() || mask.at(x, r) != 0) return;
        // Marking on entry rather than on removal means that no cell is put on the stack twice.
        mask.at(x, r) = 128;
        pending.emplace_back(x, r);
    };
    while (!pending.empty()) {
        const auto [x, r] = pending.back();
        pending.pop_back();
        if (x - 1 >= 0) enter(x - 1, r);
        if (x + 1 <= width - 1) enter(x + 1, r);
        if (r - 1 >= 0) enter(x, r - 1);
        if (r + 1 <= height - 1) enter(x, r + 1);
    }
}

using FillAtEveryLevel = EverySimdLevel;

// Dark cells from sparse to percolating, and nearly all dark with long runs and stretches.
TEST_P(FillAtEveryLevel, MatchesCellByCellFill) {
    std::mt19937 random(4242);
    const std::vector<std::int32_t> values = {0, 255, 128, 9};
    // The bounds run from below zero to past both sides of the 640 x 480 grid, so they fall
    // before, inside and beyond it.
    std::uniform_int_distribution<int> seedX(0, 639), seedRow(0, 479), bound(-5, 700);
    const int trials = 40 / test_support::caseStep(4);
    for (int trial = 0; trial < trials; ++trial) {
        // Against about 1.1 for the other values, weights of 1 to 4 make roughly 48 to 78 percent
        // of the cells dark; every fifth trial uses 60, about 98 percent.
        const double dark = trial % 5 == 4 ? 60 : 1 + trial % 4;
        const Grid start = randomGrid(random, values, {dark, 1, 0.05, 0.05});
        const int x = seedX(random), r = seedRow(random);
        // A bound of 0 forbids any step toward larger x or r, and random draws would seldom hit
        // it, so some trials set it outright.
        const int width = trial % 5 == 0 ? 0 : bound(random), height = trial % 7 == 0 ? 0 : bound(random);
        SCOPED_TRACE(testing::Message() << "seed " << x << "," << r << " bounds " << width << "x" << height);
        Grid fast = start, plain = start;
        fillRegion(fast, x, r, width, height);
        referenceFill(plain, x, r, width, height);
        ASSERT_TRUE(sameCells(fast, plain));
    }
}

// A TEST_P suite runs nothing until it is instantiated; this supplies the levels that
// fillSimdLevels returns.
MIEN_AT_EVERY_SIMD_LEVEL(FillAtEveryLevel, fillSimdLevels());

// Columns of 64 rows and more, whose runs and stretches cross from one 64-row word to the next,
// and heights just off a word: the whole block of cells, padding included, must end as the
// cell-by-cell fill leaves it.
TEST(FillRegion, MatchesCellByCellFillAcrossWordBoundaries) {
    std::mt19937 random(64);
    struct Shape { int columns, rows; };
    const Shape shapes[] = {{3, 1}, {5, 63}, {4, 64}, {4, 65}, {6, 127}, {7, 129}, {3, 200}};
    for (const Shape shape : shapes) {
        for (const double darkShare : {0.5, 0.85, 0.97, 1.0}) {
            Grid start(shape.columns, shape.rows);
            std::bernoulli_distribution dark(darkShare);
            for (int x = 0; x < shape.columns; ++x)
                for (int r = 0; r < shape.rows; ++r) start.at(x, r) = dark(random) ? 0 : 255;
            std::uniform_int_distribution<int> seedX(0, shape.columns - 1), seedRow(0, shape.rows - 1);
            // The bounds need not match the rows: on a column of 65, a height of 64 stops upward
            // steps at row 63 although row 64 exists, and INT_MAX leaves the grid edge as the
            // limit.
            for (const int height : {shape.rows, 64, 63, 1, 0, INT_MAX}) {
                // For an even x the width ends right at the seed's column, so nothing to its right
                // is reached; for an odd x all columns are open.
                const int x = seedX(random), r = seedRow(random), width = x % 2 ? shape.columns : x + 1;
                SCOPED_TRACE(testing::Message() << shape.columns << "x" << shape.rows << " dark " << darkShare
                                                << " seed " << x << "," << r << " bounds " << width << "x" << height);
                Grid fast = start, plain = start;
                fillRegion(fast, x, r, width, height);
                referenceFill(plain, x, r, width, height);
                // Equal sizes have to be certain before memcmp, which reads the same number of
                // bytes from both blocks.
                ASSERT_EQ(fast.byteCount(), plain.byteCount());
                ASSERT_EQ(std::memcmp(fast.bytes(), plain.bytes(), fast.byteCount()), 0);
            }
        }
    }
}

TEST(FillRegion, ZeroBoundsStepOnlyTowardSmallerXAndRow) {
    Grid mask;
    fillRegion(mask, 10, 20, 0, 0);
    // Columns 0 to 10 and rows 0 to 20, seed included: 11 * 21 = 231 cells of a grid that starts
    // out all dark.
    EXPECT_EQ(countValue(mask, 128), 11 * 21);
    EXPECT_EQ(mask.at(0, 0), 128);
    EXPECT_EQ(mask.at(10, 20), 128);
    EXPECT_EQ(mask.at(11, 20), 0);
    EXPECT_EQ(mask.at(10, 21), 0);
}

TEST(FillRegion, BoundsLimitOnlyStepsTowardLargerXAndRow) {
    Grid inside;
    fillRegion(inside, 100, 100, 240, 320);
    EXPECT_EQ(countValue(inside, 128), 240 * 320);
    EXPECT_EQ(inside.at(239, 319), 128);
    EXPECT_EQ(inside.at(240, 100), 0);
    EXPECT_EQ(inside.at(100, 320), 0);

    // From a seed beyond the bounds the fill still reaches every cell left of and below it.
    Grid beyond;
    // From column 300 a step right would need 301 <= 239, so it is refused, while steps left have
    // no bound but 0. That fills columns 0 to 300 and rows 0 to 400.
    fillRegion(beyond, 300, 400, 240, 320);
    EXPECT_EQ(countValue(beyond, 128), 301 * 401);
    EXPECT_EQ(beyond.at(301, 400), 0);
    EXPECT_EQ(beyond.at(300, 401), 0);
}

TEST(FillRegion, WholeGridRegionNeedsNoDeepStack) {
    Grid mask;
    // With INT_MAX as bounds the grid's own edge has to stop the fill. All 307200 cells form one
    // region, which recursion cell by cell could descend into as deeply.
    fillRegion(mask, 320, 240, INT_MAX, INT_MAX);
    EXPECT_EQ(countValue(mask, 128), 640 * 480);

    Grid grown;
    // Repeats the check on an enlarged grid, whose added cells are dark too.
    grown.ensure(1000, 700);
    fillRegion(grown, 0, 0, INT_MAX, INT_MAX);
    EXPECT_EQ(countValue(grown, 128), 1000 * 700);
}

TEST(FillRegion, LightSeedIsMarkedAndSpreadsIntoDarkNeighboursOnly) {
    Grid mask;
    for (int x = 0; x < kW; ++x)
        for (int r = 0; r < kH; ++r) mask.at(x, r) = 255;
    mask.at(121, 160) = 0;  // right of the seed
    mask.at(122, 160) = 0;
    mask.at(119, 161) = 0;  // diagonal: not joined
    fillRegion(mask, 120, 160, kW, kH);
    EXPECT_EQ(mask.at(120, 160), 128);
    EXPECT_EQ(mask.at(121, 160), 128);
    EXPECT_EQ(mask.at(122, 160), 128);
    EXPECT_EQ(mask.at(119, 161), 0);
    // The seed and the two dark cells to its right; the count also rules out marks anywhere else.
    EXPECT_EQ(countValue(mask, 128), 3);
}

TEST(FillRegion, CornerTouchingRegionsStaySeparateAndOtherValuesStopTheSpread) {
    Grid mask;
    for (int x = 0; x < kW; ++x)
        for (int r = 0; r < kH; ++r) mask.at(x, r) = 255;
    for (int x = 50; x < 60; ++x)
        for (int r = 50; r < 60; ++r) {
            mask.at(x, r) = 0;            // first square
            mask.at(x + 10, r + 10) = 0;  // second square, touching at (59,59)-(60,60)
        }
    mask.at(55, 55) = 7;
    fillRegion(mask, 50, 50, kW, kH);
    // The first square has 100 cells, less the one set to 7. The fill flows round that cell, and
    // the second square stays out because its corner touches only diagonally.
    EXPECT_EQ(countValue(mask, 128), 99);
    EXPECT_EQ(mask.at(55, 55), 7);
    EXPECT_EQ(mask.at(60, 60), 0);
}

TEST(FillRegion, RefusesSeedOutsideTheGrid) {
    Grid mask(10, 10);
    // The pairs lie one step outside each side: with 10 columns and 10 rows, index 10 is the first
    // that does not exist.
    for (auto [x, r] : {std::pair{-1, 0}, {0, -1}, {10, 0}, {0, 10}})
        EXPECT_THROW(fillRegion(mask, x, r, 10, 10), Failure);
    // The refusal must come before any cell is changed.
    EXPECT_EQ(countValue(mask, 0), 100);
}

TEST(SeedCell, MapsPaneRowToFileRowAndRefusesSeedsOutsideTheFrame) {
    // The pane counts rows from the top and the file from the bottom, so row = 319 - y while x
    // stays as it is.
    EXPECT_EQ(seedCell(0, 0), (TPoint{0, 319}));
    EXPECT_EQ(seedCell(239, 319), (TPoint{239, 0}));
    for (auto [x, y] : {std::pair{-1, 0}, {240, 0}, {0, -1}, {0, 320}, {INT_MIN, INT_MAX}}) {
        try {
            seedCell(x, y);
            ADD_FAILURE() << x << "," << y << " accepted";
        } catch (const Failure& failure) {
            // Just the fixed part of the message is looked for, leaving the rest of its wording
            // free.
            EXPECT_NE(std::string(failure.what()).find("outside the 240 x 320 frame"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace mien
