/*
 * Checks two layers of thumbnail making: the arithmetic that places a picture in a tile, and the
 * tile drawn from it. Tables of expected rectangles go through expectFits, and rendered tiles
 * through expectTile, which looks at each pixel. The rectangles in the tile tests are those the
 * tables give for the same sizes, so a change to the fit rule has to be carried into both.
 */
#include <gtest/gtest.h>

#include "imaging/thumbnail.h"
#include "test_pictures.h"

namespace mien {
namespace {

using test_support::filledBitmap;

// Source size, then the rectangle expected inside the tile; scaled is false where the picture
// keeps its own size.
struct FitCase {
    int sw, sh;
    int left, top, width, height;
    bool scaled;
};

void expectFits(int tileWidth, int tileHeight, const std::vector<FitCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sw << " x " << c.sh << " in " << tileWidth << " x "
                                        << tileHeight);
        const FitResult fit = fitRule(c.sw, c.sh, tileWidth, tileHeight);
        EXPECT_EQ(fit.left, c.left);
        EXPECT_EQ(fit.top, c.top);
        EXPECT_EQ(fit.width, c.width);
        EXPECT_EQ(fit.height, c.height);
        EXPECT_EQ(fit.scaled, c.scaled);
    }
}

// Sizes and offsets round down: 640 x 480 becomes 75 wide and 480 * 75 / 640 = 56.25, so 56 high,
// with (65 - 56) / 2 = 4 rows above it.
TEST(FitRule, FirstBrowserTiles) {
    expectFits(75, 65, {
        {640, 480, 0, 4, 75, 56, true},
        {480, 640, 13, 0, 48, 65, true},
        {240, 320, 13, 0, 48, 65, true},
        {100, 100, 5, 0, 65, 65, true},
        {150, 130, 0, 0, 75, 65, true},
        {75, 66, 0, 0, 75, 65, true},  // single-precision ratio just below 0.88
        {92, 70, 0, 4, 75, 57, true},
        {18, 78, 30, 0, 14, 65, true},
        {50, 40, 12, 12, 50, 40, false},
        {1000, 1, 0, 32, 75, 0, true},
        {0, 0, 37, 32, 0, 0, false},
        {75, 65, 0, 0, 75, 65, false},
        {76, 65, 0, 0, 75, 64, true},
    });
}

TEST(FitRule, OtherBrowsersTiles) {
    expectFits(92, 69, {
        {640, 480, 0, 0, 92, 69, true},
        {480, 640, 20, 0, 51, 69, true},
        {240, 320, 20, 0, 51, 69, true},
        {100, 100, 11, 0, 69, 69, true},
        {150, 130, 6, 0, 79, 69, true},
        {75, 66, 8, 1, 75, 66, false},
        {92, 70, 0, 0, 92, 69, true},
        {18, 78, 38, 0, 15, 69, true},
        {50, 40, 21, 14, 50, 40, false},
        {1000, 1, 0, 34, 92, 0, true},
        {0, 0, 46, 34, 0, 0, false},
    });
}

// Every pixel of the tile: `inside` within the rectangle, silver elsewhere.
void expectTile(const Bitmap& tile, int width, int height, const TRect& picture, TColor inside) {
    // A fatal check leaves only this helper, before the loops could ask for pixels beyond a tile
    // of the wrong size.
    ASSERT_EQ(tile.width(), width);
    ASSERT_EQ(tile.height(), height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool in = x >= picture.left && x < picture.right && y >= picture.top && y < picture.bottom;
            ASSERT_EQ(tile.pixel(x, y), in ? inside : clSilver) << x << "," << y;
        }
}

TEST(ThumbnailTile, SmallPictureIsCentredUnscaled) {
    Bitmap source = filledBitmap(50, 40, rgb(10, 20, 30));
    // The source's last pixel is marked to pin the offset: 12 + 49 = 61 and 12 + 39 = 51.
    source.setPixel(49, 39, rgb(1, 2, 3));
    Bitmap tile = makeThumbnailTile(source, 75, 65);
    EXPECT_EQ(tile.pixel(61, 51), rgb(1, 2, 3));
    // The mark is painted over so that the picture area is one colour again for expectTile.
    tile.setPixel(61, 51, rgb(10, 20, 30));
    expectTile(tile, 75, 65, TRect{12, 12, 62, 52}, rgb(10, 20, 30));
}

TEST(ThumbnailTile, LargePictureIsReducedIntoTheFitRectangle) {
    expectTile(makeThumbnailTile(filledBitmap(240, 320, rgb(200, 100, 50)), 75, 65), 75, 65,
               TRect{13, 0, 61, 65}, rgb(200, 100, 50));
    expectTile(makeThumbnailTile(filledBitmap(640, 480, clBlack), 92, 69), 92, 69, TRect{0, 0, 92, 69},
               clBlack);
}

TEST(ThumbnailTile, ReductionAveragesAreas) {
    // Columns alternate black and white; halved, every pixel is a mid grey rather than a pick.
    Bitmap stripes(150, 130);
    // New bitmaps are white, so only the even columns need painting.
    for (int y = 0; y < 130; ++y)
        for (int x = 0; x < 150; x += 2) stripes.setPixel(x, y, clBlack);
    const Bitmap tile = makeThumbnailTile(stripes, 75, 65);
    for (int y = 0; y < 65; ++y)
        for (int x = 0; x < 75; ++x) {
            const TColor c = tile.pixel(x, y);
            // One black and one white column average to 127.5; the tolerance leaves room for
            // rounding.
            ASSERT_NEAR(redOf(c), 128, 2) << x << "," << y;
            ASSERT_EQ(redOf(c), greenOf(c));
            ASSERT_EQ(redOf(c), blueOf(c));
        }
}

TEST(ThumbnailTile, EmptyOrFlatSourceGivesPlainSilver) {
    // An empty rectangle contains no pixel, so expectTile wants silver everywhere.
    expectTile(makeThumbnailTile(Bitmap(), 75, 65), 75, 65, TRect{}, clSilver);
    expectTile(makeThumbnailTile(filledBitmap(1000, 1, clBlack), 92, 69), 92, 69, TRect{}, clSilver);
}

}  // namespace
}  // namespace mien
