// Main window: the mouse tools (pixel probe, box marking, landmarks and Bezier outline) and
// region grow.
#include <QLocale>
#include <QPushButton>

#include "imaging/region_grow.h"
#include "main_fixture.h"
#include "pixel_compare.h"

namespace mien::ui::main_testing {
namespace {

// ---- Pixel probe ----

TEST_F(MainWindowTest, TheProbeShowsTheColourAndItsYCbCr) {
    struct Case {
        TColor pixel;
        const char* y;
        const char* cb;
        const char* cr;
    };
    // The expected values follow Y = 16 + 0.257 R + 0.504 G + 0.098 B, Cb = 128 - 0.148 R - 0.291
    // G + 0.439 B and Cr = 128 + 0.439 R - 0.368 G - 0.071 B. For (200, 150, 100), Y is 16 + 51.4
    // + 75.6 + 9.8 = 152.8.
    const Case cases[] = {
        {rgb(0, 0, 0), "16", "128", "128"},
        {rgb(255, 255, 255), "235.045", "128", "128"},
        {rgb(255, 0, 0), "81.535", "90.26", "239.945"},
        {rgb(0, 255, 0), "144.52", "53.795", "34.16"},
        {rgb(0, 0, 255), "40.99", "239.945", "109.895"},
        {rgb(128, 128, 128), "125.952", "128", "128"},
        {rgb(200, 150, 100), "152.8", "98.65", "153.5"},
        {rgb(1, 2, 3), "17.559", "128.587", "127.49"},
    };
    // The captions use the default locale's decimal separator, so it is fixed before the first
    // move; the table is written with points.
    QLocale::setDefault(QLocale::c());
    pane("Image1").set(Bitmap(8, 1));
    // Column x holds case x, so the loop index below is both the mouse position and the row of the
    // table.
    for (int x = 0; x < 8; ++x) bitmapOf("Image1").setPixel(x, 0, cases[x].pixel);

    for (int x = 0; x < 8; ++x) {
        emit control<PaneWidget>("Image1").mouseMove(x, 0);
        const TColor pixel = cases[x].pixel;
        EXPECT_EQ(text("Label5"), QString::number(redOf(pixel)));
        EXPECT_EQ(text("Label6"), QString::number(greenOf(pixel)));
        EXPECT_EQ(text("Label7"), QString::number(blueOf(pixel)));
        EXPECT_EQ(text("Label16"), cases[x].y) << x;
        EXPECT_EQ(text("Label17"), cases[x].cb) << x;
        EXPECT_EQ(text("Label18"), cases[x].cr) << x;
        EXPECT_EQ(text("Label9"), QString::number(x));
        EXPECT_EQ(text("Label10"), "0");
    }
    EXPECT_TRUE(errors_.messages.isEmpty());
}

TEST_F(MainWindowTest, TheProbeReadsWhiteOutsideThePictureAndUsesTheLocalesSeparator) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The picture is black, so a reading of 255 can only come from the rule for positions outside
    // it.
    pane("Image1").set(filledBitmap(4, 4, clBlack));
    form_->Image1MouseMove(-3, 9);
    // The default locale is shared by the whole process, so it is set back before the checks,
    // which read captions already written.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(text("Label5"), "255");
    EXPECT_EQ(text("Label16"), "235,045");
    EXPECT_EQ(text("Label9"), "-3");
    EXPECT_EQ(text("Label10"), "9");
}

TEST_F(MainWindowTest, TheProbeOverAnIconFailsAndKeepsTheCaptions) {
    pane("Image1").picture.set(Icon{16, 16, std::vector<std::uint32_t>(256, 0xFF000000u), {}});
    emit control<PaneWidget>("Image1").mouseMove(3, 4);
    EXPECT_EQ(errors_.messages, QStringList{QStringLiteral("Can only modify an image if it contains a bitmap.")});
    // These two labels still show their starting texts, so the failure came before either was
    // written.
    EXPECT_EQ(text("Label5"), "Label5");
    EXPECT_EQ(text("Label16"), "Label16");
    EXPECT_EQ(text("Label9"), " ");
}

TEST_F(MainWindowTest, TheProbeTableCaptionsAreThoseOfTheForm) {
    const std::pair<const char*, const char*> captions[] = {
        {"Label2", "Red="}, {"Label3", "Green="}, {"Label4", "Blue="}, {"Label1", "Y="},
        {"Label14", "Cb="}, {"Label15", "Cr="},   {"Label8", "(X,Y)="}, {"Label11", "("},
        {"Label13", ","},   {"Label12", ")"},     {"Label19", "二值化閥值"},
    };
    for (const auto& [name, caption] : captions) EXPECT_EQ(text(name), QString::fromUtf8(caption)) << name;
}

// ---- Box marking ----

class BoxMarkingTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        pane("Image1").set(filledBitmap(200, 150, clBlack));
    }
    // Emitting the pane's signal tests the connection to the window as well as the handler behind
    // it.
    void click(int x, int y) { emit control<PaneWidget>("Image1").mouseDown(x, y); }
    TColor at(int x, int y) { return bitmapOf("Image1").pixel(x, y); }
};

TEST_F(BoxMarkingTest, TwoClicksDrawTheYellowOutlineAndItsEllipse) {
    click(10, 20);
    // The phase is 0 while a second corner is awaited and 1 once the pair is complete.
    EXPECT_EQ(windowWorkspace().BoxClickPhase, 0);
    EXPECT_EQ(at(10, 20), clBlack) << "the first corner draws nothing";
    click(110, 70);

    EXPECT_TRUE(errors_.messages.isEmpty());
    EXPECT_EQ(windowWorkspace().BoxClickPhase, 1);
    EXPECT_EQ(QStringList({text("Edit2"), text("Edit3"), text("Edit4"), text("Edit5")}),
              QStringList({"10", "20", "110", "70"}));
    // The right and bottom bounds are exclusive: corners (10,20) and (110,70) give an outline over
    // x 10..109 and y 20..69. The last two points lie in the middle of the top and left edges.
    for (const auto& [x, y] : {std::pair{10, 20}, {109, 20}, {10, 69}, {109, 69}, {60, 20}, {10, 45}})
        EXPECT_EQ(at(x, y), clYellow) << x << "," << y;
    EXPECT_EQ(at(110, 20), clBlack);
    EXPECT_EQ(at(10, 70), clBlack);
    EXPECT_EQ(at(40, 45), clBlack) << "clear brush: the inside stays";
    // Columns 11..108 leave out the outline's own sides at 10 and 109, so yellow found here
    // belongs to the ellipse, which crosses the row once on the left and once on the right.
    int yellowOnRow30 = 0;
    for (int x = 11; x < 109; ++x) yellowOnRow30 += at(x, 30) == clYellow;
    EXPECT_GE(yellowOnRow30, 2) << "the ellipse crosses row 30 inside the rectangle";
    EXPECT_EQ(at(11, 21), clBlack) << "the ellipse leaves the rectangle's corners";
}

TEST_F(BoxMarkingTest, CornersInTheOtherOrderDrawTheSameShapes) {
    click(10, 20);
    click(110, 70);
    // The copy is taken before the pane is refilled, because the second box is drawn on a fresh
    // black picture.
    const Bitmap forward = bitmapOf("Image1").copy();
    pane("Image1").set(filledBitmap(200, 150, clBlack));

    // The finished pair left the phase at 1, so this click begins a new box instead of adding to
    // the old one.
    click(110, 70);
    click(10, 20);

    EXPECT_TRUE(test_support::samePixelsAs(bitmapOf("Image1"), forward));
}

TEST_F(BoxMarkingTest, ACornerTypedBetweenTheClicksIsUsed) {
    click(10, 20);
    // The second click takes the first corner from the edits, not from a remembered position.
    // Typing 30 moves the left edge from x = 10 to x = 30.
    control<QLineEdit>("Edit2").setText("30");
    click(110, 70);
    EXPECT_EQ(at(30, 45), clYellow);
    EXPECT_EQ(at(10, 45), clBlack);
}

TEST_F(BoxMarkingTest, ATextThatIsNoIntegerDrawsNothing) {
    click(10, 20);
    // Both texts are invalid, yet only 'top' is reported: Edit3 is converted before Edit2, and the
    // first failure ends the drawing.
    control<QLineEdit>("Edit2").setText("left");
    control<QLineEdit>("Edit3").setText("top");
    const Bitmap before = bitmapOf("Image1").copy();

    click(110, 70);

    EXPECT_EQ(errors_.messages, QStringList{QStringLiteral("'top' is not a valid integer value.")});
    EXPECT_TRUE(test_support::samePixelsAs(bitmapOf("Image1"), before));
    // The failure undoes nothing done before it: the second corner is in the edits, the phase has
    // advanced and the pen is already yellow.
    EXPECT_EQ(text("Edit4"), "110");
    EXPECT_EQ(windowWorkspace().BoxClickPhase, 1);
    EXPECT_EQ(bitmapOf("Image1").canvasState().pen.color, clYellow);
}

TEST_F(BoxMarkingTest, TheSecondCornerOnAnIconFailsWithoutDrawing) {
    click(10, 20);
    // The picture changes between the clicks, so the first corner is accepted and only the drawing
    // step meets the icon. The edits and the phase are still updated.
    pane("Image1").picture.set(Icon{16, 16, std::vector<std::uint32_t>(256, 0xFF000000u), {}});
    click(110, 70);
    EXPECT_EQ(errors_.messages, QStringList{QStringLiteral("Can only modify an image if it contains a bitmap.")});
    EXPECT_EQ(text("Edit5"), "70");
    EXPECT_EQ(windowWorkspace().BoxClickPhase, 1);
}

// ---- Landmarks and Bezier outline ----

class LandmarkTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        pane("Image2").set(filledBitmap(240, 320, clBlack));
        pane("Image4").set(filledBitmap(240, 320, clBlack));
    }
    void click(int x, int y) { emit control<PaneWidget>("Image2").mouseDown(x, y); }
    QStringList listLines() {
        QStringList lines;
        auto& list = control<QListWidget>("ListBox1");
        for (int row = 0; row < list.count(); ++row) lines << list.item(row)->text();
        return lines;
    }
    // The loop bounds are those of the picture SetUp puts into Image4; a smaller picture there
    // would be read outside its area.
    int whitePixels() {
        int count = 0;
        const Bitmap& result = bitmapOf("Image4");
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 240; ++x) count += result.pixel(x, y) == clWhite;
        return count;
    }
};

TEST_F(LandmarkTest, ClicksListTheirPointsAndJoinThemWithRedLines) {
    click(10, 10);
    EXPECT_TRUE(test_support::samePixelsAs(bitmapOf("Image2"), filledBitmap(240, 320, clBlack))) << "the first point draws nothing";
    click(50, 10);
    click(50, 60);

    EXPECT_EQ(listLines(), QStringList({QStringLiteral(u"X座標=>10, Y座標=>10"), QStringLiteral(u"X座標=>50, Y座標=>10"),
                                        QStringLiteral(u"X座標=>50, Y座標=>60")}));
    const Bitmap& selection = bitmapOf("Image2");
    EXPECT_EQ(selection.pixel(10, 10), clRed);
    EXPECT_EQ(selection.pixel(30, 10), clRed);
    EXPECT_EQ(selection.pixel(50, 10), clRed);
    EXPECT_EQ(selection.pixel(50, 59), clRed);
    // Each line leaves out its last pixel. (50,10) is red only because the second line starts
    // where the first one ended.
    EXPECT_EQ(selection.pixel(50, 60), clBlack) << "the end point is not drawn";
    EXPECT_EQ(windowWorkspace().LandmarkCount, 3);
    EXPECT_EQ(windowWorkspace().BezierCount, 3);
    EXPECT_EQ(windowWorkspace().BezierPoints[2], (TPoint{50, 60}));
}

TEST_F(LandmarkTest, ClearEmptiesOnlyTheListAndTheNextLineStartsAtTheLastPoint) {
    click(0, 0);
    click(20, 0);
    control<QPushButton>("Button1").click();
    EXPECT_TRUE(listLines().isEmpty());
    // The count survives the clearing, so the next click still has a previous point to draw from.
    EXPECT_EQ(windowWorkspace().LandmarkCount, 2);

    click(20, 30);

    EXPECT_EQ(listLines(), QStringList{QStringLiteral(u"X座標=>20, Y座標=>30")});
    // (20,15) is halfway between the last point before the clearing, (20,0), and the new one,
    // (20,30).
    EXPECT_EQ(bitmapOf("Image2").pixel(20, 15), clRed);
    EXPECT_EQ(windowWorkspace().BezierCount, 3);
}

// A chain of cubic curves takes one starting point and three more for each curve, so 4 points give
// the first curve and 7 the second.
TEST_F(LandmarkTest, TheBezierOutlineNeedsThreeNPlusOnePoints) {
    click(20, 20);
    click(60, 100);
    click(120, 100);
    trigger("N2");
    EXPECT_EQ(whitePixels(), 0) << "three points draw nothing";

    control<QPushButton>("Button1").click();
    click(200, 20);  // points clicked before and after Clear all count
    trigger("N2");

    EXPECT_TRUE(errors_.messages.isEmpty());
    EXPECT_EQ(bitmapOf("Image4").pixel(20, 20), clWhite);
    // The end points (20,20) and (200,20) are 180 columns apart, and a connected curve needs at
    // least one pixel in each column between them.
    EXPECT_GT(whitePixels(), 150);
    EXPECT_EQ(bitmapOf("Image4").canvasState().pen.color, clWhite);
}

// ---- Region grow ----

// An 8-bit 240 x 320 template header with a grey palette.
Bytes growTemplate() {
    Bytes out{'B', 'M'};
    // The sizes describe a complete file although only its header is built: 240 * 320 = 76800
    // pixel bytes, and 14 + 40 + 256 * 4 = 1078 bytes before them, together 77878.
    put32(out, 77878);
    put32(out, 0);
    put32(out, 1078);
    put32(out, 40);
    put32(out, 240);
    put32(out, 320);
    put16(out, 1);
    put16(out, 8);
    put32(out, 0);
    put32(out, 76800);
    put32(out, 0);
    put32(out, 0);
    put32(out, 256);
    put32(out, 0);
    // Equal blue, green and red values make a pixel's palette index the same as its grey level.
    for (int level = 0; level < 256; ++level) out.insert(out.end(), {std::uint8_t(level), std::uint8_t(level), std::uint8_t(level), 0});
    return out;
}

class RegionGrowTest : public MainWindowTest {
protected:
    // A white frame with a dark 10 x 10 square at pane pixels x 100..109, y 50..59, binarized.
    void SetUp() override {
        MainWindowTest::SetUp();
        writeBytes(GrowTemplatePath(), growTemplate());
        Bitmap frame = filledBitmap(240, 320, clWhite);
        for (int y = 50; y < 60; ++y)
            for (int x = 100; x < 110; ++x) frame.setPixel(x, y, clBlack);
        pane("Image2").set(std::move(frame));
        slideTo(128);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a pane
        // that was not binarized.
        ASSERT_TRUE(errors_.messages.isEmpty()) << errors_.messages.join('\n').toStdString();
    }
    void clickBinarizationPane(int x, int y) { emit control<PaneWidget>("Image3").mouseDown(x, y); }
    void pressRegionGrow() { control<QPushButton>("Button2").click(); }
    // Rows are stored from the bottom up, and 240 bytes is a multiple of four, so rows have no
    // padding. Pixel (104,55) lies (319 - 55) * 240 + 104 = 63464 bytes after the header.
    static std::uint8_t resultAt(const Bytes& result, int x, int y) {
        return result[std::size_t(kGrowTemplateHeaderBytes) + std::size_t(319 - y) * 240 + std::size_t(x)];
    }
};

TEST_F(RegionGrowTest, TheSeedClickFillsTheDarkSquareAndWritesTheResult) {
    clickBinarizationPane(104, 55);
    EXPECT_EQ(text("Edit6"), "104");
    EXPECT_EQ(text("Edit7"), "55");

    pressRegionGrow();

    ASSERT_TRUE(errors_.messages.isEmpty()) << errors_.messages.join('\n').toStdString();
    // The run overwrites the seed's x with this text, which is why another run needs a new click
    // first.
    EXPECT_EQ(text("Edit6"), "GOGO");
    const Bytes result = readBytes(GrowResultPath());
    // The size is asserted before the reads below, which index the result without a bounds check.
    ASSERT_EQ(result.size(), std::size_t(kGrowResultBytes));
    const Bytes header = growTemplate();
    EXPECT_TRUE(std::equal(header.begin(), header.end(), result.begin()));
    // The scan reaches five pixels beyond the square on each side, so a region that leaks out is
    // caught. Region cells hold 128 and the others 255.
    for (int y = 45; y < 65; ++y)
        for (int x = 95; x < 115; ++x) {
            const bool inSquare = x >= 100 && x < 110 && y >= 50 && y < 60;
            ASSERT_EQ(resultAt(result, x, y), inSquare ? 128 : 255) << x << "," << y;
        }
}

TEST_F(RegionGrowTest, ARunWithoutANewClickFailsOnGogoAndLeavesTheResult) {
    clickBinarizationPane(104, 55);
    pressRegionGrow();
    const Bytes first = readBytes(GrowResultPath());
    // A short marker replaces the real result, since a second run that wrote the same bytes could
    // not be told from one that wrote nothing.
    writeBytes(GrowResultPath(), Bytes{'k', 'e', 'p', 't'});

    pressRegionGrow();

    EXPECT_EQ(errors_.messages, QStringList{QStringLiteral("'GOGO' is not a valid integer value.")});
    EXPECT_EQ(readBytes(GrowResultPath()), (Bytes{'k', 'e', 'p', 't'}));
    EXPECT_EQ(first.size(), std::size_t(kGrowResultBytes));
}

TEST_F(RegionGrowTest, ARunBeforeAnyClickFailsOnTheFormsText) {
    pressRegionGrow();
    // Edit6 starts with its own name as text, so the conversion fails before a result file is
    // created.
    EXPECT_EQ(errors_.messages, QStringList{QStringLiteral("'Edit6' is not a valid integer value.")});
    EXPECT_FALSE(fs::exists(GrowResultPath()));
}

}  // namespace
}  // namespace mien::ui::main_testing
