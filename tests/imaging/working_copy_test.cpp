/*
 * Checks that topLeftCopy gives a bitmap of the requested size, taking pixels from the source's
 * top-left corner and filling the rest with white.
 */
#include <gtest/gtest.h>

#include "imaging/working_copy.h"

namespace mien {
namespace {

TEST(TopLeftCopy, CropsALargerPictureAndLeavesWhiteBesideASmallerOne) {
    Bitmap picture(3, 2);
    // Each pixel gets its own colour, so a shifted or transposed copy shows up.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) picture.setPixel(x, y, rgb(10 * x, 20 * y, 7));

    const Bitmap cropped = topLeftCopy(picture, 2, 1);
    ASSERT_EQ(cropped.width(), 2);
    ASSERT_EQ(cropped.height(), 1);
    EXPECT_EQ(cropped.pixel(1, 0), rgb(10, 0, 7));

    const Bitmap padded = topLeftCopy(picture, 4, 3);
    EXPECT_EQ(padded.pixel(2, 1), rgb(20, 20, 7));
    EXPECT_EQ(padded.pixel(3, 0), clWhite);
    EXPECT_EQ(padded.pixel(0, 2), clWhite);

    EXPECT_EQ(topLeftCopy(Bitmap(), 2, 2).pixel(1, 1), clWhite);
    EXPECT_TRUE(topLeftCopy(picture, 0, 0).empty());
}

}  // namespace
}  // namespace mien
