/*
 * Checks that binarize turns a picture black and white by luminance and writes the same decision
 * into the workspace's mask as 255 or 0. The tests share the workspace between calls on purpose,
 * since its grid outlives each picture and only MaskWidth and MaskHeight tell which part belongs
 * to the last one. Tests of the pixel arithmetic run at every listed SIMD level, with grayLevel or
 * the mask and picture themselves as the reference.
 */
#include <gtest/gtest.h>

#include <random>
#include <utility>

#include "imaging/binarize.h"
#include "imaging/reverse_gray.h"
#include "pixel_compare.h"
#include "test_pictures.h"
#include "simd_levels.h"

namespace mien {
namespace {

using test_support::randomPicture;
using BinarizeAtEveryLevel = EverySimdLevel;

Bitmap single(TColor colour) {
    Bitmap picture(1, 1);
    picture.setPixel(0, 0, colour);
    return picture;
}

TEST_P(BinarizeAtEveryLevel, WhiteOnlyAboveTheThreshold) {
    // The second number equals the colour's luminance, as a pixel is white only while its level is
    // above the threshold. Gray 128 has level 127: white at 126, black at 127.
    const struct { TColor colour; int firstBlackThreshold; } cases[] = {
        {rgb(128, 128, 128), 127}, {clWhite, 254}, {clBlack, 0}, {rgb(1, 1, 1), 0}, {rgb(200, 150, 100), 159},
    };
    Workspace workspace;
    for (const auto& c : cases)
        for (int threshold = 0; threshold < 256; ++threshold) {
            const Bitmap result = binarize(single(c.colour), threshold, workspace);
            const bool white = threshold < c.firstBlackThreshold;
            EXPECT_EQ(result.pixel(0, 0), white ? clWhite : clBlack) << c.colour << " at " << threshold;
            EXPECT_EQ(workspace.MaskGrid.at(0, 0), white ? 255 : 0);
        }
}

TEST_P(BinarizeAtEveryLevel, PictureAndMaskAgreeWithTheLuminance) {
    Workspace workspace;
    // Marks just right of and just below the coming 240 x 320 mask. They are neither 0 nor 255, so
    // a write past either edge would show.
    workspace.MaskGrid.at(240, 0) = 9;
    workspace.MaskGrid.at(0, 320) = 8;
    const Bitmap picture = randomPicture(240, 320, 1);
    const Bitmap result = binarize(picture, 100, workspace);
    ASSERT_EQ(result.width(), 240);
    ASSERT_EQ(result.height(), 320);
    EXPECT_EQ(workspace.MaskWidth, 240);
    EXPECT_EQ(workspace.MaskHeight, 320);
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 240; ++x) {
            const TColor colour = picture.pixel(x, y);
            const bool white = grayLevel(redOf(colour), greenOf(colour), blueOf(colour)) > 100;
            ASSERT_EQ(result.pixel(x, y), white ? clWhite : clBlack) << x << "," << y;
            ASSERT_EQ(workspace.MaskGrid.at(x, y), white ? 255 : 0) << x << "," << y;
        }
    EXPECT_EQ(workspace.MaskGrid.at(240, 0), 9);
    EXPECT_EQ(workspace.MaskGrid.at(0, 320), 8);
}

TEST(Binarize, LeavesThePictureUnchanged) {
    Workspace workspace;
    const Bitmap picture = randomPicture(31, 17, 2);
    const Bitmap before = picture.copy();
    binarize(picture, 128, workspace);
    EXPECT_TRUE(test_support::samePixelsAs(picture, before));
}

TEST_P(BinarizeAtEveryLevel, MaskGrowsForLargePicturesKeepingItsCells) {
    Workspace workspace;
    const Bitmap first = randomPicture(640, 480, 3);
    binarize(first, 90, workspace);
    // This cell lies outside the next picture's 100 columns, so only growing the grid could
    // disturb it.
    const int kept = workspace.MaskGrid.at(600, 450);
    const Bitmap tall = randomPicture(100, 700, 4);
    const Bitmap result = binarize(tall, 90, workspace);
    // The second picture is narrower but taller than the first, so the grid must gain rows without
    // losing the columns it has.
    EXPECT_GE(workspace.MaskGrid.rows(), 700);
    EXPECT_EQ(workspace.MaskGrid.at(600, 450), kept);
    for (int y = 0; y < 700; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(workspace.MaskGrid.at(x, y), result.pixel(x, y) == clWhite ? 255 : 0) << x << "," << y;
    EXPECT_EQ(workspace.MaskWidth, 100);
    EXPECT_EQ(workspace.MaskHeight, 700);
}

// Masks of several megabytes are written past the caches, whether or not their columns are a
// whole number of cache lines long; so are results of more than 4 MiB, whose rows of 1031 pixels
// start on a 16-byte boundary only every other row.
TEST_P(BinarizeAtEveryLevel, LargeMasksAgreeWithThePicture) {
    // The first result holds at least 1031 * 3 * 1400 = 4,330,200 bytes, above the 4,194,304 of 4
    // MiB; the second, with 3,164,160 bytes of pixels, stays below.
    for (const auto& [width, height] : {std::pair{1031, 1400}, std::pair{1024, 1030}}) {
        Workspace workspace;
        const Bitmap picture = randomPicture(width, height, 6);
        const Bitmap result = binarize(picture, 120, workspace);
        // Counted and checked once, so that a broken path gives one message instead of one for
        // each of over a million pixels.
        int mismatches = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const TColor colour = picture.pixel(x, y);
                const bool white = grayLevel(redOf(colour), greenOf(colour), blueOf(colour)) > 120;
                mismatches += result.pixel(x, y) != (white ? clWhite : clBlack);
                mismatches += workspace.MaskGrid.at(x, y) != (white ? 255 : 0);
            }
        EXPECT_EQ(mismatches, 0) << width << " x " << height;
    }
}

TEST(Binarize, EmptyPictureGivesEmptyResultAndZeroMaskSize) {
    Workspace workspace;
    // Leaves a mask size of 10 x 10 behind, so the zeros below prove that the empty picture resets
    // it.
    binarize(randomPicture(10, 10, 5), 50, workspace);
    const Bitmap result = binarize(Bitmap(), 50, workspace);
    EXPECT_TRUE(result.empty());
    EXPECT_EQ(workspace.MaskWidth, 0);
    EXPECT_EQ(workspace.MaskHeight, 0);
}

// Parameterized tests run only once instantiated; this runs those above at each level from
// binarizeSimdLevels().
MIEN_AT_EVERY_SIMD_LEVEL(BinarizeAtEveryLevel, binarizeSimdLevels());

}  // namespace
}  // namespace mien
