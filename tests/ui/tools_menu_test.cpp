// The main window's Tools menu: Detect features, the threshold histogram and the magnifier, each
// acting through the window's own handlers.
#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>

#include "detect/face_marks.h"
#include "detect/photo.h"
#include "imaging/otsu.h"
#include "main_fixture.h"
#include "pixel_compare.h"
#include "ui/eye_tools.h"
#include "ui/magnifier_window.h"
#include "ui/threshold_window.h"
#include "workbench/feature_marking.h"

namespace mien::ui::main_testing {
namespace {

// sendEvent delivers the press before it returns, so the checks on the next line already see its
// effect. No release follows: the handlers under test act on the press alone.
void press(QWidget* widget, QPoint at) {
    QMouseEvent event(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// No button is held, so the widget gets a hover and not a drag.
void move(QWidget* widget, QPoint at) {
    QMouseEvent event(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

class ToolsMenuTest : public MainWindowTest {
protected:
    Bitmap portrait() const {
        return test_support::loadPhoto(std::string(MIEN_SOURCE_ROOT) + "/tests/data/photos/man-goatee.jpg");
    }
    EyeTools& tools() const { return *form_->findChild<EyeTools*>(); }
    // Rows are read from top to bottom, so comparing the result checks the order of the landmarks
    // as well as their text.
    QStringList landmarkLines() const {
        QStringList lines;
        auto& list = control<QListWidget>("ListBox1");
        for (int row = 0; row < list.count(); ++row) lines << list.item(row)->text();
        return lines;
    }
};

// Builds the row that ListBox1 is expected to hold: the point {101, 151} gives "X座標=>101,
// Y座標=>151".
QString landmarkLine(TPoint point) { return QStringLiteral(u"X座標=>%1, Y座標=>%2").arg(point.X).arg(point.Y); }

// Runs the menu command, then takes its expected values from a separate FeatureDetector run on the
// same photo. No coordinates are written into the test, so a change in the detector moves both
// sides together.
TEST_F(ToolsMenuTest, DetectFeaturesMarksTheLargestFaceAsClicksWould) {
    const Bitmap photo = portrait();
    openBitmap(photo);
    // A half-marked box is started afresh.
    form_->Image1MouseDown(5, 5);
    trigger("DetectFeatures1");
    EXPECT_TRUE(messages_.messages.empty());
    ASSERT_TRUE(errors_.messages.isEmpty()) << errors_.messages.join('\n').toStdString();

    const std::vector<DetectedFace> faces = FeatureDetector().detect(photo);
    ASSERT_FALSE(faces.empty());
    // Turns the detection into the clicks a user would make: two box corners and the landmarks.
    // The photo's size is passed along with the face.
    const FaceMarks marks = faceMarks(faces[0], photo.width(), photo.height());
    EXPECT_EQ(marks.landmarks.size(), 4u);
    EXPECT_EQ(text("Edit2"), QString::number(faces[0].face.left));
    EXPECT_EQ(text("Edit3"), QString::number(faces[0].face.top));
    EXPECT_EQ(text("Edit4"), QString::number(faces[0].face.right));
    EXPECT_EQ(text("Edit5"), QString::number(faces[0].face.bottom));
    // The phase reads 1 once both corners are in and 0 while a second corner is awaited, as the
    // next test shows. The stray click at (5, 5) must therefore not have been counted as one of
    // the two corners.
    EXPECT_EQ(windowWorkspace().BoxClickPhase, 1);
    QStringList expectedLines;
    for (const TPoint landmark : marks.landmarks) expectedLines << landmarkLine(landmark);
    EXPECT_EQ(landmarkLines(), expectedLines);

    // The same clicks made by hand on a second workbench give the same panes.
    Workbench byHand;
    ASSERT_FALSE(byHand.open(file("photo.bmp").string()));
    byHand.click(PaneId::Source, marks.firstCorner.X, marks.firstCorner.Y, MouseButton::Left);
    byHand.click(PaneId::Source, marks.secondCorner.X, marks.secondCorner.Y, MouseButton::Left);
    for (const TPoint landmark : marks.landmarks)
        byHand.click(PaneId::Selection, landmark.X, landmark.Y, MouseButton::Left);
    EXPECT_TRUE(test_support::samePixelsAs(bitmapOf("Image1"), *byHand.state().source.picture.bitmap()));
    EXPECT_TRUE(test_support::samePixelsAs(bitmapOf("Image2"), *byHand.state().selection.picture.bitmap()));
    // Two unmarked panes would also compare equal, so this checks that the box was really drawn.
    EXPECT_EQ(bitmapOf("Image1").pixel(faces[0].face.left, faces[0].face.top), clYellow);
}

// A photo without a face must give the message and leave everything else alone, including a box
// whose first corner has already been clicked.
TEST_F(ToolsMenuTest, DetectFeaturesWithoutAFaceSaysSoAndChangesNothing) {
    const Bitmap photo = test_support::loadPhoto(std::string(MIEN_SOURCE_ROOT) + "/tests/data/photos/fruits.jpg");
    openBitmap(photo);
    form_->Image1MouseDown(5, 6);
    // This must be a copy. A reference, like the one taken after the command, would compare the
    // state with itself.
    const WorkbenchState before = form_->workbench().state();
    trigger("DetectFeatures1");
    EXPECT_EQ(messages_.messages, std::vector<std::string>{kNoFaceFound});
    const WorkbenchState& after = form_->workbench().state();
    EXPECT_EQ(after.edits, before.edits);
    // Still 0: the click at (5, 6) keeps waiting for its second corner.
    EXPECT_EQ(after.workspace.BoxClickPhase, 0);
    EXPECT_TRUE(after.landmarkLines.empty());
    EXPECT_TRUE(test_support::samePixelsAs(bitmapOf("Image1"), *before.source.picture.bitmap()));
}

TEST_F(ToolsMenuTest, HistogramClicksAndAutoMoveTheThresholdScrollBar) {
    openBitmap(portrait());
    trigger("ThresholdHistogram1");
    ThresholdWindow& window = tools().thresholdWindow();
    ASSERT_TRUE(window.isVisible());
    // Computed here from the pane's own picture, so the window's level is checked against an
    // independent result.
    const LuminanceHistogram histogram = binarizationHistogram(pane("Image2"));
    EXPECT_EQ(window.otsuLevel(), otsuThreshold(histogram));

    HistogramView* view = window.view();
    // The view spreads 256 levels over its width. The division rounds down to the left edge of
    // level 120 or just before it, and the added pixel moves into the column: a width of 512 would
    // give 240 + 1 = 241.
    press(view, QPoint(view->width() * 120 / 256 + 1, 10));
    EXPECT_EQ(control<QScrollBar>("ScrollBar1").value(), 120);
    EXPECT_EQ(text("Edit1"), "120");  // the scroll bar's own change handler ran
    EXPECT_EQ(view->threshold(), 120);
    // The mask width is left behind by binarizing, so this looks past the controls into the
    // workspace.
    EXPECT_EQ(windowWorkspace().MaskWidth, 240);

    window.autoButton()->click();
    // The bar stood at 120 after the press, so Auto has to bring it back to the level computed
    // from the histogram before that.
    EXPECT_EQ(control<QScrollBar>("ScrollBar1").value(), *otsuThreshold(histogram));
    EXPECT_EQ(text("Edit1"), QString::number(*otsuThreshold(histogram)));
    EXPECT_TRUE(errors_.messages.isEmpty()) << errors_.messages.join('\n').toStdString();
}

// Hovering over a pane selects what the magnifier shows, and a press in the magnifier acts as a
// click on that pane. The three panes are taken in turn because each reports its click in
// different controls.
TEST_F(ToolsMenuTest, MagnifierFollowsThePaneAndClicksThereAtThePixel) {
    openBitmap(portrait());
    trigger("Magnifier1");
    MagnifierWindow& magnifier = tools().magnifier();
    ASSERT_TRUE(magnifier.isVisible());
    MagnifierView* view = magnifier.view();
    view->setZoom(8);

    move(&control<PaneWidget>("Image2"), QPoint(100, 150));
    EXPECT_EQ(view->pointed(), QPoint(100, 150));
    // 40 cells of 8 pixels: the centre pixel's cell starts at 160; one cell right and down.
    press(view, QPoint(8 * 21 + 4, 8 * 21 + 4));
    // 8 * 21 + 4 = 172 lies in cell 21, one past the centre cell 20, so (100, 150) becomes (101,
    // 151).
    EXPECT_EQ(landmarkLines(), QStringList{landmarkLine({101, 151})});

    move(&control<PaneWidget>("Image1"), QPoint(30, 40));
    // Exactly 160 is the first pixel of the centre cell, so the click lands on the hovered pixel
    // itself.
    press(view, QPoint(8 * 20, 8 * 20));
    EXPECT_EQ(text("Edit2"), "30");
    EXPECT_EQ(text("Edit3"), "40");

    move(&control<PaneWidget>("Image3"), QPoint(7, 9));
    // x = 167 is the last pixel of cell 20 and keeps column 7; y = 152 is the first pixel of cell
    // 19, one row up, so 9 becomes 8.
    press(view, QPoint(8 * 20 + 7, 8 * 19));
    EXPECT_EQ(text("Edit6"), "7");
    EXPECT_EQ(text("Edit7"), "8");
    EXPECT_TRUE(errors_.messages.isEmpty()) << errors_.messages.join('\n').toStdString();
}

}  // namespace
}  // namespace mien::ui::main_testing
