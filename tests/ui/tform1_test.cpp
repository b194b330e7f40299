// Main window: the file commands, the image operations from the menus and the threshold slider.
#include <functional>

#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QScrollArea>

#include "imaging/binarize.h"
#include "imaging/box_filter.h"
#include "imaging/reverse_gray.h"
#include "imaging/skin.h"
#include "imaging/sobel.h"
#include "main_fixture.h"
#include "pixel_compare.h"

namespace mien::ui::main_testing {
namespace {

// An 8-bit BMP of 3 x 2 pixels with a three-colour palette: top row 0 1 2, bottom row 2 1 0.
Bytes paletteBmp() {
    // Three entries of 4 bytes make 12, so the pixels start at 14 + 40 + 12 = 66. A row of three
    // one-byte pixels is padded to 4 bytes, which gives a file of 74 bytes.
    const std::uint32_t paletteBytes = 3 * 4;
    const std::uint32_t rowBytes = 4;
    const std::uint32_t dataOffset = 14 + 40 + paletteBytes;
    Bytes out{'B', 'M'};
    put32(out, dataOffset + 2 * rowBytes);
    put32(out, 0);
    put32(out, dataOffset);
    put32(out, 40);
    put32(out, 3);
    // The height is positive, which in a BMP means that the rows are stored from the bottom up.
    put32(out, 2);
    put16(out, 1);
    put16(out, 8);
    put32(out, 0);
    put32(out, 2 * rowBytes);
    put32(out, 2835);
    put32(out, 2835);
    // The number of colours in use. With 0 here a reader would expect the full 256 entries of an
    // 8-bit file and look for the pixels in the wrong place.
    put32(out, 3);
    put32(out, 3);
    // A palette entry is stored as blue, green, red and a zero byte, the reverse of the order in
    // which rgb() takes them.
    for (TColor color : {rgb(255, 0, 0), rgb(0, 200, 0), rgb(10, 20, 30)}) {
        out.push_back(std::uint8_t(blueOf(color)));
        out.push_back(std::uint8_t(greenOf(color)));
        out.push_back(std::uint8_t(redOf(color)));
        out.push_back(0);
    }
    for (std::uint8_t index : {2, 1, 0, 0, 0, 1, 2, 0}) out.push_back(index);  // bottom row first
    return out;
}

// An icon file holding one 16 x 16 PNG image.
Bytes iconFile() {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(QColor(200, 30, 30));
    QByteArray png;
    QBuffer buffer(&png);
    // QImage::save writes only to a device that is open for writing, so the buffer is opened
    // first.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    Bytes out;
    // The file header: a reserved 0, type 1 for an icon, and a count of one image. The 16-byte
    // directory entry follows.
    put16(out, 0);
    put16(out, 1);
    put16(out, 1);
    out.insert(out.end(), {16, 16, 0, 0});
    put16(out, 1);
    put16(out, 32);
    // The entry needs the length of the PNG, so the image is encoded before any of the icon is
    // written.
    put32(out, std::uint32_t(png.size()));
    // The image begins right after the 6-byte header and the one 16-byte entry, at 22.
    put32(out, 22);
    out.insert(out.end(), png.begin(), png.end());
    return out;
}

// Scales the whole source to the size of the frame, whatever its proportions. The tests use it to
// check which picture reaches a pane, not the quality of the resampling.
Bitmap frameOf(const Bitmap& source) {
    return *ResampleToFrame(source, source.width(), source.height(), kFrameWidth, kFrameHeight);
}

// ---- The window ----

TEST_F(MainWindowTest, TheMenuBarHoldsTheMenusAndItemsInOrder) {
    const QStringList expected = {
        QStringLiteral(u"File1 檔案: Open1 開啟影像, Save1 儲存影像, Exit1 結束程式, N1 儲存選取範圍"),
        QStringLiteral(u"Action1 動作: ColorReverse1 色彩反轉, GrayScale1 灰階化, LPF1 LPF, Undo1 重新呼叫"),
        QStringLiteral(u"SkinSegmentation1 膚色分離: SkinColorSegmentation1 以HSV為基準, YCbCr1 以YCbCr為基準"),
        QStringLiteral(u"Edge1 邊緣偵測: SobelsEdgeSetection1 Sobel 邊緣偵測"),
        QStringLiteral(u"Feature1 二次處理: OpenForm 開啟Form2, N2 貝茲曲線"),
        // Added after the five: undo and redo, recipes and marks.
        QStringLiteral(u"EditMenu Edit: EditUndo Undo, EditRedo Redo"),
        QStringLiteral(u"RecipeMenu Recipe: SaveRecipe Save recipe…, RunRecipe Run recipe…, ExportMarks Export marks…"),
    };
    QStringList menus;
    for (QAction* menuAction : form_->menuBar()->actions()) {
        QStringList items;
        // Each entry of the menu bar is taken to have a submenu; a plain action there would give a
        // null menu().
        for (QAction* item : menuAction->menu()->actions()) items << item->objectName() + ' ' + item->text();
        menus << menuAction->menu()->objectName() + ' ' + menuAction->text() + ": " + items.join(", ");
    }
    // Menus added to the program come after these five.
    EXPECT_EQ(menus.mid(0, int(expected.size())), expected);
    // Looked up by content alone, so this menu may stand anywhere in the bar, but its items and
    // their order are fixed.
    EXPECT_TRUE(menus.contains(
        QStringLiteral("Tools1 Tools: DetectFeatures1 Detect features, ThresholdHistogram1 Threshold histogram, "
                       "Magnifier1 Magnifier")))
        << menus.join('\n').toStdString();
    // The blank at the end belongs to the title.
    EXPECT_EQ(form_->windowTitle(), "Image Processing In Experimental ");
}

// ---- Open ----

TEST_F(MainWindowTest, OpeningA24BitBmpShowsItAtFullSizeAndItsFrameInSelectionAndResult) {
    form_->show();  // the scroll box follows the pane once the window is on screen
    // The size differs from the 240 x 320 frame, so a pane that wrongly took the unscaled picture
    // would be noticed.
    const Bitmap picture = patternBitmap(300, 200);
    openBitmap(picture);

    const ImagePane& source = pane("Image1");
    EXPECT_TRUE(test_support::samePixelsAs(bitmapOf("Image1"), picture));
    EXPECT_EQ(source.width, 300);
    EXPECT_EQ(source.height, 200);
    EXPECT_EQ(control<PaneWidget>("Image1").size(), QSize(300, 200));
    // The contents are 2 pixels larger than the pane in each direction: 300 x 200 gives 302 x 202.
    EXPECT_EQ(control<QWidget>("ScrollBox1Contents").size(), QSize(302, 202));
    const Bitmap frame = frameOf(picture);
    for (const char* name : {"Image2", "Image4"}) {
        EXPECT_TRUE(test_support::samePixelsAs(bitmapOf(name), frame)) << name;
        EXPECT_EQ(control<PaneWidget>(name).size(), QSize(240, 320)) << name;
    }
    // The binarization pane gets its picture from the threshold slider, not from opening a file.
    EXPECT_TRUE(pane("Image3").picture.isEmpty());
    EXPECT_TRUE(messages_.messages.empty());
}

TEST_F(MainWindowTest, OpeningAPaletteBmpHoldsItsColours) {
    writeBytes(file("palette.bmp"), paletteBmp());
    openAnswered(file("palette.bmp").string());

    ASSERT_TRUE(errors_.messages.isEmpty()) << errors_.messages.join('\n').toStdString();
    const Bitmap& source = bitmapOf("Image1");
    ASSERT_EQ(source.width(), 3);
    ASSERT_EQ(source.height(), 2);
    // The top row must read 0 1 2 through the palette. A reader that ignored the bottom-up order
    // would find colour 2, (10, 20, 30), at this corner.
    EXPECT_EQ(source.pixel(0, 0), rgb(255, 0, 0));
    EXPECT_EQ(source.pixel(1, 0), rgb(0, 200, 0));
    EXPECT_EQ(source.pixel(2, 0), rgb(10, 20, 30));
    // The bottom row begins with index 2, so its first pixel has the colour that ends the top row.
    EXPECT_EQ(source.pixel(0, 1), rgb(10, 20, 30));
    EXPECT_TRUE(test_support::samePixelsAs(bitmapOf("Image2"), frameOf(source)));
}

TEST_F(MainWindowTest, OpeningAnIconLeavesTheSourcePaneEmptyAtTheIconsSizeAndAWhiteFrame) {
    writeBytes(file("face.ico"), iconFile());
    openAnswered(file("face.ico").string());

    ASSERT_TRUE(errors_.messages.isEmpty()) << errors_.messages.join('\n').toStdString();
    // An icon brings no bitmap into the source pane, yet the pane takes its size. The two frame
    // panes then come out white.
    EXPECT_TRUE(bitmapOf("Image1").empty());
    EXPECT_EQ(pane("Image1").width, 16);
    EXPECT_EQ(pane("Image1").height, 16);
    for (const char* name : {"Image2", "Image4"}) {
        EXPECT_EQ(bitmapOf(name).width(), 240) << name;
        EXPECT_EQ(bitmapOf(name).height(), 320) << name;
        // The bound leaves room for a channel that comes out one below full white.
        EXPECT_TRUE(allAtLeast(bitmapOf(name), 254)) << name;
    }
}

TEST_F(MainWindowTest, AFailedOpenChangesNoPaneAndReportsTheLoadFailure) {
    struct Case {
        std::string name;
        QString message;
    };
    const std::string missing = file("missing.bmp").string();
    // The capital extension shows that the message quotes it as typed.
    const std::string jpeg = file("photo.JPG").string();
    writeBytes(jpeg, Bytes(100, 0xFF));
    const Case cases[] = {
        {missing, QString::fromStdString("Cannot open file " + missing + ".")},
        {jpeg, QStringLiteral("Unknown picture file extension (.JPG)")},
    };
    // A good picture is opened first, so there is something in the panes that a failed open could
    // damage.
    openBitmap(patternBitmap(50, 40));
    const Bitmap source = bitmapOf("Image1").copy();
    const Bitmap frame = bitmapOf("Image2").copy();

    for (const Case& failing : cases) {
        errors_.messages.clear();
        // openAnswered confirms the name in the dialog before loading begins, so the name is kept
        // even though the load then fails.
        openAnswered(failing.name);
        EXPECT_EQ(errors_.messages, QStringList{failing.message});
        EXPECT_TRUE(test_support::samePixelsAs(bitmapOf("Image1"), source)) << failing.name;
        EXPECT_TRUE(test_support::samePixelsAs(bitmapOf("Image2"), frame)) << failing.name;
        EXPECT_TRUE(test_support::samePixelsAs(bitmapOf("Image4"), frame)) << failing.name;
        // The dialog keeps the confirmed name, so Recall retries it.
        errors_.messages.clear();
        trigger("Undo1");
        EXPECT_EQ(errors_.messages, QStringList{failing.message});
    }
}

TEST_F(MainWindowTest, CancellingOpenKeepsTheSourceButRecomputesAWhiteFrame) {
    const Bitmap picture = patternBitmap(50, 40);
    openBitmap(picture);
    const std::string opened = form_->openPictureFileName();

    // A cancel is not without effect: the source pane and the remembered name stay, but the
    // selection and result panes are rebuilt as a white frame.
    openAnswered(std::nullopt);

    EXPECT_TRUE(errors_.messages.isEmpty());
    EXPECT_TRUE(test_support::samePixelsAs(bitmapOf("Image1"), picture));
    EXPECT_EQ(form_->openPictureFileName(), opened);
    for (const char* name : {"Image2", "Image4"}) {
        EXPECT_EQ(bitmapOf(name).width(), 240) << name;
        EXPECT_TRUE(allAtLeast(bitmapOf(name), 254)) << name;
    }
}

TEST_F(MainWindowTest, EachDialogOpensOnTheNameLastConfirmedInIt) {
    const std::string photo = file("photo.bmp").string();
    const std::string mask = file("mask.bmp").string();
    const std::string selection = file("selection.bmp").string();
    openBitmap(patternBitmap(20, 20));
    openAnswered(std::nullopt);
    // Five answers for the five commands below, in the same order. Save1 takes the mask name and
    // N1 the selection name, and the remaining three runs are cancelled.
    dialogs_.saveAnswers = {mask, selection, std::nullopt, std::nullopt, std::nullopt};
    for (const char* action : {"Save1", "N1", "Save1", "N1", "Save1"}) trigger(action);
    openAnswered(std::nullopt);

    // Open, Save and Save selection range each keep their own name; a cancel keeps the name. The
    // save dialogs start in the photo's folder until a name is confirmed in them; Open starts
    // empty as it always did.
    const std::string photoFolder = file("").parent_path().string() + "/";
    // In call order: two opens, then Save1 and N1 in the photo's folder, Save1 on the mask, N1 on
    // the selection, Save1 on the mask again after its cancel, and a last open on the photo.
    const std::vector<std::string> expected = {"", photo, photoFolder, photoFolder, mask, selection, mask, photo};
    EXPECT_EQ(dialogs_.openedOn, expected);
    EXPECT_EQ(form_->openPictureFileName(), photo);
}

// ---- Recall ----

TEST_F(MainWindowTest, RecallBeforeAnyOpenFailsWithAnEmptyExtension) {
    // With no file opened yet the remembered name is empty, so the load is refused for its empty
    // extension and the pane stays as it was.
    trigger("Undo1");
    EXPECT_EQ(errors_.messages, QStringList{QStringLiteral("Unknown picture file extension (.)")});
    EXPECT_TRUE(pane("Image1").picture.isEmpty());
}

TEST_F(MainWindowTest, RecallRestoresOnlyTheSourcePane) {
    const Bitmap picture = patternBitmap(60, 50);
    openBitmap(picture);
    // The filter changes the source pane itself, and the reversal then fills the selection pane
    // from that filtered source.
    trigger("LPF1");
    trigger("ColorReverse1");
    const Bitmap selection = bitmapOf("Image2").copy();
    // Makes sure that the source really differs from the file; otherwise the check after the
    // recall would prove nothing.
    ASSERT_FALSE(test_support::samePixelsAs(bitmapOf("Image1"), picture));

    trigger("Undo1");

    EXPECT_TRUE(errors_.messages.isEmpty());
    EXPECT_TRUE(test_support::samePixelsAs(bitmapOf("Image1"), picture));
    EXPECT_TRUE(test_support::samePixelsAs(bitmapOf("Image2"), selection));
}

// ---- Save, Save selection range ----

TEST_F(MainWindowTest, SaveWritesTheBinarizationPaneAndSaveSelectionTheResultPaneAsBmp) {
    openBitmap(patternBitmap(240, 320));
    // Sliding fills the binarization pane; without it Save1 would have nothing to write.
    slideTo(100);
    // The names end in .jpg on purpose: the contents are still BMP, so the extension does not
    // choose the format.
    dialogs_.saveAnswers = {file("mask.jpg").string(), file("selection.jpg").string()};

    trigger("Save1");
    trigger("N1");

    EXPECT_TRUE(errors_.messages.isEmpty());
    EXPECT_EQ(readBytes(file("mask.jpg")), encodeBmp24(bitmapOf("Image3")));
    EXPECT_EQ(readBytes(file("selection.jpg")), encodeBmp24(bitmapOf("Image4")));
}

TEST_F(MainWindowTest, SaveOfAnEmptyPaneOrACancelWritesNothing) {
    // The first answer confirms a name while the pane is empty, and the other two are cancels.
    // None of the three may write a file or report an error.
    dialogs_.saveAnswers = {file("mask.bmp").string(), std::nullopt, std::nullopt};
    trigger("Save1");
    trigger("Save1");
    trigger("N1");
    EXPECT_TRUE(errors_.messages.isEmpty());
    EXPECT_FALSE(fs::exists(file("mask.bmp")));
}

TEST_F(MainWindowTest, SaveUnderANameThatCannotBeCreatedFails) {
    openBitmap(patternBitmap(30, 30));
    // The missing folder is not created for the user; the save fails with the full path in its
    // message.
    const std::string target = file("no-such-folder/out.bmp").string();
    dialogs_.saveAnswers = {target};
    trigger("N1");
    EXPECT_EQ(errors_.messages, QStringList{QString::fromStdString("Cannot create file " + target + ".")});
}

// ---- Image operations ----

TEST_F(MainWindowTest, EachMenuCommandReadsTheSourceAndWritesItsPane) {
    struct Case {
        const char* action;
        // Turns the panes as they were into what the command must leave.
        std::function<void(Bitmap& source, Bitmap& selection)> expect;
    };
    // Each entry changes only the picture its command may write. LPF1 works on the source in
    // place, and the others compute the selection from the source.
    const Case cases[] = {
        {"ColorReverse1", [](Bitmap& source, Bitmap& selection) { selection = source.copy(); colorReverse(selection); }},
        {"GrayScale1", [](Bitmap& source, Bitmap& selection) { selection = source.copy(); grayscale(selection); }},
        {"LPF1", [](Bitmap& source, Bitmap&) { Grid grid; boxFilter(grid, source); }},
        {"SkinColorSegmentation1", [](Bitmap& source, Bitmap& selection) { segmentSkin(source, selection, SkinRule::Hsv); }},
        {"YCbCr1", [](Bitmap& source, Bitmap& selection) { segmentSkin(source, selection, SkinRule::YCbCr); }},
        {"SobelsEdgeSetection1", [](Bitmap& source, Bitmap& selection) { sobelEdgeMap(source, selection); }},
    };
    // Skin tones on the left half so that both skin rules accept some pixels.
    Bitmap picture = patternBitmap(300, 200);
    // Over the left half, green falls from 150 to 101 going down and blue from 120 to 83 going
    // right, while red stays at 200.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 150; ++x) picture.setPixel(x, y, rgb(200, 150 - y / 4, 120 - x / 4));

    for (const Case& command : cases) {
        // Every command starts from a fresh workspace and a newly opened picture, as LPF1 changes
        // the source and the others replace the selection.
        windowWorkspace() = Workspace{};
        openBitmap(picture);
        Bitmap expectedSource = bitmapOf("Image1").copy();
        Bitmap expectedSelection = bitmapOf("Image2").copy();
        const Bitmap result = bitmapOf("Image4").copy();
        // The expected pictures are worked out on copies before the trigger, so they rest on the
        // state that the command itself will find.
        command.expect(expectedSource, expectedSelection);

        trigger(command.action);

        EXPECT_TRUE(errors_.messages.isEmpty()) << command.action;
        EXPECT_TRUE(test_support::samePixelsAs(bitmapOf("Image1"), expectedSource)) << command.action;
        EXPECT_TRUE(test_support::samePixelsAs(bitmapOf("Image2"), expectedSelection)) << command.action;
        // The pane must follow its new picture: after ColorReverse1 it is 300 x 200 and no longer
        // the size of the frame.
        EXPECT_EQ(control<PaneWidget>("Image2").size(), QSize(expectedSelection.width(), expectedSelection.height()))
            << command.action;
        // The result pane was filled by the open, and none of these commands may touch it.
        EXPECT_TRUE(test_support::samePixelsAs(bitmapOf("Image4"), result)) << command.action;
    }
}

TEST_F(MainWindowTest, CommandsOnAnEmptySourcePane) {
    trigger("SkinColorSegmentation1");
    EXPECT_TRUE(pane("Image2").picture.isEmpty()) << "nothing to clear: the selection pane stays empty";

    trigger("SobelsEdgeSetection1");
    // Unlike the skin command, the edge command produces a picture even without a source: 240
    // wide, black in column 0 and white further in.
    const Bitmap& edges = bitmapOf("Image2");
    ASSERT_EQ(edges.width(), 240);
    EXPECT_EQ(edges.pixel(0, 100), clBlack);
    EXPECT_EQ(edges.pixel(1, 100), clWhite);

    trigger("ColorReverse1");
    // The reversal copies the empty source over the edges. The bitmap becomes empty while the pane
    // keeps its earlier width.
    EXPECT_TRUE(bitmapOf("Image2").empty());
    EXPECT_EQ(pane("Image2").width, 240);
    EXPECT_TRUE(errors_.messages.isEmpty());
}

// ---- Threshold slider ----

TEST_F(MainWindowTest, SlidingBinarizesTheFrameIntoTheWorkingFrameFile) {
    openBitmap(patternBitmap(300, 200));
    // The slider works from the selection pane, so that picture is kept as the input for the
    // reference mask.
    const Bitmap frame = bitmapOf("Image2").copy();

    slideTo(100);

    ASSERT_TRUE(errors_.messages.isEmpty()) << errors_.messages.join('\n').toStdString();
    EXPECT_EQ(text("Edit1"), "100");
    EXPECT_EQ(windowWorkspace().MaskWidth, 240);
    EXPECT_EQ(windowWorkspace().MaskHeight, 320);
    // binarize also writes its mask into the state it is given, so the reference run gets a
    // workspace of its own and leaves the window's alone.
    Workspace expectedState;
    const Bitmap expected = binarize(frame, 100, expectedState);
    EXPECT_TRUE(test_support::samePixelsAs(bitmapOf("Image3"), expected));
    EXPECT_EQ(control<PaneWidget>("Image3").size(), QSize(240, 320));
    const Bytes written = readBytes(MaskFramePath());
    // The 54 header bytes plus 240 x 320 pixels of 3 bytes: 54 + 230400. A row takes 720 bytes, a
    // multiple of 4, so there is no padding.
    ASSERT_EQ(written.size(), 230454u);
    EXPECT_EQ(written, encodeBmp24(expected));
    bool blackAndWhite = true;
    // Starts behind the header and moves one pixel at a time; the steps of 3 are right only
    // because the rows have no padding.
    for (std::size_t at = 54; at < written.size(); at += 3) {
        const bool same = written[at] == written[at + 1] && written[at] == written[at + 2];
        blackAndWhite &= same && (written[at] == 0x00 || written[at] == 0xFF);
    }
    EXPECT_TRUE(blackAndWhite);
    // Samples every seventh column and fifth row. The grid holds 255 where the mask is white and 0
    // elsewhere.
    for (int x = 0; x < 240; x += 7)
        for (int y = 0; y < 320; y += 5)
            ASSERT_EQ(windowWorkspace().MaskGrid.at(x, y), expected.pixel(x, y) == clWhite ? 255 : 0);
}

// The slider takes the keyboard focus by a click and by Tab; arrows step by one, Page keys by the
// page step.
TEST_F(MainWindowTest, TheSliderTakesTheFocusAndFollowsTheKeys) {
    openBitmap(patternBitmap(240, 320));
    form_->show();
    form_->activateWindow();
    // Keyboard focus needs an active window, so the test waits for that before it sends clicks and
    // keys.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    auto& slider = control<QScrollBar>("ScrollBar1");
    auto& edit = control<QLineEdit>("Edit1");
    // The focus is put elsewhere first, so that the click is what brings it to the slider.
    edit.setFocus();
    QTest::mouseClick(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider.width() / 2, slider.height() / 2));
    EXPECT_TRUE(slider.hasFocus());
    QTest::keyClick(form_.get(), Qt::Key_Backtab);
    EXPECT_FALSE(slider.hasFocus());
    QTest::keyClick(form_.get(), Qt::Key_Tab);
    ASSERT_TRUE(slider.hasFocus());

    slider.setValue(100);
    QTest::keyClick(&slider, Qt::Key_Right);
    EXPECT_EQ(slider.value(), 101);
    // Left takes 101 back to 100 and Up goes on to 99: Left and Up lower the value, Right and Down
    // raise it.
    QTest::keyClick(&slider, Qt::Key_Left);
    QTest::keyClick(&slider, Qt::Key_Up);
    EXPECT_EQ(slider.value(), 99);
    QTest::keyClick(&slider, Qt::Key_Down);
    EXPECT_EQ(slider.value(), 100);
    slider.setValue(99);
    QTest::keyClick(&slider, Qt::Key_PageUp);
    EXPECT_EQ(slider.value(), 99 - slider.pageStep());
    // The first Page Down undoes the Page Up and returns to 99; the second goes one page beyond
    // it.
    QTest::keyClick(&slider, Qt::Key_PageDown);
    QTest::keyClick(&slider, Qt::Key_PageDown);
    EXPECT_EQ(slider.value(), 99 + slider.pageStep());
    EXPECT_EQ(text("Edit1"), QString::number(slider.value()));
    EXPECT_TRUE(errors_.messages.isEmpty());
    form_->hide();
}

TEST_F(MainWindowTest, SlidingFollowsTheSelectionPanesSize) {
    openBitmap(patternBitmap(300, 200));
    // The reversal puts the full 300 x 200 picture into the selection pane in place of the 240 x
    // 320 frame, and the mask then takes that size.
    trigger("ColorReverse1");
    slideTo(30);
    EXPECT_EQ(bitmapOf("Image3").width(), 300);
    EXPECT_EQ(bitmapOf("Image3").height(), 200);
    EXPECT_EQ(windowWorkspace().MaskWidth, 300);
    EXPECT_EQ(windowWorkspace().MaskHeight, 200);
    // A row of 300 pixels takes 900 bytes, already a multiple of 4, so 200 rows and the header
    // make 180054 bytes.
    EXPECT_EQ(readBytes(MaskFramePath()).size(), 54u + 200u * 900u);
}

TEST_F(MainWindowTest, SlidingWithAnEmptySelectionPaneBinarizesWhiteOfThePaneSize) {
    // The switch lies between these two values: the white that replaces the missing picture stays
    // white at 253 and turns black at 254.
    slideTo(253);
    EXPECT_TRUE(allAtLeast(bitmapOf("Image3"), 255));
    slideTo(254);
    const Bitmap& mask = bitmapOf("Image3");
    EXPECT_EQ(mask.width(), 240);
    EXPECT_EQ(mask.height(), 320);
    EXPECT_EQ(mask.pixel(120, 160), clBlack);
    // The white picture serves only as input to the mask; the selection pane itself must still
    // hold none.
    EXPECT_TRUE(pane("Image2").picture.bitmap() == nullptr || bitmapOf("Image2").empty());
    EXPECT_TRUE(errors_.messages.isEmpty());
}

TEST_F(MainWindowTest, AWorkingFrameFileThatCannotBeCreatedIsReportedAfterThePaneAndMaskAreSet) {
    openBitmap(patternBitmap(240, 320));
    // With the folder gone, the working file cannot be created, while everything before that step
    // can still succeed.
    fs::remove_all(MaskFramePath().parent_path());

    slideTo(50);

    EXPECT_EQ(errors_.messages,
              QStringList{QString::fromStdString("Cannot create file " + MaskFramePath().string() + ".")});
    // The text still shows 0 although the pane and the mask are already updated, so the number is
    // written only after the file has been saved.
    EXPECT_EQ(text("Edit1"), "0");
    EXPECT_EQ(bitmapOf("Image3").width(), 240);
    EXPECT_EQ(windowWorkspace().MaskWidth, 240);
}

}  // namespace
}  // namespace mien::ui::main_testing
