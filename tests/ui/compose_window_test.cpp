// The composition window: dropping components into the preview, stamping, saving, showing.
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include "compose_fixture.h"
#include "raster/canvas.h"
#include "raster/pane.h"
#include "pixel_compare.h"

namespace mien::ui::compose_testing {
namespace {

// The tests here follow one path: a component is written to disk, the creation handlers scan it
// into the browser lists, a drop from a list loads it into the Image3 preview, and a click on
// Image2 stamps the preview onto the canvas. The helpers wrap those steps, and the tests compare
// the resulting pixels, widget sizes and the messages gathered in errors_.
class CompositionWindowTest : public CompositionTest {
protected:
    // The bitmap is dereferenced unchecked, so call this only once the pane holds one; after
    // runCreationHandlers it is white, 240 by 320.
    Bitmap& canvas() { return *form2_->Image2->pane().picture.bitmap(); }
    ImagePane& preview() { return form2_->Image3->pane(); }

    // Replaces the whole bitmap through the reference. The size matches the one the creation
    // handlers give, which the expected bitmaps also assume.
    void fillCanvas(TColor color) { canvas() = filledBitmap(240, 320, color); }

    // Puts the component into the directory, scans, and drops it from Form3.
    void dropComponent(const std::string& name, const Bitmap& picture) {
        // The file must be on disk before the handlers run, since their scan lists it for
        // dropFromForm3 to pick.
        writeBmp(component(name), picture);
        runCreationHandlers();
        dropFromForm3(QString::fromStdString(name));
        // A fatal assertion in a helper leaves only the helper: the test is marked failed but its
        // body runs on.
        ASSERT_TRUE(errors_.messages.isEmpty()) << errors_.messages.join('|').toStdString();
    }

    // Calls the handler directly with canvas coordinates; no mouse event is involved.
    void clickCanvas(int x, int y) { dispatch([=, this] { form2_->Image2MouseDown(x, y); }); }
};

// The canvas as it must look after a stamp: every pixel of the component that differs from its
// bottom-left colour copied to (x + X, y + Y), clipped to the canvas.
Bitmap expectedStamp(const Bitmap& before, const Bitmap& component, int X, int Y) {
    Bitmap expected = before.copy();
    // y counts downwards, so the bottom row is height - 1: for an 8 by 6 component the key is read
    // at (0, 5).
    const TColor key = component.pixel(0, component.height() - 1);
    for (int y = 0; y < component.height(); ++y)
        for (int x = 0; x < component.width(); ++x)
            if (component.pixel(x, y) != key) expected.setPixel(X + x, Y + y, component.pixel(x, y));
    return expected;
}

// Walks the area of a and reads b at the same points, so b must be at least as large. Each
// comparison adds 0 or 1.
int differingPixels(const Bitmap& a, const Bitmap& b) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

TEST_F(CompositionWindowTest, CreationGivesWhitePanesAndAnEmptyPreview) {
    runCreationHandlers();
    EXPECT_TRUE(test_support::samePixelsAs(*form2_->Image1->pane().picture.bitmap(), filledBitmap(240, 320, clWhite)));
    EXPECT_TRUE(test_support::samePixelsAs(canvas(), filledBitmap(240, 320, clWhite)));
    EXPECT_TRUE(preview().picture.isEmpty());
    // The trailing space belongs to the title.
    EXPECT_EQ(form2_->windowTitle(), "Verifying Extracted Facial Features ");
}

TEST_F(CompositionWindowTest, DropLoadsTheSelectedComponentIntoThePreviewOnly) {
    Bitmap brow = filledBitmap(30, 20, clRed);
    // One odd pixel off the centre makes a flipped or shifted load visible, which a plain red
    // picture would hide.
    brow.setPixel(3, 4, clBlue);
    dropComponent("brow.bmp", brow);

    ASSERT_NE(preview().picture.bitmap(), nullptr);
    EXPECT_TRUE(test_support::samePixelsAs(*preview().picture.bitmap(), brow));
    EXPECT_EQ(form2_->Image3->size(), QSize(30, 20));
    // A drop fills the preview only; the canvas changes on a click.
    EXPECT_TRUE(test_support::samePixelsAs(canvas(), filledBitmap(240, 320, clWhite)));
}

TEST_F(CompositionWindowTest, PreviewLargerThanItsScrollBoxCanBeScrolledTo) {
    // The scroll ranges depend on the laid-out size of the viewport, so the window is shown before
    // they are read.
    form2_->show();
    dropComponent("wide.bmp", filledBitmap(300, 250, clRed));

    EXPECT_EQ(form2_->Image3->size(), QSize(300, 250));
    // The scrolled widget is two pixels larger each way than the picture: 300 + 2 by 250 + 2.
    EXPECT_EQ(form2_->ScrollBox1->widget()->size(), QSize(302, 252));
    EXPECT_GT(form2_->ScrollBox1->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(form2_->ScrollBox1->verticalScrollBar()->maximum(), 0);
}

TEST_F(CompositionWindowTest, OnlyBrowserListsAreAcceptedAndNoSelectionDropsNothing) {
    writeBmp(component("brow.bmp"), filledBitmap(5, 5, clRed));
    runCreationHandlers();

    for (ComponentBrowser* browser : browsers()) EXPECT_TRUE(form2_->Image2DragOver(browser->ListView1));
    // No source, a browser window instead of its list, and a control of the composition window
    // itself must all be refused. The casts give the list one element type.
    for (const QObject* other : {static_cast<const QObject*>(nullptr), static_cast<const QObject*>(form3_.get()),
                                 static_cast<const QObject*>(form2_->Image3)})
        EXPECT_FALSE(form2_->Image2DragOver(other));

    // First a proper list with nothing selected, then a source that is no list: both drops must
    // end quietly, with no picture and no message.
    form3_->ListView1->clearSelection();
    dispatch([this] { form2_->Image2DragDrop(form3_->ListView1); });
    dispatch([this] { form2_->Image2DragDrop(form2_->Image3); });
    EXPECT_TRUE(preview().picture.isEmpty());
    EXPECT_TRUE(errors_.messages.isEmpty());
}

TEST_F(CompositionWindowTest, FailedDropKeepsThePreviewAndReportsTheLoader) {
    // Loaded first, so that the failing drops have a picture and a control size to preserve.
    const Bitmap brow = filledBitmap(12, 9, clBlue);
    writeBmp(component("good.bmp"), brow);
    writeText(component("brow7.JPG"), "jpeg bytes");
    writeText(component("mouth.Gif"), "gif bytes");
    writeText(component("broken.bmp"), "no bitmap here");
    runCreationHandlers();
    errors_.messages.clear();  // each browser's scan reported broken.bmp
    dropFromForm3("good.bmp");
    ASSERT_TRUE(errors_.messages.isEmpty());

    struct Case {
        const char* caption;
        const char* message;
    };
    // The error box adds no "." after a closing parenthesis.
    for (const Case& c : {Case{"brow7.JPG", "Unknown picture file extension (.JPG)"},
                          Case{"mouth.Gif", "Unknown picture file extension (.Gif)"},
                          Case{"broken.bmp", "Bitmap image is not valid."}}) {
        SCOPED_TRACE(c.caption);
        // Cleared in each round, because the check below wants exactly one message, not merely the
        // right one among several.
        errors_.messages.clear();
        dropFromForm3(c.caption);
        EXPECT_EQ(errors_.messages, QStringList{c.message});
        EXPECT_TRUE(test_support::samePixelsAs(*preview().picture.bitmap(), brow));
        EXPECT_EQ(form2_->Image3->size(), QSize(12, 9));
    }
}

TEST_F(CompositionWindowTest, EditedCaptionStillLoadsTheListedFile) {
    const Bitmap listed = filledBitmap(4, 4, clRed);
    // A decoy where the edited caption would lead. It differs in size and colour, so loading by
    // caption would show up as 7 by 7 blue instead of 4 by 4 red.
    writeBmp(root_ / "x.bmp", filledBitmap(7, 7, clBlue));  // ComponentDir/../../x.bmp
    writeBmp(component("brow.bmp"), listed);
    runCreationHandlers();
    itemCaptioned(*form3_, "brow.bmp")->setText("../../x.bmp");

    // The item is looked up by what it shows now, hence the new caption; the file loaded must
    // still be the one the scan found.
    dropFromForm3("../../x.bmp");

    EXPECT_TRUE(errors_.messages.isEmpty());
    ASSERT_NE(preview().picture.bitmap(), nullptr);
    EXPECT_TRUE(test_support::samePixelsAs(*preview().picture.bitmap(), listed));
}

TEST_F(CompositionWindowTest, StampLeavesOutTheComponentsBottomLeftColour) {
    struct Case {
        const char* name;
        TColor background;
        TColor drawn;
    };
    // In the second case white is the drawn colour, so a key fixed to white would lose the line;
    // the key has to come from the corner pixel.
    for (const Case& c : {Case{"white_ground.bmp", clWhite, clRed}, Case{"blue_ground.bmp", clBlue, clWhite}}) {
        SCOPED_TRACE(c.name);
        Bitmap piece = filledBitmap(8, 6, c.background);
        // Six pixels, x = 1 to 6, and with the black one at (7, 0) seven that differ from the
        // background: the count expected below.
        for (int x = 1; x < 7; ++x) piece.setPixel(x, 2, c.drawn);
        piece.setPixel(7, 0, clBlack);
        errors_.messages.clear();
        dropComponent(c.name, piece);
        // Filled after the drop, because dropComponent runs the creation handlers, which give a
        // white canvas. Green occurs in neither piece, so every stamped pixel counts as a change.
        fillCanvas(clGreen);
        const Bitmap before = canvas().copy();

        clickCanvas(10, 20);

        EXPECT_TRUE(test_support::samePixelsAs(canvas(), expectedStamp(before, piece, 10, 20)));
        EXPECT_EQ(differingPixels(canvas(), before), 7);
    }
}

// A 1-bit BMP file, palette black then white, from rows of '0' (black) and '1' (white), top first.
std::vector<std::uint8_t> oneBitBmp(const std::vector<std::string>& rows) {
    // The first row sets the width. There must be at least one row, and none may be longer than
    // the first, or its bits would run past the row buffer.
    const std::uint32_t width = std::uint32_t(rows.front().size()), height = std::uint32_t(rows.size());
    // BMP rows are padded to whole groups of four bytes: a width of 10 gives (10 + 31) / 32 * 4 =
    // 4.
    const std::uint32_t rowBytes = (width + 31) / 32 * 4;
    // File header, info header and two palette entries of four bytes: the pixels start at byte 62.
    const std::uint32_t dataOffset = 14 + 40 + 8;
    std::vector<std::uint8_t> out{'B', 'M'};
    // BMP numbers are little-endian, lowest byte first: 62 becomes 3E 00 00 00.
    const auto put32 = [&out](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
    };
    const auto put16 = [&out](std::uint32_t v) {
        out.push_back(std::uint8_t(v));
        out.push_back(std::uint8_t(v >> 8));
    };
    put32(dataOffset + rowBytes * height);
    put32(0);
    put32(dataOffset);
    put32(40);
    put32(width);
    // A positive height means the rows are stored bottom up, which is why the loop below runs
    // backwards.
    put32(height);
    put16(1);
    put16(1);
    // The rest of the info header: no compression, pixel data size, resolution on both axes,
    // colours used and colours that matter.
    for (std::uint32_t v : {0u, rowBytes * height, 2835u, 2835u, 2u, 2u}) put32(v);
    put32(0x000000);
    put32(0xFFFFFF);
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        std::vector<std::uint8_t> bits(rowBytes, 0);
        // The leftmost pixel is the highest bit of its byte: x = 9 sets 0x80 >> 1 = 0x40 in byte
        // 1. Bits left at 0 select the black palette entry.
        for (std::size_t x = 0; x < row->size(); ++x)
            if ((*row)[x] == '1') bits[x / 8] |= std::uint8_t(0x80 >> (x % 8));
        out.insert(out.end(), bits.begin(), bits.end());
    }
    return out;
}

// A monochrome component leaves out white whatever its bottom-left pixel: black shapes on white
// land even when the bottom-left pixel is black.
TEST_F(CompositionWindowTest, MonochromeComponentStampsItsBlackShapes) {
    // The bottom-left pixel is black, so taking the key from the corner would drop the very shapes
    // that must appear. The rows hold 0 + 8 + 2 + 2 = 12 black pixels.
    const std::vector<std::string> rows = {"1111111111", "1000000001", "1110011111", "0111111110"};
    const std::vector<std::uint8_t> file = oneBitBmp(rows);
    writeFileAtomic(component("mono.bmp").string(), file);
    runCreationHandlers();
    dropFromForm3(QStringLiteral("mono.bmp"));
    ASSERT_TRUE(errors_.messages.isEmpty()) << errors_.messages.join('|').toStdString();
    // Green is neither palette colour, so a white pixel stamped by mistake would show as well.
    fillCanvas(clGreen);

    clickCanvas(10, 20);

    Bitmap expected = filledBitmap(240, 320, clGreen);
    for (int y = 0; y < int(rows.size()); ++y)
        for (int x = 0; x < int(rows[0].size()); ++x)
            if (rows[std::size_t(y)][std::size_t(x)] == '0') expected.setPixel(10 + x, 20 + y, clBlack);
    EXPECT_TRUE(samePixels(canvas(), expected));
    EXPECT_EQ(differingPixels(canvas(), filledBitmap(240, 320, clGreen)), 12);
}

TEST_F(CompositionWindowTest, StampIsClippedToTheCanvas) {
    Bitmap piece = filledBitmap(50, 40, clRed);
    // Makes white the key. In a wholly red piece red would be the key and nothing would be drawn.
    // At this click the corner itself falls on row 349, below the canvas.
    piece.setPixel(0, 39, clWhite);
    dropComponent("big.bmp", piece);
    const Bitmap before = canvas().copy();

    clickCanvas(230, 310);

    // From (230, 310) only 240 - 230 by 320 - 310 pixels fit, 10 by 10.
    EXPECT_EQ(differingPixels(canvas(), before), 100);
    for (int y = 310; y < 320; ++y)
        for (int x = 230; x < 240; ++x) EXPECT_EQ(canvas().pixel(x, y), clRed);
}

TEST_F(CompositionWindowTest, StampingTwiceEqualsStampingOnceWithAnyButton) {
    Bitmap piece = filledBitmap(9, 9, clWhite);
    // The diagonal ends at (8, 8), so the bottom-left pixel (0, 8) stays white and is the key.
    for (int i = 0; i < 9; ++i) piece.setPixel(i, i, rgb(10, 20, 30));
    dropComponent("eye.bmp", piece);

    // Sends a real press through Qt, so the way from the widget to the stamp is covered too, not
    // only the handler.
    const auto press = [this](Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(40, 50), QPointF(40, 50), button, button, modifiers);
        QCoreApplication::sendEvent(form2_->Image2, &event);
    };
    press(Qt::LeftButton, Qt::NoModifier);
    const Bitmap once = canvas().copy();
    press(Qt::RightButton, Qt::ShiftModifier);

    EXPECT_TRUE(test_support::samePixelsAs(canvas(), once));
    // Ties the first stamp to the expected picture; two presses that did nothing would also be
    // equal to each other.
    EXPECT_TRUE(test_support::samePixelsAs(once, expectedStamp(filledBitmap(240, 320, clWhite), piece, 40, 50)));
}

TEST_F(CompositionWindowTest, ClickBeforeAnyDropChangesNothing) {
    runCreationHandlers();
    // The two opposite corners of the canvas, both clicked while the preview is empty.
    clickCanvas(0, 0);
    clickCanvas(239, 319);
    EXPECT_TRUE(test_support::samePixelsAs(canvas(), filledBitmap(240, 320, clWhite)));
    EXPECT_TRUE(errors_.messages.isEmpty());
}

TEST_F(CompositionWindowTest, CanvasIsShownWithoutItsBottomLeftColour) {
    Bitmap dot = filledBitmap(2, 2, clWhite);
    dot.setPixel(0, 0, clRed);
    dropComponent("dot.bmp", dot);
    // The canvas is still all white, so its bottom-left colour is white and every white pixel is
    // shown transparent.
    EXPECT_EQ(qAlpha(form2_->Image2->renderedImage().pixel(5, 5)), 0);

    clickCanvas(0, 319);  // the canvas's bottom-left pixel turns red

    const QImage shown = form2_->Image2->renderedImage();
    EXPECT_EQ(qAlpha(shown.pixel(0, 319)), 0);
    EXPECT_EQ(qAlpha(shown.pixel(5, 5)), 255);
    // Only the rendered image has transparency; the canvas keeps its white.
    EXPECT_EQ(canvas().pixel(5, 5), clWhite);
}

TEST_F(CompositionWindowTest, SaveWritesABitmapUnderExactlyTheChosenName) {
    // With no photo open the first save starts in the Pictures folder.
    const fs::path pictures = root_ / "Pictures";
    fs::create_directories(pictures);
    qputenv("XDG_PICTURES_DIR", QByteArray::fromStdString(pictures.string()));
    runCreationHandlers();
    canvas().setPixel(1, 2, clRed);
    // One name with a foreign extension and one with none: both must receive BMP bytes, with no
    // .bmp added.
    for (const char* name : {"face.jpg", "face"}) {
        SCOPED_TRACE(name);
        saveDialog_.answer = (root_ / name).string();
        dispatch([this] { form2_->SaveEachImage1Click(); });

        // 54 header bytes and 320 rows of 240 * 3 = 720 bytes; 720 divides by four, so there is no
        // padding.
        EXPECT_EQ(fs::file_size(root_ / name), 230454u);
        const std::vector<std::uint8_t> bytes = readFileBytes((root_ / name).string(), 1 << 20);
        EXPECT_EQ(bytes, encodeBmp24(canvas()));
    }
    EXPECT_FALSE(fs::exists(root_ / "face.bmp"));
    EXPECT_FALSE(fs::exists(root_ / "face.jpg.bmp"));

    // No answer stands for a cancelled dialog, which is not an error.
    saveDialog_.answer = std::nullopt;
    dispatch([this] { form2_->SaveEachImage1Click(); });
    EXPECT_TRUE(errors_.messages.isEmpty());

    // The folder does not exist, so the file cannot be created and the failure must reach the
    // user.
    saveDialog_.answer = (root_ / "missing" / "face.bmp").string();
    dispatch([this] { form2_->SaveEachImage1Click(); });
    EXPECT_EQ(errors_.messages, QStringList{QString::fromStdString("Cannot create file " + *saveDialog_.answer + ".")});
    // The environment belongs to the whole process, so later tests would otherwise inherit this
    // folder.
    qunsetenv("XDG_PICTURES_DIR");
    // The first run started in the Pictures folder, each later one on the name confirmed last;
    // the cancel kept it.
    const std::vector<std::string> openedOn = {pictures.string() + "/", (root_ / "face.jpg").string(),
                                               (root_ / "face").string(), (root_ / "face").string()};
    EXPECT_EQ(saveDialog_.openedOn, openedOn);
}

TEST_F(CompositionWindowTest, HidingAndShowingKeepsCanvasAndPreview) {
    Bitmap piece = filledBitmap(5, 5, clWhite);
    piece.setPixel(2, 2, clBlue);
    dropComponent("nose.bmp", piece);
    form2_->show();
    // The white key leaves one blue pixel, at (102, 102), so the canvas compared later is not
    // blank.
    clickCanvas(100, 100);
    const Bitmap canvasBefore = canvas().copy();

    dispatch([this] { form2_->CloseThisWindow1Click(); });
    EXPECT_FALSE(form2_->isVisible());
    form2_->show();

    EXPECT_TRUE(form2_->isVisible());
    EXPECT_TRUE(test_support::samePixelsAs(canvas(), canvasBefore));
    EXPECT_TRUE(test_support::samePixelsAs(*preview().picture.bitmap(), piece));
}

TEST_F(CompositionWindowTest, EachButtonShowsTheFirstBrowserOnly) {
    runCreationHandlers();
    for (QPushButton* button : {form2_->Button1, form2_->Button2, form2_->Button3}) {
        SCOPED_TRACE(button->objectName().toStdString());
        // Hidden before each click, so that its being visible afterwards is the work of this
        // button and not of the one before.
        form3_->hide();
        button->click();
        EXPECT_TRUE(form3_->isVisible());
        EXPECT_FALSE(form4_->isVisible());
        EXPECT_FALSE(form5_->isVisible());
    }
}

}  // namespace
}  // namespace mien::ui::compose_testing
