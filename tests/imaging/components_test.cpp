/*
 * Checks cutting a piece out of a picture, either by a box of two corners or by a grown region,
 * and then naming and saving that piece. The source pictures are gradients whose colours depend on
 * position, so comparing a cut pixel with gradientColor shows which source pixel it came from.
 * Region tests write cells straight into a GrowResult through mark, which stores the bottom row
 * first, while inRegion takes y counted from the top. Refusals are compared by their whole message
 * text through failureOf, and the tests that write files do so in a ScratchDir.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "failure_text.h"
#include "imaging/components.h"
#include "imaging/region_grow.h"
#include "raster/failure.h"
#include "raster/picture_io.h"
#include "test_files.h"

namespace mien {
namespace {

using test_support::failureOf;

// Red carries x and green y, so in a 50 x 40 picture no two pixels share a colour and a cut
// shifted by one pixel shows. With x at most 239, red stays below 255: no gradient pixel is white,
// so it cannot be mistaken for the background of a region cut. The mask keeps blue in one byte: x
// = 100, y = 0 gives 300 & 255 = 44.
TColor gradientColor(int x, int y) { return rgb(x, y, (x * 3 + y) & 0xFF); }

Bitmap gradient(int width, int height) {
    Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) bitmap.setPixel(x, y, gradientColor(x, y));
    return bitmap;
}

// ---- Box ----

TEST(CutBox, TakesTheOutlinedRectangleClippedToThePicture) {
    const Bitmap picture = gradient(50, 40);
    struct Case {
        int x1, y1, x2, y2;
        int left, top, width, height;
    };
    // Right and bottom are exclusive, and clipping moves the edges before the size is taken. For
    // (-5, -5) to (3, 2), left and top become 0 while right and bottom stay 3 and 2, leaving 3 x
    // 2. For (45, 35) to (90, 90), the far edges become 50 and 40, leaving 5 x 5.
    const Case cases[] = {
        {10, 20, 30, 25, 10, 20, 20, 5},   // right and bottom edges excluded, as the outline
        {30, 25, 10, 20, 10, 20, 20, 5},   // corners in the other order
        {30, 20, 10, 25, 10, 20, 20, 5},   // mixed corners
        {-5, -5, 3, 2, 0, 0, 3, 2},        // clipped at the top left
        {45, 35, 90, 90, 45, 35, 5, 5},    // clipped at the bottom right
        {0, 0, 50, 40, 0, 0, 50, 40},      // the whole picture
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
        const Bitmap cut = cutBox(picture, c.x1, c.y1, c.x2, c.y2);
        // The sizes have to stop the test on a mismatch: the loop below runs to the expected size
        // and would ask a smaller cut for pixels it does not have.
        ASSERT_EQ(cut.width(), c.width);
        ASSERT_EQ(cut.height(), c.height);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) ASSERT_EQ(cut.pixel(x, y), gradientColor(c.left + x, c.top + y));
    }
}

TEST(CutBox, BoxWithoutPixelsIsRefused) {
    const Bitmap picture = gradient(50, 40);
    const std::string noArea = "The marked box has no area: click two corners that differ in X and in Y";
    const std::string outside = "The marked box lies outside the picture: mark a box on the picture first";
    // Corners that share an X or a Y enclose nothing, even though the line between them lies on
    // the picture.
    EXPECT_EQ(failureOf([&] { cutBox(picture, 10, 10, 10, 30); }), noArea);
    EXPECT_EQ(failureOf([&] { cutBox(picture, 10, 10, 30, 10); }), noArea);
    // Column 50 is the first one past a picture 50 wide, so this box has an area but touches no
    // pixel.
    EXPECT_EQ(failureOf([&] { cutBox(picture, 50, 0, 60, 10); }), outside);
    // The far corner (0, 0) is exclusive, so the last column and row covered are -1.
    EXPECT_EQ(failureOf([&] { cutBox(picture, -10, -10, 0, 0); }), outside);
    // An empty bitmap gets the same answer as a box beside the picture, since no box can meet it.
    EXPECT_EQ(failureOf([&] { cutBox(Bitmap(), 0, 0, 5, 5); }), outside);
}

// ---- Region ----

GrowResult emptyGrowResult() {
    // One byte per frame cell. With 255 everywhere the region is empty until mark writes a 128.
    return {std::vector<std::uint8_t>(std::size_t(kGrowFrameWidth) * kGrowFrameHeight, 255)};
}

void mark(GrowResult& result, int x, int y) {
    // Rows are stored bottom up, so y has to be flipped: mark(5, 5) on the 240 x 320 frame writes
    // row 314, index 314 * 240 + 5 = 75365. The coordinates are not checked and must lie in the
    // frame.
    result.cells[std::size_t(kGrowFrameHeight - 1 - y) * kGrowFrameWidth + std::size_t(x)] = 128;
}

TEST(CutRegion, RegionPixelsOnWhiteInsideAOnePixelBorder) {
    const Bitmap frame = gradient(kGrowFrameWidth, kGrowFrameHeight);
    GrowResult region = emptyGrowResult();
    // An L: a column x = 100, y = 50..59 and a foot y = 59, x = 100..104; a dark (0) cell beside
    // it is not part of the region.
    for (int y = 50; y < 60; ++y) mark(region, 100, y);
    for (int x = 100; x < 105; ++x) mark(region, x, 59);
    // This is cell (101, 50), inside the bounding box of the L. If dark cells counted as region,
    // cut pixel (2, 1) would be coloured instead of white.
    region.cells[std::size_t(kGrowFrameHeight - 1 - 50) * kGrowFrameWidth + 101] = 0;

    const Bitmap cut = cutRegion(frame, region);
    // The L spans x = 100..104 and y = 50..59, which is 5 x 10, plus one border pixel on each
    // side.
    ASSERT_EQ(cut.width(), 5 + 2);
    ASSERT_EQ(cut.height(), 10 + 2);
    for (int y = 0; y < cut.height(); ++y)
        for (int x = 0; x < cut.width(); ++x) {
            // The border shifts everything by one: cut pixel (1, 1) is frame pixel (100, 50).
            const int frameX = 100 + x - 1, frameY = 50 + y - 1;
            // The range test comes first so that border pixels count as outside without asking the
            // region about them.
            const bool inside = x >= 1 && y >= 1 && x <= 5 && y <= 10 && region.inRegion(frameX, frameY);
            ASSERT_EQ(cut.pixel(x, y), inside ? gradientColor(frameX, frameY) : clWhite) << x << "," << y;
        }
    // The region covers the bottom-left cell of its bounding box, (100, 59). The border puts a
    // white pixel in that corner of the cut, and that corner decides the transparent colour.
    EXPECT_EQ(cut.transparentColor(), clWhite);
}

TEST(CutRegion, RegionAtTheFrameEdgesKeepsItsBorder) {
    const Bitmap frame = gradient(kGrowFrameWidth, kGrowFrameHeight);
    GrowResult region = emptyGrowResult();
    // Two opposite corners make the bounding box the whole frame, so the border has to come from
    // outside the frame's pixels.
    mark(region, 0, 0);
    mark(region, kGrowFrameWidth - 1, kGrowFrameHeight - 1);
    const Bitmap cut = cutRegion(frame, region);
    ASSERT_EQ(cut.width(), kGrowFrameWidth + 2);
    ASSERT_EQ(cut.height(), kGrowFrameHeight + 2);
    EXPECT_EQ(cut.pixel(1, 1), gradientColor(0, 0));
    // Frame pixel (239, 319) lands at (240, 320) because of the one-pixel shift.
    EXPECT_EQ(cut.pixel(kGrowFrameWidth, kGrowFrameHeight), gradientColor(kGrowFrameWidth - 1, kGrowFrameHeight - 1));
    EXPECT_EQ(cut.pixel(2, 1), clWhite);
    EXPECT_EQ(cut.pixel(0, kGrowFrameHeight + 1), clWhite);
}

TEST(CutRegion, EmptyRegionOrAnotherFrameSizeIsRefused) {
    GrowResult region = emptyGrowResult();
    EXPECT_EQ(failureOf([&] { cutRegion(gradient(240, 320), region); }),
              "The last region grow left no region: grow a region from a dark seed first");
    // The region needs a cell from here on, so that the frame size is the one thing left to
    // refuse.
    mark(region, 5, 5);
    EXPECT_EQ(failureOf([&] { cutRegion(gradient(120, 320), region); }),
              "The frame is 120 x 320, not the 240 x 320 working frame that the region was grown on");
}

TEST(ReadGrowResult, ReadsWhatRegionGrowWrote) {
    test_support::ScratchDir dir;
    // A file holding nothing but a header serves as the template here: the two signature bytes and
    // zeros. The same file is refused as a grow result at the end of the test.
    test_support::Bytes header(kGrowTemplateHeaderBytes, 0);
    header[0] = 'B';
    header[1] = 'M';
    test_support::writeBytes(dir.file("template.bmp"), header);
    Grid mask;
    // A new Grid is larger than the frame and starts at 0, so the frame part is set to light by
    // hand.
    for (int x = 0; x < kGrowFrameWidth; ++x)
        for (int r = 0; r < kGrowFrameHeight; ++r) mask.at(x, r) = 255;
    mask.at(7, 319 - 11) = 128;  // pane pixel (7, 11)
    writeGrowResult(dir.file("template.bmp"), dir.file("result.bmp"), mask);

    const GrowResult result = readGrowResult(dir.file("result.bmp"));
    EXPECT_TRUE(result.inRegion(7, 11));
    EXPECT_FALSE(result.inRegion(7, 12));
    // Row 308 is where the mark sits in the mask. Finding it at y = 308 would mean the rows were
    // not flipped on reading.
    EXPECT_FALSE(result.inRegion(7, 319 - 11));

    EXPECT_EQ(failureOf([&] { readGrowResult(dir.file("none.bmp")); }),
              "No region has been grown yet (" + dir.file("none.bmp") + " does not exist): grow a region first");
    EXPECT_EQ(failureOf([&] { readGrowResult(dir.file("template.bmp")); }),
              dir.file("template.bmp") + " is not a region-grow result (an 8-bit 240 x 320 BMP)");
}

// ---- Names and files ----

TEST(ComponentNames, TypedNamesBecomeBmpFilesInTheFolder) {
    const std::pair<const char*, const char*> accepted[] = {
        {"brow", "brow.bmp"}, {"brow.bmp", "brow.bmp"}, {"Brow.BMP", "Brow.BMP"},
        {"eye.png", "eye.png.bmp"}, {"left eye", "left eye.bmp"}, {"..x", "..x.bmp"},
    };
    // Just a .bmp ending, in either case, counts as the extension; any other dot is part of the
    // name, so eye.png becomes eye.png.bmp.
    for (const auto& [typed, file] : accepted) EXPECT_EQ(componentFileName(typed), file) << typed;
    for (const char* typed : {"", ".", ".."}) EXPECT_EQ(failureOf([&] { componentFileName(typed); }), "Type a name for the component");
    // The backslash is refused as well, although POSIX allows it in a file name.
    for (const char* typed : {"../brow.bmp", "sub/brow", "C:\\brow.bmp", "/tmp/x"})
        EXPECT_EQ(failureOf([&] { componentFileName(typed); }),
                  std::string("A component name cannot hold a path separator: ") + typed);
}

TEST(ComponentNames, FreeNameIsTheFirstUnusedNumber) {
    test_support::ScratchDir dir;
    EXPECT_EQ(freeComponentName(dir.path()), "feature-1.bmp");
    // Empty files are enough, as the search looks at which names are taken. With 1 and 3 taken it
    // fills the gap at 2 before going on to 4.
    test_support::writeBytes(dir.file("feature-1.bmp"), {});
    test_support::writeBytes(dir.file("feature-3.bmp"), {});
    EXPECT_EQ(freeComponentName(dir.path()), "feature-2.bmp");
    test_support::writeBytes(dir.file("feature-2.bmp"), {});
    EXPECT_EQ(freeComponentName(dir.path()), "feature-4.bmp");
}

TEST(ComponentNames, SavedComponentIsA24BitBmp) {
    test_support::ScratchDir dir;
    const Bitmap component = gradient(7, 5);
    saveComponent(component, dir.path(), "brow");
    Picture loaded;
    loadPicture(loaded, dir.file("brow.bmp"));
    ASSERT_NE(loaded.bitmap(), nullptr);
    EXPECT_TRUE(samePixels(*loaded.bitmap(), component));
    EXPECT_EQ(failureOf([&] { saveComponent(component, dir.path(), "../escape"); }),
              "A component name cannot hold a path separator: ../escape");
    // The parent folder is where ../escape would have landed, so this shows that the refusal came
    // before anything was written.
    EXPECT_FALSE(std::filesystem::exists(dir.path().parent_path() / "escape.bmp"));
}

}  // namespace
}  // namespace mien
