/*
 * Checks the 3 x 3 mean filter, which copies a picture's blue bytes into a grid and then replaces
 * each pixel by the gray mean of its cell and the eight around it. The grid keeps its cells
 * between calls, so a picture's right and bottom edges read whatever lies beside it: zeros on a
 * fresh grid, or an earlier, larger picture's bytes. BoxMean is tested first on its own; a plain
 * reference built on it then judges boxFilter at every listed SIMD level, on cells as well as
 * pixels.
 */
#include <gtest/gtest.h>

#include <random>

#include "imaging/box_filter.h"
#include "pixel_compare.h"
#include "test_pictures.h"
#include "simd_levels.h"

namespace mien {
namespace {

using BoxFilterAtEveryLevel = EverySimdLevel;

// The filter step by step: blue bytes into the grid, then each pixel's mean over the grid.
void referenceFilter(Grid& grid, Bitmap& picture) {
    // All cells are filled before any mean is taken, because a mean also reads the cells to the
    // right and below. Cells outside the picture are left as they were, and the grid must already
    // have one column and one row more than the picture.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) grid.at(x, y) = blueOf(picture.pixel(x, y));
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const int mean = BoxMean(grid, x, y) & 0xFF;
            picture.setPixel(x, y, rgb(mean, mean, mean));
        }
}

using test_support::randomPicture;

Bitmap uniformPicture(int width, int height, TColor colour) {
    Bitmap picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.setPixel(x, y, colour);
    return picture;
}

TEST(BoxMean, TruncatesTheMeanOfNineCells) {
    Grid grid;
    // Puts 0 to 8 around (5, 7): their sum is 36, and 36 / 9 = 4.
    for (int i = 0; i < 9; ++i) grid.at(4 + i % 3, 6 + i / 3) = i;
    EXPECT_EQ(BoxMean(grid, 5, 7), 4);
    for (int i = 0; i < 9; ++i) grid.at(4 + i % 3, 6 + i / 3) = i == 0 ? 9 : 1;
    EXPECT_EQ(BoxMean(grid, 5, 7), 1);  // 17 / 9
}

TEST(BoxMean, CellsLeftOfAndAboveTheGridCountAsZero) {
    Grid grid;
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y) grid.at(x, y) = 90;
    // The divisor stays nine at the edges: four cells of 90 give 360 / 9 = 40 in the corner, six
    // give 540 / 9 = 60 along a side.
    EXPECT_EQ(BoxMean(grid, 0, 0), 40);
    EXPECT_EQ(BoxMean(grid, 1, 0), 60);
    EXPECT_EQ(BoxMean(grid, 0, 1), 60);
}

TEST(BoxFilter, InteriorPixelTakesTheMeanOfItsBlueNeighbours) {
    Grid grid;
    Bitmap picture(5, 5);
    for (int i = 0; i < 9; ++i) picture.setPixel(1 + i % 3, 1 + i / 3, rgb(200, 100, i));
    boxFilter(grid, picture);
    EXPECT_EQ(picture.pixel(2, 2), rgb(4, 4, 4));
}

TEST(BoxFilter, UniformBlueOnAFreshGridDarkensTheBorders) {
    Grid grid;
    Bitmap picture = uniformPicture(6, 5, rgb(0, 0, 90));
    boxFilter(grid, picture);
    struct Case { int x, y, level; };
    const Case cases[] = {
        {2, 2, 90}, {5, 2, 60}, {5, 4, 40}, {2, 4, 60}, {0, 2, 60}, {2, 0, 60}, {0, 0, 40}, {5, 0, 40},
    };
    for (const auto& c : cases) EXPECT_EQ(picture.pixel(c.x, c.y), rgb(c.level, c.level, c.level)) << c.x << "," << c.y;
    // The grid holds the original blue values, not the means, and the column just past the picture
    // is not written.
    EXPECT_EQ(grid.at(3, 3), 90);
    EXPECT_EQ(grid.at(6, 3), 0);
}

TEST(BoxFilter, RedAndGreenNeverEnterTheMean) {
    Grid grid;
    Bitmap picture = uniformPicture(4, 4, rgb(255, 255, 0));
    boxFilter(grid, picture);
    EXPECT_EQ(picture.pixel(1, 1), rgb(0, 0, 0));
    EXPECT_EQ(picture.pixel(3, 3), rgb(0, 0, 0));
}

TEST_P(BoxFilterAtEveryLevel, MatchesTheStepByStepFilterOverSuccessiveRuns) {
    Grid grid, referenceGrid;
    const struct { int width, height; } sizes[] = {{300, 300}, {200, 200}, {37, 251}, {1, 1}, {250, 3}};
    // The order matters: after the first picture, smaller ones meet old cells at their right and
    // bottom edges. Both grids go through the same sequence, so their leftovers must agree too.
    unsigned seed = 1;
    for (const auto& size : sizes) {
        Bitmap picture = randomPicture(size.width, size.height, seed++);
        Bitmap expected = picture.copy();
        boxFilter(grid, picture);
        referenceFilter(referenceGrid, expected);
        EXPECT_TRUE(test_support::samePixelsAs(picture, expected)) << size.width << "x" << size.height;
    }
    // Goes to 300 to include the column and row just past the largest picture.
    for (int x = 0; x < 301; ++x)
        for (int y = 0; y < 301; ++y) ASSERT_EQ(grid.at(x, y), referenceGrid.at(x, y)) << x << "," << y;
}

TEST_P(BoxFilterAtEveryLevel, SmallerPictureReadsTheLargerOnesCellsBesideIt) {
    Grid grid;
    Bitmap large = randomPicture(300, 300, 7);
    // The filter overwrites the picture, so the blue bytes expected in the grid must come from a
    // copy made before.
    const Bitmap largeBefore = large.copy();
    boxFilter(grid, large);
    // All black, so whatever is not zero in the result comes from the larger picture's cells.
    Bitmap small = uniformPicture(200, 200, rgb(0, 0, 0));
    boxFilter(grid, small);
    for (int i = 0; i < 300; ++i) {
        EXPECT_EQ(grid.at(200, i), blueOf(largeBefore.pixel(200, i))) << i;
        EXPECT_EQ(grid.at(i, 200), blueOf(largeBefore.pixel(i, 200))) << i;
    }
    const int y = 50;
    const int rightSum = blueOf(largeBefore.pixel(200, y - 1)) + blueOf(largeBefore.pixel(200, y)) +
                         blueOf(largeBefore.pixel(200, y + 1));
    EXPECT_EQ(redOf(small.pixel(199, y)), rightSum / 9);
    int corner = 0;
    // Pixel (199, 199) touches five old cells: three in column 200 and three in row 200, with
    // (200, 200) in both. The loop adds that one twice, so it is taken off once below.
    for (int i = 198; i <= 200; ++i) corner += blueOf(largeBefore.pixel(200, i)) + blueOf(largeBefore.pixel(i, 200));
    corner -= blueOf(largeBefore.pixel(200, 200));
    EXPECT_EQ(redOf(small.pixel(199, 199)), corner / 9);
}

TEST_P(BoxFilterAtEveryLevel, GridGrowsForLargePicturesKeepingItsCells) {
    Grid grid, referenceGrid;
    // The reference does not grow its grid, so it gets room at once for the widest picture, 700,
    // and the tallest, 600, plus the extra column and row.
    referenceGrid.ensure(701, 601);
    // Uses the seed of the loop's first picture and so equals it before filtering.
    const Bitmap firstBefore = randomPicture(640, 480, 3);
    const struct { int width, height; } sizes[] = {{640, 480}, {100, 600}, {700, 500}};
    unsigned seed = 3;
    for (const auto& size : sizes) {
        Bitmap picture = randomPicture(size.width, size.height, seed);
        Bitmap expected = picture.copy();
        boxFilter(grid, picture);
        referenceFilter(referenceGrid, expected);
        EXPECT_TRUE(test_support::samePixelsAs(picture, expected)) << size.width << "x" << size.height;
        EXPECT_GE(grid.columns(), size.width + 1);
        EXPECT_GE(grid.rows(), size.height + 1);
        // Checked after the second picture, which forces more rows but covers only 100 columns;
        // the third would overwrite these cells.
        if (size.width == 100) {
            for (int x = 100; x < 640; x += 77)
                for (int y = 0; y < 480; y += 53) EXPECT_EQ(grid.at(x, y), blueOf(firstBefore.pixel(x, y)));
        }
        ++seed;
    }
}

// Grids of several megabytes take the path that writes past the caches.
TEST_P(BoxFilterAtEveryLevel, LargePicturesMatchTheStepByStepFilter) {
    const struct { int width, height; } sizes[] = {{1031, 1023}, {1024, 1030}};
    unsigned seed = 11;
    for (const auto& size : sizes) {
        Grid grid, referenceGrid;
        referenceGrid.ensure(size.width + 1, size.height + 1);
        Bitmap picture = randomPicture(size.width, size.height, seed++);
        Bitmap expected = picture.copy();
        boxFilter(grid, picture);
        referenceFilter(referenceGrid, expected);
        EXPECT_TRUE(test_support::samePixelsAs(picture, expected)) << size.width << "x" << size.height;
        int mismatches = 0;
        // The bounds are inclusive so that stray writes just past the picture are counted as well.
        for (int x = 0; x <= size.width; ++x)
            for (int y = 0; y <= size.height; ++y) mismatches += grid.at(x, y) != referenceGrid.at(x, y);
        EXPECT_EQ(mismatches, 0) << size.width << "x" << size.height;
    }
}

TEST(BoxFilter, EmptyPictureLeavesTheGridAlone) {
    Grid grid;
    grid.at(0, 0) = 77;
    Bitmap picture;
    boxFilter(grid, picture);
    EXPECT_TRUE(picture.empty());
    EXPECT_EQ(grid.at(0, 0), 77);
    // An empty picture must not make the grid grow either.
    EXPECT_EQ(grid.columns(), Grid::kInitialColumns);
}

// Without this the parameterized tests above would not run; the levels come from
// boxFilterSimdLevels().
MIEN_AT_EVERY_SIMD_LEVEL(BoxFilterAtEveryLevel, boxFilterSimdLevels());

}  // namespace
}  // namespace mien
