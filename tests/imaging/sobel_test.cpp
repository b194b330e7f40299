/*
 * Checks an edge map built from the horizontal red gradient, against worked values and a plain
 * pixel-by-pixel scan. Positions outside the source count as red 255, which lights the borders of
 * dark pictures. The scan's column range comes from the source's height and its row range is fixed
 * at 512, so several tests look at which target pixels are written as well as at their levels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>

#include "imaging/sobel.h"
#include "pixel_compare.h"
#include "test_pictures.h"
#include "simd_levels.h"

namespace mien {
namespace {

using test_support::filledBitmap;

using SobelEdgeMapAtEveryLevel = EverySimdLevel;

// The scan as defined, one pixel read and write at a time.
void referenceSobel(const Bitmap& source, Bitmap& target) {
    const auto red = [&](int x, int y) { return int(source.pixel(x, y) & 0xFF); };
    // The limit is inclusive: a source 200 high writes columns 0 to 200, whatever its width.
    for (int X = 0; X <= source.height(); ++X)
        for (int Y = 0; Y < 512; ++Y) {
            const int right = red(X + 1, Y - 1) + 2 * red(X + 1, Y) + red(X + 1, Y + 1);
            const int left = red(X - 1, Y - 1) + 2 * red(X - 1, Y) + red(X - 1, Y + 1);
            const int e = sobelLevel(std::abs(right - left));
            target.setPixel(X, Y, rgb(e, e, e));
        }
}

using test_support::randomPicture;

TColor grey(int level) { return rgb(level, level, level); }

// Levels are the response divided by 1.3, truncated and capped at 255: 331 gives 254 and 332 gives
// 255.
TEST(SobelLevel, ScalesByTheExtendedReciprocalOf1_3) {
    const struct { int response, level; } cases[] = {
        {0, 0}, {13, 9}, {130, 99}, {220, 169}, {255, 196}, {325, 249}, {331, 254}, {332, 255}, {400, 255}, {1020, 255},
    };
    for (const auto& c : cases) EXPECT_EQ(sobelLevel(c.response), c.level) << c.response;
    // Multiples of 13 divide evenly, but the reciprocal falls just short, so 13 gives 9 and not
    // 10. The last one tested is 325, giving 249.
    for (int m = 1; 13 * m <= 331; ++m) EXPECT_EQ(sobelLevel(13 * m), 10 * m - 1) << m;
}

TEST(SobelEdgeMap, UniformBlackPictureLightsItsEdgesAndTheRowBelow) {
    const Bitmap source = filledBitmap(200, 300, clBlack);
    Bitmap target(240, 320);
    sobelEdgeMap(source, target);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 240; ++x) {
            // At x = 0 the left neighbours lie outside and weigh 4 * 255 = 1020 against 0. At 199
            // and 200 the right ones do, and from 201 on both sides are outside and cancel.
            const bool edge = x == 0 || x == 199 || x == 200;
            ASSERT_EQ(target.pixel(x, y), edge ? clWhite : clBlack) << x << "," << y;
        }
    // One row below the source, only the upper right neighbour is inside and black. The right side
    // weighs 765 against 1020 on the left, and the response 255 gives 196.
    EXPECT_EQ(target.pixel(0, 300), grey(196));
    for (int y = 301; y < 320; ++y) EXPECT_EQ(target.pixel(0, y), clBlack) << y;
}

// The outside weighs 1020 and the red inside 4 * 200 = 800, so the response is 220 and the level
// 169.
TEST(SobelEdgeMap, UniformRed200GivesLevel169AtTheEdges) {
    const Bitmap source = filledBitmap(200, 300, rgb(200, 0, 0));
    Bitmap target(240, 320);
    sobelEdgeMap(source, target);
    for (int x : {0, 199, 200}) EXPECT_EQ(target.pixel(x, 150), grey(169)) << x;
    EXPECT_EQ(target.pixel(100, 150), clBlack);
}

TEST(SobelEdgeMap, ScanWidthFollowsTheSourceHeight) {
    const Bitmap source = randomPicture(400, 200, 1);
    Bitmap target = filledBitmap(400, 200, rgb(1, 2, 3));
    sobelEdgeMap(source, target);
    for (int y = 0; y < 200; ++y) {
        // Column 200 is the last one scanned. The scan writes greys, so the unequal channels of
        // the fill colour cannot be mistaken for a result.
        EXPECT_NE(target.pixel(200, y), rgb(1, 2, 3));
        for (int x = 201; x < 400; ++x) ASSERT_EQ(target.pixel(x, y), rgb(1, 2, 3)) << x << "," << y;
    }
}

TEST(SobelEdgeMap, OnlyRedChangesMakeEdges) {
    Bitmap source = filledBitmap(50, 60, rgb(80, 0, 0));
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 50; ++x) source.setPixel(x, y, rgb(80, x * 5, (x * y) & 0xFF));
    Bitmap target(240, 320);
    sobelEdgeMap(source, target);
    // Columns 0 and 49 are skipped because they have neighbours outside the source. In the top and
    // bottom rows the outside pixels weigh the same on both sides and cancel.
    for (int y = 0; y < 60; ++y)
        for (int x = 1; x < 49; ++x) ASSERT_EQ(target.pixel(x, y), clBlack) << x << "," << y;
}

// With height 0 the scan still visits column 0, where both sides are outside and the response is
// 0. Column 1 keeps the white of a new picture.
TEST(SobelEdgeMap, EmptySourceBlackensColumnZeroOnly) {
    const Bitmap source;
    Bitmap target(240, 320);
    sobelEdgeMap(source, target);
    for (int y = 0; y < 320; ++y) {
        ASSERT_EQ(target.pixel(0, y), clBlack);
        ASSERT_EQ(target.pixel(1, y), clWhite);
    }
    Bitmap emptyTarget;
    sobelEdgeMap(filledBitmap(10, 10, clBlack), emptyTarget);
    EXPECT_TRUE(emptyTarget.empty());
}

// Column 1 carries, in separate groups of three rows, red values whose weighted sum is s for
// every s from 0 to 1020; the rest of the picture is black. X = 2 then meets the response s and
// X = 0, whose left neighbours lie outside, the response 1020 - s.
TEST_P(SobelEdgeMapAtEveryLevel, EveryResponseGetsItsLevel) {
    // Six groups of 170 cover sums 0 to 1019, and a seventh picture, with its sums capped, covers
    // 1020. The height of 510 rows stays within the 512 scanned.
    const int groupsPerPicture = 170;
    for (int first = 0; first <= 1020; first += groupsPerPicture) {
        Bitmap source = filledBitmap(4, 3 * groupsPerPicture, clBlack);
        for (int j = 0; j < groupsPerPicture; ++j) {
            const int sum = std::min(first + j, 1020);
            // Splits the sum so that above + 2 * middle + below equals it and no part passes 255:
            // 5 becomes 1, 2, 0, and 1020 becomes 255 three times.
            const int middle = std::min(255, sum / 2);
            const int above = std::min(255, sum - 2 * middle), below = sum - 2 * middle - above;
            source.setPixel(1, 3 * j, rgb(above, 0, 0));
            source.setPixel(1, 3 * j + 1, rgb(middle, 0, 0));
            source.setPixel(1, 3 * j + 2, rgb(below, 0, 0));
        }
        Bitmap target(240, 512);
        Bitmap expected = target.copy();
        sobelEdgeMap(source, target);
        referenceSobel(source, expected);
        ASSERT_TRUE(test_support::samePixelsAs(target, expected)) << first;
        // Row 16 is the middle of group 5, whose rows are 15 to 17, so its sum is first + 5. In
        // the last picture that passes 1020 and the direct check is skipped.
        const int sum = first + 5;
        if (sum <= 1020) {
            EXPECT_EQ(target.pixel(2, 16), grey(sobelLevel(sum))) << sum;
            EXPECT_EQ(target.pixel(0, 16), grey(sobelLevel(1020 - sum))) << sum;
        }
    }
}

TEST_P(SobelEdgeMapAtEveryLevel, MatchesThePixelByPixelScan) {
    // Includes a source higher than the 512 scanned rows, a single pixel, and targets too small
    // for the scan.
    const struct { int sourceWidth, sourceHeight, targetWidth, targetHeight; } cases[] = {
        {240, 320, 240, 320}, {200, 300, 240, 320}, {400, 200, 400, 200}, {512, 512, 240, 320},
        {30, 600, 700, 600},  {1, 1, 3, 3},         {5, 3, 240, 320},     {300, 100, 50, 40},
    };
    unsigned seed = 10;
    for (const auto& c : cases) {
        const Bitmap source = randomPicture(c.sourceWidth, c.sourceHeight, seed);
        // A random target reveals writes outside the scanned area, which a plain white one could
        // hide.
        Bitmap target = randomPicture(c.targetWidth, c.targetHeight, seed + 100);
        Bitmap expected = target.copy();
        sobelEdgeMap(source, target);
        referenceSobel(source, expected);
        EXPECT_TRUE(test_support::samePixelsAs(target, expected))
            << c.sourceWidth << "x" << c.sourceHeight << " into " << c.targetWidth << "x" << c.targetHeight;
        ++seed;
    }
}

MIEN_AT_EVERY_SIMD_LEVEL(SobelEdgeMapAtEveryLevel, sobelSimdLevels());

}  // namespace
}  // namespace mien
