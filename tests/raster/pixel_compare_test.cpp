#include <gtest/gtest.h>

#include <string>

#include "pixel_compare.h"

namespace mien {
namespace {

using test_support::samePixelsAs;

// The shared comparison says where two bitmaps part: their sizes, or the first differing pixel.
TEST(PixelComparison, NamesTheSizesOrTheFirstDifferingPixel) {
    Bitmap expected(4, 3);
    Bitmap actual = expected.copy();
    EXPECT_TRUE(samePixelsAs(actual, expected));

    actual.setPixel(2, 1, rgb(255, 255, 7));
    actual.setPixel(3, 2, clBlack);
    EXPECT_EQ(std::string(samePixelsAs(actual, expected).message()),
              "first differing pixel x=2 y=1 channel blue: expected 255, actual 7");

    EXPECT_EQ(std::string(samePixelsAs(Bitmap(4, 2), expected).message()), "size 4 x 2, expected 4 x 3");
}

}  // namespace
}  // namespace mien
