#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "raster/area_average.h"
#include "raster/canvas.h"
#include "pixel_compare.h"
#include "simd_levels.h"
#include "test_pictures.h"

namespace mien {
namespace {

using test_support::filledBitmap;

// The bitmap as text, one line per row: '.' white, '#' pen (black), 'o' brush, '?' other.
std::string picture(const Bitmap& b, TColor brush = clSilver) {
    std::string text;
    for (int y = 0; y < b.height(); ++y) {
        for (int x = 0; x < b.width(); ++x) {
            const TColor c = b.pixel(x, y);
            text += c == clWhite ? '.' : c == clBlack ? '#' : c == brush ? 'o' : '?';
        }
        text += '\n';
    }
    return text;
}

std::string rows(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines) text += std::string(line) + '\n';
    return text;
}

TEST(CanvasLine, EndPixelIsExcluded) {
    Bitmap b(6, 3);
    Canvas c = b.canvas();
    c.moveTo(0, 0);
    c.lineTo(5, 0);
    c.moveTo(4, 2);
    c.lineTo(0, 2);
    EXPECT_EQ(picture(b), rows({"#####.", "......", ".####."}));
    EXPECT_EQ(b.canvasState().penPos, (TPoint{0, 2}));
}

TEST(CanvasLine, DiagonalsAndSteepLinesAreConnected) {
    Bitmap b(5, 5);
    Canvas c = b.canvas();
    c.moveTo(0, 0);
    c.lineTo(4, 4);
    EXPECT_EQ(picture(b), rows({"#....", ".#...", "..#..", "...#.", "....."}));
    Bitmap steep(3, 5);
    Canvas s = steep.canvas();
    s.moveTo(0, 0);
    s.lineTo(2, 4);
    // One pixel per row, the column rounding the exact position.
    EXPECT_EQ(picture(steep), rows({"#..", ".#.", ".#.", "..#", "..."}));
}

TEST(CanvasLine, SamePointDrawsNothingAndFarLinesAreClipped) {
    Bitmap b(4, 2);
    Canvas c = b.canvas();
    c.moveTo(1, 1);
    c.lineTo(1, 1);
    EXPECT_EQ(picture(b), rows({"....", "...."}));
    c.moveTo(-2000000000, 1);
    c.lineTo(2000000000, 1);
    EXPECT_EQ(picture(b), rows({"....", "####"}));
}

TEST(CanvasRectangle, OutlineLeavesOutRightAndBottomEdges) {
    Bitmap b(6, 5);
    Canvas c = b.canvas();
    c.brush().color = clSilver;
    c.rectangle(4, 3, 0, 0);  // corners in any order
    EXPECT_EQ(picture(b), rows({"####..", "#oo#..", "####..", "......", "......"}));
}

TEST(CanvasRectangle, ClearBrushKeepsTheInside) {
    Bitmap b(5, 4);
    b.setPixel(2, 1, clRed);
    Canvas c = b.canvas();
    c.brush().style = BrushStyle::Clear;
    c.rectangle(0, 0, 5, 4);
    EXPECT_EQ(picture(b), rows({"#####", "#.?.#", "#...#", "#####"}));
}

TEST(CanvasRectangle, EmptyBoxDrawsNothingAndHugeBoxIsClipped) {
    Bitmap b(3, 3);
    Canvas c = b.canvas();
    c.rectangle(1, 1, 1, 3);
    EXPECT_EQ(picture(b), rows({"...", "...", "..."}));
    c.brush().color = clSilver;
    c.rectangle(-2000000000, 1, 2000000000, 2000000000);
    EXPECT_EQ(picture(b), rows({"...", "###", "ooo"}));
}

TEST(CanvasEllipse, StaysInsideItsBoxAndTouchesEachSide) {
    Bitmap b(12, 10);
    Canvas c = b.canvas();
    c.brush().color = clSilver;
    c.ellipse(1, 1, 11, 9);  // box 10 x 8
    const std::string drawn = picture(b);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool inBox = x >= 1 && x < 11 && y >= 1 && y < 9;
            if (!inBox) {
                EXPECT_EQ(b.pixel(x, y), clWhite) << x << "," << y << "\n" << drawn;
            }
        }
    bool touches[4] = {false, false, false, false};
    for (int i = 1; i < 11; ++i) {
        touches[0] |= b.pixel(i, 1) == clBlack;
        touches[1] |= b.pixel(i, 8) == clBlack;
    }
    for (int i = 1; i < 9; ++i) {
        touches[2] |= b.pixel(1, i) == clBlack;
        touches[3] |= b.pixel(10, i) == clBlack;
    }
    for (bool t : touches) EXPECT_TRUE(t) << drawn;
    EXPECT_EQ(b.pixel(6, 5), clSilver) << drawn;  // centre filled with the brush
    EXPECT_EQ(b.pixel(1, 1), clWhite) << drawn;   // corners of the box stay untouched
    EXPECT_EQ(b.pixel(10, 8), clWhite) << drawn;
}

TEST(CanvasEllipse, ClearBrushDrawsOnlyTheOutlineWhichIsClosed) {
    Bitmap b(9, 9);
    Canvas c = b.canvas();
    c.brush().style = BrushStyle::Clear;
    c.ellipse(0, 0, 9, 9);
    EXPECT_EQ(b.pixel(4, 4), clWhite);
    // Every row and column that the ellipse crosses has exactly its outline pixels at both ends
    // of a white run: walking in from the centre always meets the pen before the edge.
    for (int d = 0; d < 4; ++d) {
        const int dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
        int x = 4, y = 4;
        while (b.pixel(x, y) == clWhite && x >= 0 && x < 9 && y >= 0 && y < 9) {
            x += dx[d];
            y += dy[d];
        }
        EXPECT_EQ(b.pixel(x, y), clBlack) << d;
    }
}

TEST(CanvasBezier, CountsOtherThanThreeNPlusOneDrawNothing) {
    const TPoint points[7] = {{0, 0}, {3, 0}, {6, 3}, {9, 9}, {12, 3}, {15, 0}, {19, 0}};
    for (int count : {0, 1, 2, 3, 5, 6}) {
        Bitmap b(20, 10);
        b.canvas().polyBezier(points, count);
        EXPECT_TRUE(test_support::samePixelsAs(b, Bitmap(20, 10))) << count;
    }
}

TEST(CanvasBezier, CurveRunsFromFirstToLastPointInsideItsControlHull) {
    const TPoint points[7] = {{1, 1}, {5, 1}, {10, 8}, {14, 8}, {18, 8}, {20, 2}, {24, 2}};
    Bitmap b(26, 10);
    Canvas c = b.canvas();
    c.moveTo(0, 9);
    c.polyBezier(points, 4);
    EXPECT_EQ(b.pixel(1, 1), clBlack);
    EXPECT_EQ(b.pixel(14, 8), clWhite);  // the end pixel is left out, like a line's
    EXPECT_EQ(b.pixel(13, 8), clBlack);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 26; ++x)
            if (b.pixel(x, y) == clBlack) {
                EXPECT_TRUE(x >= 1 && x <= 14 && y >= 1 && y <= 8) << x << "," << y;
            }
    EXPECT_EQ(b.canvasState().penPos, (TPoint{0, 9}));  // the pen position is not used or moved

    Bitmap two(26, 10);
    two.canvas().polyBezier(points, 7);
    EXPECT_EQ(two.pixel(14, 8), clBlack);  // the second curve starts there
    EXPECT_EQ(two.pixel(23, 2), clBlack);
    EXPECT_EQ(two.pixel(24, 2), clWhite);
    for (int x = 15; x < 24; ++x) {
        bool column = false;
        for (int y = 0; y < 10; ++y) column |= two.pixel(x, y) == clBlack;
        EXPECT_TRUE(column) << x;
    }
}

TEST(CanvasCopyRect, SameSizeCopiesAndClips) {
    Bitmap source(3, 2);
    source.setPixel(0, 0, clRed);
    source.setPixel(2, 1, clBlue);
    Bitmap target = filledBitmap(4, 4, clSilver);
    target.canvas().copyRect({2, 3, 5, 5}, source, {0, 0, 3, 2});
    EXPECT_EQ(target.pixel(2, 3), clRed);
    EXPECT_EQ(target.pixel(3, 3), clWhite);
    EXPECT_EQ(target.pixel(1, 3), clSilver);
    EXPECT_EQ(target.pixel(2, 2), clSilver);
}

TEST(CanvasCopyRect, ReductionAveragesTheCoveredSourcePixels) {
    // 4 x 2 source: left half black/white checker, right half uniform red.
    Bitmap source(4, 2);
    source.setPixel(0, 0, clBlack);
    source.setPixel(1, 1, clBlack);
    source.setPixel(2, 0, clRed);
    source.setPixel(3, 0, clRed);
    source.setPixel(2, 1, clRed);
    source.setPixel(3, 1, clRed);
    Bitmap target(2, 1);
    target.canvas().copyRect({0, 0, 2, 1}, source, {0, 0, 4, 2});
    EXPECT_EQ(target.pixel(0, 0), rgb(128, 128, 128));
    EXPECT_EQ(target.pixel(1, 0), clRed);

    // A fractional reduction: three source pixels 0, 90, 180 into two, each covering 1.5.
    Bitmap ramp(3, 1);
    ramp.setPixel(0, 0, rgb(0, 0, 0));
    ramp.setPixel(1, 0, rgb(90, 90, 90));
    ramp.setPixel(2, 0, rgb(180, 180, 180));
    Bitmap half(2, 1);
    half.canvas().copyRect({0, 0, 2, 1}, ramp, {0, 0, 3, 1});
    EXPECT_EQ(half.pixel(0, 0), rgb(30, 30, 30));
    EXPECT_EQ(half.pixel(1, 0), rgb(150, 150, 150));
}

TEST(CanvasCopyRect, EnlargementRepeatsPixelsAndEmptyTargetDrawsNothing) {
    Bitmap source(2, 1);
    source.setPixel(0, 0, clRed);
    Bitmap target = filledBitmap(4, 2, clSilver);
    target.canvas().copyRect({0, 0, 4, 2}, source, {0, 0, 2, 1});
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(target.pixel(0, y), clRed);
        EXPECT_EQ(target.pixel(1, y), clRed);
        EXPECT_EQ(target.pixel(2, y), clWhite);
        EXPECT_EQ(target.pixel(3, y), clWhite);
    }
    Bitmap untouched = filledBitmap(4, 2, clSilver);
    untouched.canvas().copyRect({0, 1, 4, 1}, source, {0, 0, 2, 1});
    untouched.canvas().copyRect({2, 0, 2, 2}, source, {0, 0, 2, 1});
    untouched.canvas().copyRect({0, 0, 4, 2}, Bitmap(), {0, 0, 0, 0});
    EXPECT_TRUE(test_support::samePixelsAs(untouched, filledBitmap(4, 2, clSilver)));
}

// Area share of source pixel j in target pixel t along one axis, in units of 1 / |targetSize|,
// straight from the definition: the overlap of the two pixels' intervals once the target run is
// laid over the source run.
std::int64_t share(int t, int j, std::int64_t targetStart, std::int64_t targetSize, std::int64_t sourceStart,
                   std::int64_t sourceSize) {
    const std::int64_t count = std::llabs(targetSize);
    const std::int64_t i = targetSize > 0 ? t - targetStart : targetStart - 1 - t;
    if (i < 0 || i >= count) return 0;
    const std::int64_t a = sourceStart * count + sourceSize * i, b = a + sourceSize;
    const std::int64_t overlap = std::min(std::max(a, b), (j + 1) * count) - std::max(std::min(a, b), j * count);
    return std::max<std::int64_t>(overlap, 0);
}

// The reduction pixel by pixel over every source pixel, rounded halves up; pixels with no source
// under them keep `background`.
Bitmap referenceReduction(int width, int height, TColor background, const TRect& target, const Bitmap& source,
                          const TRect& from) {
    Bitmap result = filledBitmap(width, height, background);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::int64_t sums[3] = {0, 0, 0}, total = 0;
            for (int sy = 0; sy < source.height(); ++sy)
                for (int sx = 0; sx < source.width(); ++sx) {
                    const std::int64_t weight =
                        share(y, sy, target.top, target.bottom - target.top, from.top, from.bottom - from.top) *
                        share(x, sx, target.left, target.right - target.left, from.left, from.right - from.left);
                    const TColor c = source.pixel(sx, sy);
                    for (int ch = 0; ch < 3; ++ch) sums[ch] += weight * ((c >> (8 * ch)) & 0xFF);
                    total += weight;
                }
            if (total == 0) continue;
            const auto channel = [&](int ch) { return int((2 * sums[ch] + total) / (2 * total)); };
            result.setPixel(x, y, rgb(channel(0), channel(1), channel(2)));
        }
    return result;
}

// Pixels from a linear congruential sequence started at `seed`.
Bitmap randomPixels(int width, int height, std::uint32_t seed) {
    Bitmap source(width, height);
    std::uint32_t state = seed;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            source.setPixel(x, y, state >> 8);
        }
    return source;
}

using CopyRectAtEveryLevel = EverySimdLevel;

TEST_P(CopyRectAtEveryLevel, ReductionMatchesThePixelByPixelAreaAverage) {
    const Bitmap source = randomPixels(23, 17, 12345);
    struct Case {
        TRect target, from;
    };
    const std::vector<Case> cases = {
        {{0, 0, 5, 4}, {0, 0, 23, 17}},     // fractional both ways
        {{1, 2, 8, 9}, {0, 0, 23, 17}},     // offset into the target
        {{-3, -2, 6, 5}, {0, 0, 23, 17}},   // clipped at the top left
        {{0, 0, 7, 5}, {3, 2, 21, 16}},     // part of the source
        {{7, 5, 0, 0}, {0, 0, 23, 17}},     // mirrored target
        {{0, 0, 6, 4}, {23, 17, 0, 0}},     // mirrored source
        {{0, 0, 6, 4}, {-5, -4, 30, 20}},   // source rectangle beyond the bitmap
        {{0, 0, 8, 8}, {0, 0, 23, 17}},     // reduced across, barely down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.target.left << "," << c.target.top << "," << c.target.right << ","
                                        << c.target.bottom << " from " << c.from.left << "," << c.from.top << ","
                                        << c.from.right << "," << c.from.bottom);
        Bitmap target = filledBitmap(8, 8, clSilver);
        target.canvas().copyRect(c.target, source, c.from);
        EXPECT_TRUE(test_support::samePixelsAs(target, referenceReduction(8, 8, clSilver, c.target, source, c.from)));
    }
}

// Tall reductions: hundreds of source rows of equal weight in each target row, more than a
// 16-bit sum of bytes can hold at once, in bright and random pixels; rows of 111 and of 1023
// bytes, so that whole strips of 128 and 64 bytes and a few bytes beyond them all occur.
TEST_P(CopyRectAtEveryLevel, TallReductionMatchesThePixelByPixelAreaAverage) {
    std::uint32_t state = 777;
    for (const int width : {37, 341})
        for (const bool bright : {true, false}) {
            Bitmap source(width, 700);
            for (int y = 0; y < source.height(); ++y)
                for (int x = 0; x < source.width(); ++x) {
                    state = state * 1664525u + 1013904223u;
                    source.setPixel(x, y, bright ? clWhite : state >> 8);
                }
            for (const TRect target : {TRect{0, 0, 1, 1}, TRect{0, 0, 3, 2}, TRect{1, 0, 6, 3}}) {
                SCOPED_TRACE(testing::Message() << width << (bright ? " white " : " random ") << target.right << "x"
                                                << target.bottom);
                Bitmap reduced = filledBitmap(6, 3, clSilver);
                reduced.canvas().copyRect(target, source, {0, 0, width, 700});
                EXPECT_TRUE(test_support::samePixelsAs(
                    reduced, referenceReduction(6, 3, clSilver, target, source, {0, 0, width, 700})));
            }
        }
}

// Row weights beyond a signed byte: 300 source rows into 200 target rows weigh them 200 and 100
// in units of 1 / 200.
TEST_P(CopyRectAtEveryLevel, ReductionWithLargeRowWeightsMatchesThePixelByPixelAreaAverage) {
    const Bitmap source = randomPixels(23, 300, 4242);
    Bitmap reduced = filledBitmap(3, 200, clSilver);
    reduced.canvas().copyRect({0, 0, 3, 200}, source, {0, 0, 23, 300});
    EXPECT_TRUE(test_support::samePixelsAs(reduced,
                                           referenceReduction(3, 200, clSilver, {0, 0, 3, 200}, source, {0, 0, 23, 300})));
}

// A row sum past 2^31 and below 2^32: 8.5 million white rows into one pixel stay white.
TEST_P(CopyRectAtEveryLevel, RowSumsPastTwoToTheThirtyFirstStayWhole) {
    constexpr int kRows = 8'500'000;
    const Bitmap source = filledBitmap(1, kRows, clWhite);
    Bitmap target = filledBitmap(1, 1, clSilver);
    target.canvas().copyRect({0, 0, 1, 1}, source, {0, 0, 1, kRows});
    EXPECT_EQ(target.pixel(0, 0), clWhite);
}

// A target pixel whose average is exactly a half rounds up, whatever its total: blocks of w
// pixels, half of them m - 1 and half m, each reduced to one pixel, for every even w up to 400;
// one block alone and four side by side, whose twelve channels are averaged together.
TEST_P(CopyRectAtEveryLevel, ExactHalvesRoundUpForEveryTotal) {
    for (const int blocks : {1, 4})
        for (const int m : {1, 128, 255})
            for (int width = 2; width <= 400; width += 2) {
                Bitmap source(blocks * width, 1);
                for (int x = 0; x < source.width(); ++x) {
                    const int value = x % width < width / 2 ? m - 1 : m;
                    source.setPixel(x, 0, rgb(value, value, value));
                }
                Bitmap target = filledBitmap(blocks, 1, clSilver);
                target.canvas().copyRect({0, 0, blocks, 1}, source, {0, 0, source.width(), 1});
                for (int x = 0; x < blocks; ++x)
                    ASSERT_EQ(target.pixel(x, 0), rgb(m, m, m))
                        << "width " << width << ", average " << m << " - 1/2, pixel " << x << " of " << blocks;
            }
}

MIEN_AT_EVERY_SIMD_LEVEL(CopyRectAtEveryLevel, areaAverageSimdLevels());

TEST(CanvasCopyRect, ReductionOfAVeryLargePictureKeepsWholePixelSums) {
    // Each target pixel averages 4200 x 1400 white pixels: its sum, 255 times 4200 x 4200 units,
    // is past 2^32.
    Bitmap source = filledBitmap(4200, 4200, clWhite);
    Bitmap target = filledBitmap(2, 3, clSilver);
    target.canvas().copyRect({0, 0, 1, 3}, source, {0, 0, 4200, 4200});
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(target.pixel(0, y), clWhite) << y;
        EXPECT_EQ(target.pixel(1, y), clSilver) << y;
    }
}

TEST(CanvasCopyRect, HugeRectanglesOfEqualSizeCopyPixelForPixel) {
    // Both runs 4e9 pixels long: each covered pixel weighs 4e9 units, beyond any 32-bit sum.
    Bitmap source(3, 2);
    source.setPixel(0, 0, clRed);
    source.setPixel(2, 1, rgb(1, 2, 3));
    Bitmap target = filledBitmap(3, 2, clSilver);
    const TRect huge{-2000000000, -2000000000, 2000000000, 2000000000};
    target.canvas().copyRect(huge, source, huge);
    EXPECT_TRUE(test_support::samePixelsAs(target, source));
}

TEST(CanvasDraw, TransparentColourIsLeftOutAndDrawingIsClipped) {
    Bitmap stamp = filledBitmap(3, 2, clSilver);  // bottom-left silver: the transparent colour
    stamp.setPixel(1, 0, clRed);
    Bitmap target(4, 3);
    target.canvas().draw(2, 1, stamp);  // not transparent: silver is drawn, clipped at the right
    EXPECT_EQ(target.pixel(2, 1), clSilver);
    EXPECT_EQ(target.pixel(3, 1), clRed);
    EXPECT_EQ(target.pixel(3, 2), clSilver);

    Bitmap clear(4, 3);
    stamp.transparent = true;
    clear.canvas().draw(-1, -1, stamp);  // clipped at the top-left
    EXPECT_EQ(clear.pixel(0, 0), clWhite);
    EXPECT_EQ(clear.pixel(1, 0), clWhite);
    Bitmap at(4, 3);
    at.canvas().draw(1, 1, stamp);
    EXPECT_EQ(at.pixel(1, 1), clWhite);
    EXPECT_EQ(at.pixel(2, 1), clRed);
    EXPECT_EQ(at.pixel(2, 2), clWhite);
    Bitmap far(4, 3);
    far.canvas().draw(INT32_MIN, INT32_MAX, stamp);
    far.canvas().draw(0, 0, Bitmap());
    EXPECT_TRUE(test_support::samePixelsAs(far, Bitmap(4, 3)));
}

}  // namespace
}  // namespace mien
