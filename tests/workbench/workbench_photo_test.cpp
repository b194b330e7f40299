// Import photo and the components cut from the opened picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "failure_text.h"
#include "imaging/components.h"
#include "photo_samples.h"
#include "raster/failure.h"
#include "raster/photo_io.h"
#include "raster/picture_io.h"
#include "test_files.h"
#include "workbench/workbench.h"

namespace mien {
namespace {

namespace fs = std::filesystem;
using test_support::failureOf;
using test_support::Bytes;
using test_support::PhotoFile;
using test_support::ScratchDir;

// The same portrait in each format Import photo reads, under names that do not say the format.
std::vector<PhotoFile> portraitFiles() {
    // The names are matched to the formats by position. With one extension for all five, reading
    // has to go by the content.
    return test_support::portraitInEveryFormat({"jpeg.photo", "png.photo", "tiff.photo", "webp.photo", "gif.photo"});
}

// Throws instead of asserting, because a fatal gtest assertion needs a function returning void.
// The reference points into the bench's own picture: take a copy of it before running a command if
// the old pixels are still needed.
const Bitmap& paneBitmap(Workbench& bench, PaneId id) {
    const Bitmap* bitmap = bench.pane(id).picture.bitmap();
    if (!bitmap) throw std::runtime_error("the pane holds no bitmap");
    return *bitmap;
}

TEST(ImportPhoto, EveryFormatGivesWhatOpenGivesForABmpOfTheSamePixels) {
    ScratchDir dir;
    for (const PhotoFile& photo : portraitFiles()) {
        SCOPED_TRACE(photo.name);
        test_support::writeBytes(dir.file(photo.name), photo.bytes);
        // The BMP is made from the decoded photo, not from the portrait it was encoded from. JPEG
        // loses detail, so this is what makes both routes start from equal pixels.
        const Bitmap pixels = decodePhoto(photo.bytes.data(), photo.bytes.size());
        test_support::writeBytes(dir.file("same.bmp"), encodeBmp24(pixels));
        // Fresh benches for each format, so nothing of the previous photo can make a comparison
        // pass.
        Workbench imported, opened;
        EXPECT_FALSE(imported.importPhoto(dir.file(photo.name)));
        EXPECT_FALSE(opened.open(dir.file("same.bmp")));
        for (const PaneId id : {PaneId::Source, PaneId::Selection, PaneId::Result}) {
            EXPECT_TRUE(samePixels(paneBitmap(imported, id), paneBitmap(opened, id))) << int(id);
            EXPECT_EQ(imported.pane(id).width, opened.pane(id).width);
            EXPECT_EQ(imported.pane(id).height, opened.pane(id).height);
        }
        // The two benches agreeing is not enough, as both could alter the picture. The source pane
        // must hold the decoded pixels unchanged.
        EXPECT_TRUE(samePixels(paneBitmap(imported, PaneId::Source), pixels));
    }
}

TEST(ImportPhoto, RecallReadsThePhotoAgainButOpenStillRefusesPhotoNames) {
    ScratchDir dir;
    const Bitmap piece = test_support::photoPiece();
    // PNG data under a JPEG name: import goes by content. PNG is lossless, so the recalled picture
    // can be compared exactly with the piece.
    test_support::writeBytes(dir.file("portrait.JPG"), encodePhoto(piece, PhotoFormat::Png));
    Workbench bench;
    bench.importPhoto(dir.file("portrait.JPG"));
    bench.lowPass();
    bench.recall();
    EXPECT_TRUE(samePixels(paneBitmap(bench, PaneId::Source), piece));

    // Open goes by the extension and refuses. The failed Open also counts for Recall, which now
    // reads the file as Open does and fails with the same message.
    EXPECT_EQ(failureOf([&] { bench.open(dir.file("portrait.JPG")); }), "Unknown picture file extension (.JPG)");
    EXPECT_EQ(failureOf([&] { bench.recall(); }), "Unknown picture file extension (.JPG)");
    // Neither failure touched the pane; it still shows the photo recalled before.
    EXPECT_TRUE(samePixels(paneBitmap(bench, PaneId::Source), piece));
}

TEST(ImportPhoto, UnreadablePhotoChangesNoPane) {
    ScratchDir dir;
    // The extension is one import could accept, but the two bytes are no picture.
    test_support::writeBytes(dir.file("notes.png"), Bytes{'n', 'o'});
    Workbench bench;
    bench.importPhoto(test_support::assetPath("baboon.jpg"));
    // Copies, because a reference would follow the pane and compare it with itself.
    const Bitmap source = paneBitmap(bench, PaneId::Source).copy();
    const Bitmap frame = paneBitmap(bench, PaneId::Selection).copy();
    EXPECT_EQ(failureOf([&] { bench.importPhoto(dir.file("notes.png")); }),
              dir.file("notes.png") +
                  " is not a picture this program can read: the format is not one of PNG, JPEG, TIFF, WebP, GIF and BMP");
    EXPECT_TRUE(samePixels(paneBitmap(bench, PaneId::Source), source));
    EXPECT_TRUE(samePixels(paneBitmap(bench, PaneId::Selection), frame));
    // Compared with the copy of the selection pane: after an import both panes hold the same
    // frame.
    EXPECT_TRUE(samePixels(paneBitmap(bench, PaneId::Result), frame));
}

TEST(BoxComponent, CutsTheMarkedBoxFromThePictureWithoutItsOutline) {
    const Bitmap baboon = loadPhoto(test_support::assetPath("baboon.jpg"));
    Workbench bench;
    bench.importPhoto(test_support::assetPath("baboon.jpg"));
    // The corners come right to left and with different buttons. The component must still be the
    // ordered box 250, 200 to 300, 240.
    bench.click(PaneId::Source, 300, 200, MouseButton::Left);
    bench.click(PaneId::Source, 250, 240, MouseButton::Right);
    // (250, 220) lies on the left edge of the box. If no outline were drawn there, the comparison
    // below would prove nothing about leaving it out.
    ASSERT_NE(paneBitmap(bench, PaneId::Source).pixel(250, 220), baboon.pixel(250, 220));  // the outline
    EXPECT_TRUE(samePixels(bench.boxComponent(), cutBox(baboon, 250, 200, 300, 240)));
}

TEST(BoxComponent, SaysWhatToDoFirst) {
    Workbench bench;
    // The conditions are met one at a time, so each message shows which check comes next: a
    // picture, a first corner, a second corner, an area.
    EXPECT_EQ(failureOf([&] { bench.boxComponent(); }), "Open or import a picture first");
    bench.importPhoto(test_support::assetPath("baboon.jpg"));
    EXPECT_EQ(failureOf([&] { bench.boxComponent(); }), "Mark a box first: click two corners on the source pane");
    bench.click(PaneId::Source, 10, 10, MouseButton::Left);
    EXPECT_EQ(failureOf([&] { bench.boxComponent(); }), "Mark a box first: click its second corner on the source pane");
    // Both corners have X = 10, so the box is 20 high but 0 wide.
    bench.click(PaneId::Source, 10, 30, MouseButton::Left);
    EXPECT_EQ(failureOf([&] { bench.boxComponent(); }),
              "The marked box has no area: click two corners that differ in X and in Y");
}

TEST(RegionComponent, CutsTheOpenedFrameByTheGrownRegion) {
    ScratchDir dir;
    Workbench bench(dir.path());
    fs::create_directories(bench.files().growTemplate.parent_path());
    // Region grow needs a template in the working folder; a signature followed by zeros is enough
    // for this test.
    Bytes header(1078, 0);
    header[0] = 'B';
    header[1] = 'M';
    test_support::writeBytes(bench.files().growTemplate.string(), header);
    // The picture is asked for before the grown region, although both are missing here.
    EXPECT_EQ(failureOf([&] { bench.regionComponent(); }), "Open or import a picture first");
    bench.importPhoto(test_support::assetPath("baboon.jpg"));
    EXPECT_EQ(failureOf([&] { bench.regionComponent(); }),
              "No region has been grown yet (" + bench.files().growResult.string() + " does not exist): grow a region first");

    // A dark block of the binarized frame, which the smoothing keeps.
    bench.threshold(250);
    const Bitmap& mask = paneBitmap(bench, PaneId::Binarization);
    // A negative X means not found yet. Both loops test it, so the search ends at the first match
    // in row order.
    TPoint seed{-1, -1};
    // The margin of 5 keeps the 11 by 11 block inside the 240 by 320 frame: x + dx runs from 0 to
    // 239 and y + dy from 0 to 319.
    for (int y = 5; y < 315 && seed.X < 0; ++y)
        for (int x = 5; x < 235 && seed.X < 0; ++x) {
            bool dark = true;
            for (int dy = -5; dy <= 5; ++dy)
                for (int dx = -5; dx <= 5; ++dx) dark = dark && mask.pixel(x + dx, y + dy) == clBlack;
            if (dark) seed = {x, y};
        }
    // Without a dark block the seed would be clicked at -1, -1 and the failure further down would
    // mislead.
    ASSERT_GE(seed.X, 0);
    bench.click(PaneId::Binarization, seed.X, seed.Y, MouseButton::Left);
    bench.grayscale();  // the selection pane changes; the cut still takes the opened frame
    bench.regionGrow();

    // A second bench with the same import supplies the frame as opened, untouched by the grayscale
    // above.
    Workbench reopened;
    reopened.importPhoto(test_support::assetPath("baboon.jpg"));
    const Bitmap expected = cutRegion(paneBitmap(reopened, PaneId::Selection), readGrowResult(bench.files().growResult));
    const Bitmap component = bench.regionComponent();
    EXPECT_TRUE(samePixels(component, expected));
    // White marks what lies outside the region, so the component can be laid over another picture.
    EXPECT_EQ(component.transparentColor(), clWhite);
}

}  // namespace
}  // namespace mien
