/*
 * Pins down how bitmaps treat coordinates, copies and memory, and how an image pane hands out its
 * picture for drawing. Pixel access tolerates positions outside the bitmap, while row access
 * throws, since a caller would go on to use the pointer. The pane tests follow the picture's kind:
 * bitmapView puts an empty bitmap in place of an icon, whereas paneCanvas fills an empty pane with
 * a white bitmap and refuses icons and metafiles.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "raster/failure.h"
#include "raster/pane.h"
#include "pixel_compare.h"

namespace mien {
namespace {

// The colour list holds width * height = 256 entries, each opaque green.
Icon smallIcon() {
    Icon icon;
    icon.width = 16;
    icon.height = 16;
    icon.argb.assign(256, 0xFF00FF00);
    icon.fileBytes = {0, 0, 1, 0};
    return icon;
}

TEST(Bitmap, ReadsOutsideGiveTheOutOfRangeValue) {
    Bitmap bitmap(3, 2);
    bitmap.setPixel(2, 1, rgb(1, 2, 3));
    EXPECT_EQ(bitmap.pixel(2, 1), rgb(1, 2, 3));
    EXPECT_EQ(bitmap.pixel(0, 0), clWhite);  // new bitmaps are white
    // Column 3 is one past the right edge but may still lie inside the buffer, so each coordinate
    // needs its own check. The extreme pair catches an offset computed, and overflowed, before the
    // range test.
    for (auto [x, y] : {std::pair{-1, 0}, {3, 0}, {0, 2}, {0, -1}, {INT32_MIN, INT32_MAX}})
        EXPECT_EQ(bitmap.pixel(x, y), 0xFFFFFFFFu) << x << "," << y;
    const Bitmap empty;
    EXPECT_EQ(empty.pixel(0, 0), 0xFFFFFFFFu);
    // A caller that takes the channels of this value without testing for it sees white.
    EXPECT_EQ(redOf(kOutOfRange), 255);
    EXPECT_EQ(greenOf(kOutOfRange), 255);
    EXPECT_EQ(blueOf(kOutOfRange), 255);
    EXPECT_EQ(std::int32_t(kOutOfRange), -1);
}

TEST(Bitmap, WritesOutsideAreIgnored) {
    Bitmap bitmap(3, 2);
    const Bitmap before = bitmap.copy();
    for (auto [x, y] : {std::pair{3, 0}, {-1, 0}, {0, 2}, {0, -1}}) bitmap.setPixel(x, y, clBlack);
    EXPECT_TRUE(test_support::samePixelsAs(bitmap, before));
    Bitmap empty;
    empty.setPixel(0, 0, clBlack);
    EXPECT_TRUE(empty.empty());
}

TEST(Bitmap, RowAccessOutsideFails) {
    Bitmap bitmap(3, 2);
    // Row bytes run blue, green, red, so the first byte changes blue alone and the white pixel
    // keeps 255 in the other two.
    bitmap.scanLine(1)[0] = 7;  // blue of pixel (0, 1)
    EXPECT_EQ(bitmap.pixel(0, 1), rgb(255, 255, 7));
    for (int row : {2, -1}) {
        try {
            bitmap.scanLine(row);
            ADD_FAILURE() << row;
        } catch (const Failure& f) {
            EXPECT_STREQ(f.what(), "Scan line index out of range");
        }
    }
    // With no rows at all, even index 0 is out of range.
    Bitmap empty;
    EXPECT_THROW(empty.scanLine(0), Failure);
}

TEST(Bitmap, CopyIsIndependentAndStartsWithDefaultCanvas) {
    Bitmap original(2, 2);
    original.transparent = true;
    // The red pen is there to show that a copy does not inherit drawing settings, although it does
    // take the transparent flag.
    original.canvas().pen().color = clRed;
    Bitmap copy = original.copy();
    copy.setPixel(0, 0, clBlack);
    EXPECT_EQ(original.pixel(0, 0), clWhite);
    EXPECT_TRUE(copy.transparent);
    EXPECT_EQ(copy.canvas().pen().color, clBlack);
}

TEST(Bitmap, TransparentColourIsTheBottomLeftPixelOrWhiteWhenMonochrome) {
    Bitmap bitmap(2, 3);
    bitmap.setPixel(0, 2, clBlack);
    EXPECT_EQ(bitmap.transparentColor(), clBlack);
    // The flag alone changes the answer; the bottom-left pixel is still black.
    bitmap.monochrome = true;
    EXPECT_EQ(bitmap.transparentColor(), clWhite);
    // An assigned copy keeps the depth it came from.
    EXPECT_EQ(bitmap.copy().transparentColor(), clWhite);
}

// Files are written a whole row at a time, padding included: a bitmap made for overwriting must
// leave the same padding as any other, whatever the heap held before.
TEST(Bitmap, ForOverwriteSetsTheRowPaddingLikeAnyBitmap) {
    // Widths 1, 2 and 3 take 3, 6 and 9 bytes of pixels and so need 1, 2 and 3 bytes of padding to
    // reach a multiple of four; width 4 needs none. The last two sizes have no pixels.
    const struct { int width, height; } sizes[] = {{1, 3}, {2, 2}, {3, 1}, {4, 4}, {0, 5}, {5, 0}};
    for (const auto& size : sizes) {
        Bitmap made = Bitmap::forOverwrite(size.width, size.height);
        const Bitmap white(size.width, size.height);
        ASSERT_EQ(made.width(), white.width());
        ASSERT_EQ(made.height(), white.height());
        ASSERT_EQ(made.stride(), white.stride());
        // Only the pixel bytes are written here, which leaves the padding as forOverwrite set it
        // for the comparison below.
        for (int y = 0; y < made.height(); ++y)
            for (std::size_t x = 0; x < std::size_t(size.width) * 3; ++x) made.row(y)[x] = 0xFF;
        EXPECT_TRUE(samePixels(made, white)) << size.width << " x " << size.height;
        for (int y = 0; y < made.height(); ++y)
            for (std::size_t byte = std::size_t(size.width) * 3; byte < made.stride(); ++byte)
                EXPECT_EQ(made.row(y)[byte], white.row(y)[byte]) << size.width << " x " << size.height;
    }
    // Skipping the white fill must not skip the size limit.
    EXPECT_THROW(Bitmap::forOverwrite(kMaxBitmapSide, 2), Failure);

    // Rows of no width hold no buffer at all; widening them gives white rows.
    Bitmap narrow(0, 3);
    narrow.setWidth(2);
    EXPECT_TRUE(samePixels(narrow, Bitmap(2, 3)));
}

// Large pixel buffers are kept for reuse once freed: a new bitmap still starts as defined, and
// bitmaps alive at once, in one thread or several, never share a buffer.
TEST(Bitmap, LargeBitmapsReuseFreedBuffersWithoutSharingThem) {
    const int width = 640, height = 480;
    {
        // The buffer is filled with a pattern and freed at the end of the block, so a reused one
        // would show 0x5A in a bitmap that should start white.
        Bitmap used(width, height);
        std::memset(used.row(0), 0x5A, used.stride() * std::size_t(height));
    }
    Bitmap first(width, height), second = Bitmap::forOverwrite(width, height);
    EXPECT_TRUE(samePixels(first, Bitmap(width, height)));
    EXPECT_NE(first.row(0), second.row(0));
    second.setPixel(3, 4, clBlack);
    EXPECT_EQ(first.pixel(3, 4), clWhite);

    std::atomic<int> clashes{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&clashes, t] {
            for (int round = 0; round < 50; ++round) {
                Bitmap mine = Bitmap::forOverwrite(width, height);
                // The marks run from 0 to 3 * 50 + 49 = 199, so they fit a byte and no two rounds
                // in any thread share one. A foreign byte therefore proves that a buffer was
                // shared.
                const std::uint8_t mark = std::uint8_t(t * 50 + round);
                std::memset(mine.row(0), mark, mine.stride() * std::size_t(height));
                // Yielding between the write and the check gives other threads a chance to
                // overwrite a shared buffer.
                std::this_thread::yield();
                const std::uint8_t* bytes = mine.row(0);
                if (std::any_of(bytes, bytes + mine.stride() * std::size_t(height), [mark](std::uint8_t b) { return b != mark; }))
                    ++clashes;
            }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(clashes, 0);
}

TEST(BitmapView, IconIsDroppedForAnEmptyBitmapAndThePaneKeepsItsSize) {
    ImagePane pane(0, 0, 100, 80);
    pane.picture.set(smallIcon());
    pane.pictureChanged();
    ASSERT_EQ(pane.width, 16);
    // This call replaces the icon with an empty bitmap; the pane keeps 16 x 16 afterwards because
    // a picture without area does not resize it.
    Bitmap& view = bitmapView(pane.picture);
    EXPECT_TRUE(view.empty());
    EXPECT_EQ(pane.picture.kind(), Picture::Kind::Bitmap);
    pane.pictureChanged();
    EXPECT_EQ(pane.width, 16);
    EXPECT_EQ(pane.height, 16);
}

TEST(BitmapView, IsThePicturesOwnBitmap) {
    Picture picture;
    picture.set(Bitmap(2, 2));
    bitmapView(picture).setPixel(1, 1, clBlack);
    EXPECT_EQ(picture.bitmap()->pixel(1, 1), clBlack);
}

TEST(PaneCanvas, EmptyPaneGetsAWhiteBitmapOfItsSize) {
    ImagePane pane(5, 6, 240, 320);
    Canvas canvas = paneCanvas(pane);
    ASSERT_EQ(pane.picture.kind(), Picture::Kind::Bitmap);
    EXPECT_EQ(canvas.bitmap().width(), 240);
    EXPECT_EQ(canvas.bitmap().height(), 320);
    EXPECT_TRUE(test_support::samePixelsAs(canvas.bitmap(), Bitmap(240, 320)));
}

TEST(PaneCanvas, EmptyBitmapStaysEmpty) {
    ImagePane pane(0, 0, 240, 320);
    // An empty bitmap is still a bitmap, unlike no picture at all, so paneCanvas keeps it instead
    // of making one of the pane's size.
    pane.picture.set(Bitmap());
    Canvas canvas = paneCanvas(pane);
    canvas.setPixel(0, 0, clBlack);
    EXPECT_TRUE(canvas.bitmap().empty());
    EXPECT_EQ(canvas.pixel(0, 0), kOutOfRange);
}

TEST(PaneCanvas, IconOrMetafilePaneFailsAndStaysAsItWas) {
    Metafile metafile;
    metafile.width = 30;
    metafile.height = 20;
    for (int kind = 0; kind < 2; ++kind) {
        ImagePane pane(0, 0, 16, 16);
        if (kind == 0) pane.picture.set(smallIcon());
        else pane.picture.set(Metafile(metafile));
        // Setting the picture directly does not resize the pane: it stays 16 wide even with the 30
        // x 20 metafile.
        const Picture::Kind before = pane.picture.kind();
        try {
            paneCanvas(pane);
            ADD_FAILURE();
        } catch (const Failure& f) {
            EXPECT_STREQ(f.what(), "Can only modify an image if it contains a bitmap");
        }
        EXPECT_EQ(pane.picture.kind(), before);
        EXPECT_EQ(pane.width, 16);
    }
}

TEST(PaneCanvas, PenAndBrushStayWithTheBitmap) {
    ImagePane pane(0, 0, 4, 4);
    // Each call yields a separate Canvas, so a setting made through one can reach the next only if
    // it is kept with the bitmap.
    paneCanvas(pane).pen().color = clYellow;
    paneCanvas(pane).brush().style = BrushStyle::Clear;
    EXPECT_EQ(paneCanvas(pane).pen().color, clYellow);
    EXPECT_EQ(paneCanvas(pane).brush().style, BrushStyle::Clear);
    pane.set(Bitmap(4, 4));  // a new bitmap starts with the defaults
    EXPECT_EQ(paneCanvas(pane).pen().color, clBlack);
    EXPECT_EQ(paneCanvas(pane).brush().style, BrushStyle::Solid);
}

TEST(ImagePane, AutoSizeIgnoresPicturesWithoutArea) {
    ImagePane pane(3, 4, 119, 111);
    pane.set(Bitmap());
    EXPECT_EQ(pane.width, 119);
    // One zero side is enough to leave both pane sizes alone, not just the matching one.
    pane.set(Bitmap(20, 0));
    EXPECT_EQ(pane.height, 111);
    pane.set(Bitmap(20, 30));
    EXPECT_EQ(pane.width, 20);
    EXPECT_EQ(pane.height, 30);
    EXPECT_EQ(pane.left, 3);
    EXPECT_EQ(pane.top, 4);
}

}  // namespace
}  // namespace mien
