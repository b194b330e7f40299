/*
 * Checks luminance conversion, thresholding, byte inversion and in-place greyscaling against slow,
 * plain definitions. Trust is built in steps: worked values pin both grayLevel and the
 * extended-precision reference, the exhaustive test then ties grayLevel and grayRow to that
 * reference, and the threshold checks lean on grayLevel in turn. Colours travel as blue, green,
 * red bytes in raw rows and as packed values in pictures. The parameterised suites repeat their
 * checks for the levels listed by reverseGraySimdLevels(), while the plain tests run once.
 */
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <vector>

#include "imaging/reverse_gray.h"
#include "raster/convert.h"
#include "pixel_compare.h"
#include "simd_levels.h"
#include "test_scale.h"

namespace mien {
namespace {

using GrayLevelAtEveryLevel = EverySimdLevel;
using ThresholdRowAtEveryLevel = EverySimdLevel;
using ColorReverseAtEveryLevel = EverySimdLevel;
using GrayscaleAtEveryLevel = EverySimdLevel;

// The luminance exactly as defined: double coefficients, extended arithmetic, R + G first.
int referenceGray(int red, int green, int blue) {
    // The casts widen the double constants without changing them. Writing 0.299L would give a
    // slightly different number and could move sums that sit on a whole level to its other side.
    const long double redAndGreen = static_cast<long double>(0.299) * red + static_cast<long double>(0.587) * green;
    const long double sum = redAndGreen + static_cast<long double>(0.114) * blue;
    // Truncates, never rounds: (100, 150, 200) sums to 29.9 + 88.05 + 22.8 = 140.75 and gives 140.
    return truncToInt32(sum) & 0xFF;
}

struct Rgb { int red, green, blue; };

// Lays the colours out as a single row, so colour i is found at pixel (i, 0).
Bitmap pictureOf(const std::vector<Rgb>& colours) {
    Bitmap picture(int(colours.size()), 1);
    for (int x = 0; x < picture.width(); ++x)
        picture.setPixel(x, 0, rgb(colours[x].red, colours[x].green, colours[x].blue));
    return picture;
}

TEST(GrayLevel, WorkedValues) {
    struct Case { Rgb colour; int level; };
    const Case cases[] = {
        {{255, 255, 255}, 254}, {{128, 128, 128}, 127}, {{1, 1, 1}, 0},     {{0, 0, 0}, 0},
        {{255, 0, 0}, 76},      {{0, 255, 0}, 149},     {{0, 0, 255}, 29},  {{200, 150, 100}, 159},
        {{100, 150, 200}, 140},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(grayLevel(c.colour.red, c.colour.green, c.colour.blue), c.level)
            << c.colour.red << "," << c.colour.green << "," << c.colour.blue;
        // The reference must meet the same table, since later tests use it as the only source of
        // expected levels.
        EXPECT_EQ(referenceGray(c.colour.red, c.colour.green, c.colour.blue), c.level);
    }
}

// The three coefficients add up to 1, so a grey v lands on the whole number v, but the doubles
// fall a hair short and truncation gives v - 1. Black is left out because it stays at 0.
TEST(GrayLevel, GreysComeOutOneLevelDarker) {
    for (int v = 1; v < 256; ++v) EXPECT_EQ(grayLevel(v, v, v), v - 1) << v;
}

// Every colour, through the single-pixel function and through the row conversion in long rows
// and in rows of 16 pixels.
TEST_P(GrayLevelAtEveryLevel, EqualsExtendedPrecisionForEveryColour) {
    // One row holds all 256 blues for a fixed red and green, three bytes per pixel.
    std::vector<std::uint8_t> row(256 * 3);
    std::vector<std::uint8_t> levels(256), blockLevels(256);
    int mismatches = 0;
    // 255 is 15 * 17, so a sampled run still includes both the lowest and the highest red.
    const int redStep = test_support::caseStep(17);  // reds 0, 17, .. 255 when sampled
    for (int red = 0; red < 256; red += redStep)
        for (int green = 0; green < 256; ++green) {
            for (int blue = 0; blue < 256; ++blue) {
                row[blue * 3] = std::uint8_t(blue);
                row[blue * 3 + 1] = std::uint8_t(green);
                row[blue * 3 + 2] = std::uint8_t(red);
            }
            grayRow(row.data(), 256, levels.data());
            // The byte offset advances by 3 * block and the level offset by block; sixteen calls
            // fill blockLevels completely.
            for (int block = 0; block < 256; block += 16)
                grayRow(row.data() + 3 * block, 16, blockLevels.data() + block);
            for (int blue = 0; blue < 256; ++blue) {
                const int expected = referenceGray(red, green, blue);
                if (grayLevel(red, green, blue) != expected || levels[blue] != expected ||
                    blockLevels[blue] != expected) {
                    // Only the first ten mismatches are printed, but counting goes on so that the
                    // final check reports the total.
                    if (++mismatches <= 10)
                        ADD_FAILURE() << red << "," << green << "," << blue << " expected " << expected;
                }
            }
        }
    EXPECT_EQ(mismatches, 0);
}

// thresholdRow against grayLevel > threshold, pixel by pixel.
void expectThresholdRow(const std::vector<std::uint8_t>& bgr, int threshold) {
    // An empty vector gives width 0: thresholdRow is still called, and the comparison loop has
    // nothing to do.
    const int width = int(bgr.size() / 3);
    std::vector<std::uint8_t> shades(width);
    thresholdRow(bgr.data(), width, threshold, shades.data());
    for (int x = 0; x < width; ++x) {
        const int level = grayLevel(bgr[3 * x + 2], bgr[3 * x + 1], bgr[3 * x]);
        // The comparison is strict: a level equal to the threshold gives 0. A failed ASSERT leaves
        // only this helper, so the caller goes on to its next threshold.
        ASSERT_EQ(shades[x], level > threshold ? 255 : 0)
            << "width " << width << " threshold " << threshold << " pixel " << x << ": " << int(bgr[3 * x + 2])
            << "," << int(bgr[3 * x + 1]) << "," << int(bgr[3 * x]);
    }
}

// Where 299 R + 587 G + 114 B is a multiple of 1000 the level depends on which side of the
// decimal the double coefficients fall: every such colour at every threshold, so each one meets
// the threshold that its sum sits exactly on, among ordinary colours.
TEST_P(ThresholdRowAtEveryLevel, ColoursOnALevelBoundaryAtEveryThreshold) {
    std::mt19937 random(3);
    std::vector<std::uint8_t> bgr;
    const int redStep = test_support::caseStep(17);
    // Greys are among the boundary colours: grey 128 weighs 128000 and has level 127, so it must
    // give 255 at threshold 126 and 0 at 127. The random draw adds roughly one in 4096 of the
    // other colours.
    for (int red = 0; red < 256; red += redStep)
        for (int green = 0; green < 256; ++green)
            for (int blue = 0; blue < 256; ++blue)
                if ((299 * red + 587 * green + 114 * blue) % 1000 == 0 || random() % 4096 == 0)
                    bgr.insert(bgr.end(), {std::uint8_t(blue), std::uint8_t(green), std::uint8_t(red)});
    // At -1 every pixel passes; at 254 and 255 none does, because white, the brightest colour, has
    // level 254.
    for (int threshold = -1; threshold <= 255; ++threshold) expectThresholdRow(bgr, threshold);
}

// The widths fall on and beside multiples of 16, so both full blocks and leftover pixels are met.
// The extreme thresholds would expose code that narrows the threshold to a byte or overflows when
// adjusting it.
TEST_P(ThresholdRowAtEveryLevel, AnyWidthAndThresholdsBeyondTheLevels) {
    std::mt19937 random(4);
    for (int width : {0, 1, 15, 16, 17, 31, 32, 33, 47, 48, 63, 64, 65, 100}) {
        std::vector<std::uint8_t> bgr(3 * std::size_t(width));
        for (auto& byte : bgr) byte = std::uint8_t(random());
        for (int threshold : {INT_MIN, -1000, -1, 0, 1, 100, 200, 253, 254, 255, 256, INT_MAX})
            expectThresholdRow(bgr, threshold);
    }
}

// Each channel c becomes 255 - c, so (12, 34, 56) turns into (243, 221, 199).
TEST(ColorReverse, NegatesEachByte) {
    Bitmap picture = pictureOf({{0, 128, 255}, {255, 255, 255}, {12, 34, 56}});
    colorReverse(picture);
    EXPECT_EQ(picture.pixel(0, 0), rgb(255, 127, 0));
    EXPECT_EQ(picture.pixel(1, 0), rgb(0, 0, 0));
    EXPECT_EQ(picture.pixel(2, 0), rgb(243, 221, 199));
}

// Padded rows (width 7, 513) and rows back to back (width 64) alike.
TEST_P(ColorReverseAtEveryLevel, NegatesEveryPixelAndTwiceGivesTheOriginalBack) {
    std::mt19937 random(2);
    for (int width : {7, 64, 513}) {
        Bitmap picture(width, 9);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < width; ++x) picture.setPixel(x, y, random() & 0xFFFFFF);
        // colorReverse works in place, so the starting pixels must be kept apart for both
        // comparisons.
        const Bitmap original = picture.copy();
        colorReverse(picture);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < width; ++x) ASSERT_EQ(picture.pixel(x, y), original.pixel(x, y) ^ 0xFFFFFF) << x << "," << y;
        // Flipping the same 24 bits a second time cancels the first flip.
        colorReverse(picture);
        EXPECT_TRUE(test_support::samePixelsAs(picture, original)) << width;
    }
}

TEST(Grayscale, WritesTheLevelIntoAllThreeBytes) {
    Bitmap picture = pictureOf({{200, 150, 100}, {100, 150, 200}, {255, 255, 255}, {0, 0, 255}});
    grayscale(picture);
    // The first two colours mirror each other in red and blue, so swapping those channels would
    // exchange 159 and 140 and fail.
    const int levels[] = {159, 140, 254, 29};
    for (int x = 0; x < 4; ++x) EXPECT_EQ(picture.pixel(x, 0), rgb(levels[x], levels[x], levels[x])) << x;
}

TEST_P(GrayscaleAtEveryLevel, EveryPixelTakesItsOwnLevelWhateverTheWidth) {
    std::mt19937 random(1);
    for (int width : {1, 15, 16, 17, 33, 50}) {
        Bitmap picture(width, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width; ++x) picture.setPixel(x, y, random() & 0xFFFFFF);
        const Bitmap original = picture.copy();
        std::vector<std::uint8_t> levels(width);
        // Converts only the middle row, straight from the untouched copy, to compare the row
        // routine with the whole-picture one.
        grayRow(original.row(1), width, levels.data());
        grayscale(picture);
        // The copying form must agree with the in-place form before the pixels themselves are
        // checked.
        EXPECT_TRUE(test_support::samePixelsAs(grayscaled(original), picture)) << width;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width; ++x) {
                const TColor colour = original.pixel(x, y);
                const int level = referenceGray(redOf(colour), greenOf(colour), blueOf(colour));
                ASSERT_EQ(picture.pixel(x, y), rgb(level, level, level)) << width << ": " << x << "," << y;
                // levels was filled from row 1, so it can be compared only there.
                if (y == 1) {
                    ASSERT_EQ(levels[x], level) << width << ": " << x;
                }
            }
    }
}

TEST(Grayscale, GreyCopyKeepsTheFlagsAndLeavesTheSource) {
    Bitmap picture = pictureOf({{200, 150, 100}, {0, 0, 255}});
    picture.transparent = picture.monochrome = true;
    const Bitmap grey = grayscaled(picture);
    EXPECT_TRUE(grey.transparent);
    EXPECT_TRUE(grey.monochrome);
    EXPECT_EQ(grey.pixel(0, 0), rgb(159, 159, 159));
    // The source keeps its colour, so the grey copy does not share pixels with it.
    EXPECT_EQ(picture.pixel(0, 0), rgb(200, 150, 100));
    EXPECT_TRUE(grayscaled(Bitmap()).empty());
}

// The marked pixels are the very last one and the first of a middle row. The unmarked pixel
// expects 254 because a new picture starts out white.
TEST(Grayscale, KeepsTheSizeAndVisitsEveryRow) {
    Bitmap picture(512, 512);
    picture.setPixel(511, 511, rgb(0, 255, 0));
    picture.setPixel(0, 300, rgb(255, 0, 0));
    grayscale(picture);
    EXPECT_EQ(picture.width(), 512);
    EXPECT_EQ(picture.height(), 512);
    EXPECT_EQ(picture.pixel(511, 511), rgb(149, 149, 149));
    EXPECT_EQ(picture.pixel(0, 300), rgb(76, 76, 76));
    EXPECT_EQ(picture.pixel(5, 5), rgb(254, 254, 254));
}

TEST(Grayscale, EmptyPictureStaysEmpty) {
    Bitmap picture;
    grayscale(picture);
    colorReverse(picture);
    EXPECT_TRUE(picture.empty());
}

// A parameterised suite needs an instantiation to run, so a new alias at the top needs a line here
// too.
MIEN_AT_EVERY_SIMD_LEVEL(GrayLevelAtEveryLevel, reverseGraySimdLevels());
MIEN_AT_EVERY_SIMD_LEVEL(ThresholdRowAtEveryLevel, reverseGraySimdLevels());
MIEN_AT_EVERY_SIMD_LEVEL(ColorReverseAtEveryLevel, reverseGraySimdLevels());
MIEN_AT_EVERY_SIMD_LEVEL(GrayscaleAtEveryLevel, reverseGraySimdLevels());

}  // namespace
}  // namespace mien
