/*
 * Checks ResampleToFrame in two ways: against pixel values worked out by hand, and against
 * referenceResample, a slow blend of four neighbours computed in long double. Each test builds a
 * source bitmap, asks for a frame and looks at its pixels. The expected values rest on two rules:
 * a read outside the source gives white, and a blend is truncated, not rounded to nearest. The
 * TEST_P cases repeat the comparison with the reference for the SIMD levels listed at the end,
 * while the plain tests run once. Random sources come from fixed seeds, so a failing pixel comes
 * back on the next run.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "raster/color.h"
#include "raster/convert.h"
#include "raster/failure.h"
#include "raster/resample.h"
#include "pixel_compare.h"
#include "simd_levels.h"

namespace mien {
namespace {

using ResampleAtEveryLevel = EverySimdLevel;

Bitmap uniform(int width, int height, int value) {
    Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) bitmap.setPixel(x, y, rgb(value, value, value));
    return bitmap;
}

// Draws come from the caller's generator in row order, so each call moves it on and a later bitmap
// depends on the ones built before it.
Bitmap randomBitmap(int width, int height, std::mt19937& random) {
    Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) bitmap.setPixel(x, y, random() & 0xFFFFFF);
    return bitmap;
}

// The routine as written out step by step: twelve pixel reads per frame pixel, one write.
Bitmap referenceResample(const Bitmap& source, int w, int h, int tw, int th) {
    Bitmap frame(tw, th);
    // The division runs in long double but the step is stored as a double, and the positions and
    // fractions below are rounded to double too. These roundings are part of the expected result:
    // a change in the last bit can move a blend across an integer and so change the truncated
    // channel.
    const double sx = static_cast<long double>(w) / tw;
    const double sy = static_cast<long double>(h) / th;
    for (int y = 0; y < th; ++y) {
        for (int x = 0; x < tw; ++x) {
            const double fx = static_cast<long double>(x) * sx;
            const double fy = static_cast<long double>(y) * sy;
            // Truncation picks the left and upper neighbour. Enlarging 120 columns to 240 gives a
            // step of 0.5, so x = 239 maps to 119.5, ix is 119 and dx is 0.5, and the right
            // neighbour is column 120, just outside the source.
            const int ix = truncToInt32(fx), iy = truncToInt32(fy);
            const double dx = static_cast<long double>(fx) - ix;
            const double dy = static_cast<long double>(fy) - iy;
            int channel[3];
            for (int c = 0; c < 3; ++c) {
                const int shift = 8 * c;
                const long double c00 = (source.pixel(ix, iy) >> shift) & 0xFF;
                const long double c10 = (source.pixel(ix + 1, iy) >> shift) & 0xFF;
                const long double c01 = (source.pixel(ix, iy + 1) >> shift) & 0xFF;
                const long double c11 = (source.pixel(ix + 1, iy + 1) >> shift) & 0xFF;
                const long double ldx = dx, ldy = dy;
                // The weights add up to 1 in exact arithmetic, but the products and sums are
                // rounded, so four whites can come out just below 255 and be cut to 254.
                const long double value = ((1 - ldx) * (1 - ldy)) * c00 + ((1 - ldy) * ldx) * c10 +
                                          ((1 - ldx) * ldy) * c01 + (ldx * ldy) * c11;
                channel[c] = storeByte(truncToInt32(value));
            }
            frame.setPixel(x, y, rgb(channel[0], channel[1], channel[2]));
        }
    }
    return frame;
}

// With equal sizes the step is 1 and both fractions are 0, so the white beyond the edges has no
// weight and must not show.
TEST(ResampleToFrame, SameSizeIsAnExactCopy) {
    std::mt19937 random(7);
    const Bitmap source = randomBitmap(240, 320, random);
    const auto frame = ResampleToFrame(source, 240, 320, 240, 320);
    ASSERT_TRUE(frame);
    EXPECT_TRUE(test_support::samePixelsAs(*frame, source));
}

// The step is 0.5. In the last column or row half the weight falls on white, 50 + 127.5 = 177.5,
// cut to 177. In the corner three quarters do, 25 + 191.25 = 216.25, cut to 216.
TEST(ResampleToFrame, UniformSourceBlendsWithWhiteOnRightAndBottomEdges) {
    const auto frame = ResampleToFrame(uniform(120, 160, 100), 120, 160, 240, 320);
    ASSERT_TRUE(frame);
    for (int y = 0; y < 320; ++y) {
        for (int x = 0; x < 240; ++x) {
            const int expected = (x == 239 && y == 319) ? 216 : (x == 239 || y == 319) ? 177 : 100;
            ASSERT_EQ(frame->pixel(x, y), rgb(expected, expected, expected)) << x << "," << y;
        }
    }
}

TEST(ResampleToFrame, FourByFourRampToEightByEight) {
    Bitmap source(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) source.setPixel(x, y, rgb(60 * x, 60 * x, 60 * x));
    const auto frame = ResampleToFrame(source, 4, 4, 8, 8);
    ASSERT_TRUE(frame);
    // Column 7 maps to 3.5, halfway between 180 and the white outside, so 217.5 becomes 217. Row 7
    // mixes each value equally with white: column 1 gives (30 + 255) / 2 = 142.5, cut to 142.
    const int inner[8] = {0, 30, 60, 90, 120, 150, 180, 217};
    const int last[8] = {127, 142, 157, 172, 187, 202, 217, 236};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(frame->pixel(x, y), rgb(y < 7 ? inner[x] : last[x], y < 7 ? inner[x] : last[x],
                                              y < 7 ? inner[x] : last[x]))
                << x << "," << y;
}

// The horizontal step 4/3 has no exact binary form, so a blend that lost precision could fall
// below 255 and show up here as 254.
TEST(ResampleToFrame, AllWhiteStaysWhiteInExtendedPrecision) {
    const auto frame = ResampleToFrame(uniform(320, 240, 255), 320, 240, 240, 320);
    ASSERT_TRUE(frame);
    EXPECT_TRUE(test_support::samePixelsAs(*frame, uniform(240, 320, 255)));
}

TEST(ResampleToFrame, EmptySourceReadsWhiteEverywhere) {
    const Bitmap empty;
    const auto frame = ResampleToFrame(empty, 119, 111, 240, 320);
    ASSERT_TRUE(frame);
    EXPECT_TRUE(test_support::samePixelsAs(*frame, referenceResample(empty, 119, 111, 240, 320)));
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 240; ++x) {
            const TColor c = frame->pixel(x, y);
            // Both values are allowed because the rounded weights may sum to just under 1. The
            // three channels share the same weights, so they must still agree.
            for (int v : {redOf(c), greenOf(c), blueOf(c)}) {
                ASSERT_TRUE(v == 255 || v == 254) << x << "," << y;
            }
            ASSERT_TRUE(redOf(c) == greenOf(c) && greenOf(c) == blueOf(c));
        }
}

// The refusal comes back to the caller, which shows the message below as a plain message.
TEST(ResampleToFrame, RefusesTargetWithoutArea) {
    const Bitmap source = uniform(4, 4, 9);
    for (auto [w, h] : {std::pair{0, 320}, {240, 0}, {-1, 5}, {0, 0}})
        EXPECT_FALSE(ResampleToFrame(source, 4, 4, w, h)) << w << " x " << h;
    EXPECT_EQ(std::string(msg::kInvalidedParameter), "Invalided parameter");
}

// Flat blocks of one colour: many neighbourhoods whose four pixels agree, where the blend lands
// on an integer and only the extended-precision rounding decides the pixel.
Bitmap blocks(int width, int height, int side, std::mt19937& random) {
    // The colour index moves by 7 per block across and 13 per block down. With side 9, pixel (20,
    // 10) lies in block (2, 1) and takes entry 14 + 13 = 27. Block (0, 0) takes entry 0, which is
    // fixed to white. The side must not be zero.
    std::vector<TColor> palette(64);
    for (TColor& c : palette) c = random() & 0xFFFFFF;
    palette[0] = 0xFFFFFF;
    Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.setPixel(x, y, palette[std::size_t((x / side) * 7 + (y / side) * 13) % palette.size()]);
    return bitmap;
}

TEST_P(ResampleAtEveryLevel, MatchesPlainFormulaOnFlatBlocks) {
    std::mt19937 random(11);
    struct Case { int sw, sh, side; };
    for (const Case& c : {Case{512, 512, 9}, Case{480, 640, 4}, Case{100, 77, 5}, Case{241, 321, 3},
                          Case{700, 300, 17}}) {
        const Bitmap source = blocks(c.sw, c.sh, c.side, random);
        const auto frame = ResampleToFrame(source, c.sw, c.sh, 240, 320);
        ASSERT_TRUE(frame);
        EXPECT_TRUE(test_support::samePixelsAs(*frame, referenceResample(source, c.sw, c.sh, 240, 320))) << c.sw << "x" << c.sh;
    }
}

TEST_P(ResampleAtEveryLevel, MatchesPlainFormulaOnRandomSizes) {
    std::mt19937 random(2024);
    // The bitmap is sw by sh, while w and h are the size told to the call and set the step. For
    // 100 columns passed as 150, frame column 30 of 31 maps to about 145.2 and reads white. A
    // width of 0 makes the step 0, so every frame column reads source column 0.
    struct Case { int sw, sh, w, h, tw, th; };
    const Case cases[] = {
        {512, 512, 512, 512, 240, 320}, {37, 91, 37, 91, 240, 320}, {640, 480, 640, 480, 240, 320},
        {13, 7, 13, 7, 50, 3},          {100, 100, 150, 80, 31, 47}, // caller's size beyond the source
        {300, 200, 300, 200, 1, 1},     {5, 5, 5, 5, 241, 319},
        // one-pixel sources, and sources barely wider than the two pixels a blend reads
        {1, 1, 1, 1, 240, 320},         {1, 9, 1, 9, 50, 40},       {9, 1, 9, 1, 50, 40},
        {3, 4, 3, 4, 17, 9},            {4, 3, 4, 3, 23, 11},
        // frames a few pixels wide: the vector steps end part-way
        {64, 64, 64, 64, 2, 2},         {64, 64, 64, 64, 3, 5},     {64, 64, 64, 64, 5, 7},
        {64, 64, 64, 64, 6, 3},         {64, 64, 64, 64, 7, 4},     {64, 64, 64, 64, 10, 6},
        // the caller's size beyond, below, or without the source
        {7, 5, 9, 9, 40, 33},           {50, 50, 30, 20, 17, 13},   {10, 10, 0, 0, 20, 20},
        {10, 10, 0, 12, 21, 9},
    };
    for (const Case& c : cases) {
        const Bitmap source = randomBitmap(c.sw, c.sh, random);
        const auto frame = ResampleToFrame(source, c.w, c.h, c.tw, c.th);
        ASSERT_TRUE(frame);
        EXPECT_TRUE(test_support::samePixelsAs(*frame, referenceResample(source, c.w, c.h, c.tw, c.th)))
            << c.sw << "x" << c.sh << " as " << c.w << "x" << c.h << " -> " << c.tw << "x" << c.th;
    }
}

// Neighbourhoods of 100s and 101s blown up about a hundredfold: three equal pixels and one a
// step away land a blend exactly on an integer or, where the product of the two fractions is
// tiny (or its complement is), within a hair of one, above and below.
TEST_P(ResampleAtEveryLevel, MatchesPlainFormulaOnBlendsNearIntegers) {
    std::mt19937 random(5);
    struct Case { int sw, sh, tw, th; };
    for (const Case& c : {Case{6, 5, 600, 500}, Case{9, 7, 901, 699}, Case{12, 4, 240, 320}}) {
        Bitmap source(c.sw, c.sh);
        for (int y = 0; y < c.sh; ++y)
            for (int x = 0; x < c.sw; ++x) {
                // One draw serves all three channels through its low bits. At 600x500 the step is
                // 0.01, so frame pixel (1, 1) with three 101s and a 100 at the lower right gives
                // 101 - 0.0001 = 100.9999, which must become 100.
                const unsigned bits = random();
                source.setPixel(x, y, rgb(100 + (bits & 1), 100 + (bits >> 1 & 1), 100 + (bits >> 2 & 1)));
            }
        const auto frame = ResampleToFrame(source, c.sw, c.sh, c.tw, c.th);
        ASSERT_TRUE(frame);
        EXPECT_TRUE(test_support::samePixelsAs(*frame, referenceResample(source, c.sw, c.sh, c.tw, c.th)))
            << c.sw << "x" << c.sh << " -> " << c.tw << "x" << c.th;
    }
}

MIEN_AT_EVERY_SIMD_LEVEL(ResampleAtEveryLevel, resampleSimdLevels());

}  // namespace
}  // namespace mien
