// The threshold histogram and the magnifier windows on their own: what a click announces, what
// they show.
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <vector>

#include "ui/magnifier_window.h"
#include "ui/threshold_window.h"

namespace mien::ui {
namespace {

// sendEvent delivers before it returns, so callers can check the effect at once, and the event may
// live on the stack.
void press(QWidget* widget, QPoint at) {
    QMouseEvent event(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The delta is in Qt's eighths of a degree: 120 is one notch of a usual wheel, and a positive
// value turns away from the user.
void wheel(QWidget* widget, int delta) {
    QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

void key(QWidget* widget, int code, const QString& text) {
    QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &event);
}

// One level holding most of the picture does not flatten the other bars: the plot's height is
// the second-highest bin's count.
TEST(ThresholdWindow, ThePlotIsCutAtTheSecondHighestBin) {
    // Levels that are not listed keep a count of zero.
    const auto histogram = [](std::initializer_list<std::pair<int, std::uint64_t>> bins) {
        LuminanceHistogram counts{};
        for (const auto& [level, count] : bins) counts[std::size_t(level)] = count;
        return counts;
    };
    EXPECT_EQ(plotCeiling(histogram({{0, 100000}, {40, 30}, {200, 50}})), 50u);
    // Two bins share the highest count, so the second-highest bin is 700 too, not the next smaller
    // value 3.
    EXPECT_EQ(plotCeiling(histogram({{0, 700}, {1, 700}, {9, 3}})), 700u);
    // With a single filled bin there is no second one to cut at, and its own count is the ceiling.
    EXPECT_EQ(plotCeiling(histogram({{17, 12}})), 12u);
    EXPECT_EQ(plotCeiling(histogram({})), 0u);

    // Drawn, the bar at level 200 reaches the top of the plot as the black level's does.
    HistogramView view;
    view.setHistogram(histogram({{0, 100000}, {40, 25}, {200, 50}}));
    const QImage plot = view.grab().toImage();
    // Finds the first row from the top that has the bar colour, in a plot of two pixels per level.
    // Smaller results mean higher bars, and a missing bar gives the plot's height.
    const auto barTop = [&](int level) {
        const int x = level * 2;
        for (int y = 0; y < plot.height(); ++y)
            if (plot.pixelColor(x, y) == QColor(60, 60, 140)) return y;
        return plot.height();
    };
    EXPECT_EQ(barTop(200), barTop(0));
    EXPECT_GT(barTop(40), barTop(200));
    // A bar of 25 under a ceiling of 50 must still stand clear of the bottom edge; a missing one
    // fails here.
    EXPECT_LT(barTop(40), plot.height() - 8);
}

TEST(ThresholdWindow, ClickOnTheHistogramChoosesTheLevelUnderIt) {
    ThresholdWindow window;
    std::vector<int> chosen;
    QObject::connect(&window, &ThresholdWindow::thresholdChosen, [&](int level) { chosen.push_back(level); });
    HistogramView* view = window.view();
    for (const int level : {0, 1, 100, 254, 255}) {
        // The added pixel makes up for the division rounding down and lands inside the level's
        // column. At a width of 512, level 100 gives x = 201, and 201 * 256 / 512 is 100 again.
        const int x = view->width() * level / 256 + 1;
        EXPECT_EQ(view->levelAt(x), level);
        press(view, QPoint(x, view->height() / 2));
        EXPECT_EQ(chosen, std::vector<int>{level});
        // Emptied each time, so the comparison above also proves that one click announces exactly
        // one level.
        chosen.clear();
    }
    // Positions outside the view are held to the first and last level.
    EXPECT_EQ(view->levelAt(-5), 0);
    EXPECT_EQ(view->levelAt(view->width() + 5), 255);
}

TEST(ThresholdWindow, AutoChoosesOtsusLevelOfTheHistogramShown) {
    ThresholdWindow window;
    std::vector<int> chosen;
    QObject::connect(&window, &ThresholdWindow::thresholdChosen, [&](int level) { chosen.push_back(level); });
    EXPECT_FALSE(window.autoButton()->isEnabled());
    LuminanceHistogram histogram{};
    histogram[20] = 50;
    histogram[30] = 50;
    histogram[200] = 80;
    window.setHistogram(histogram);
    ASSERT_EQ(window.otsuLevel(), otsuThreshold(histogram));
    window.autoButton()->click();
    // The best split puts the 100 pixels at 20 and 30 against the 80 at 200. Each level from 30 to
    // 199 splits them that way, and the lowest is expected.
    EXPECT_EQ(chosen, std::vector<int>{30});
    // An empty histogram has nothing to split, so the button goes back to disabled.
    window.setHistogram(LuminanceHistogram{});
    EXPECT_FALSE(window.autoButton()->isEnabled());
}

TEST(ThresholdWindow, ThresholdLineIsDrawnAtItsLevel) {
    ThresholdWindow window;
    window.setThreshold(100);
    const QImage image = window.view()->grab().toImage();
    const int x = window.view()->width() * 100 / 256 + 1;
    EXPECT_EQ(image.pixelColor(x, 2), QColor(Qt::red));
    // Six pixels further right the red must have ended, so the line marks one level and not a wide
    // band.
    EXPECT_NE(image.pixelColor(x + 6, 2), QColor(Qt::red));
}

// A 40 x 30 picture in which every pixel has its own colour.
ImagePane patternPane() {
    ImagePane pane(0, 0, 40, 30);
    Bitmap picture(40, 30);
    // Red reaches 39 * 6 = 234 and green 29 * 8 = 232, so neither overflows a byte, and the two
    // together identify the pixel.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) picture.setPixel(x, y, rgb(x * 6, y * 8, (x + y) % 2 ? 200 : 20));
    pane.picture.set(std::move(picture));
    return pane;
}

TEST(Magnifier, ShowsEachPixelAsAZoomSquareAroundThePointedOne) {
    // Declared before the window, so the pane outlives the pointer that follow receives.
    const ImagePane pane = patternPane();
    MagnifierWindow window;
    window.follow(1, &pane, QPoint(20, 15));
    MagnifierView* view = window.view();
    for (const int zoom : {2, 5, 16}) {
        view->setZoom(zoom);
        // Grid lines would cover part of the squares whose corners are compared below.
        view->setGrid(false);
        const QImage image = view->grab().toImage();
        // The top left pixel depends on the zoom and can lie outside the picture: in a 320 pixel
        // view, zoom 2 shows 160 cells, so it is (20 - 80, 15 - 80) = (-60, -65).
        const QPoint origin = view->pixelAt(QPoint(0, 0));
        // Cells off the crosshair's lines: the whole square has the pixel's colour.
        for (const QPoint pixel : {QPoint(17, 13), QPoint(24, 18)}) {
            const TColor colour = pane.picture.bitmap()->pixel(pixel.x(), pixel.y());
            const QColor expected(redOf(colour), greenOf(colour), blueOf(colour));
            const QPoint corner = (pixel - origin) * zoom;
            // Checking two opposite corners of the square catches a cell that is shifted or has
            // the wrong size.
            EXPECT_EQ(image.pixelColor(corner), expected) << zoom;
            EXPECT_EQ(image.pixelColor(corner + QPoint(zoom - 1, zoom - 1)), expected) << zoom;
            EXPECT_EQ(view->pixelAt(corner + QPoint(zoom - 1, zoom - 1)), pixel);
        }
    }
}

TEST(Magnifier, ClickAnnouncesThePicturePixelOfItsPane) {
    const ImagePane pane = patternPane();
    MagnifierWindow window;
    std::vector<std::pair<int, QPoint>> clicked;
    QObject::connect(&window, &MagnifierWindow::paneClicked,
                     [&](int paneNumber, QPoint pixel) { clicked.emplace_back(paneNumber, pixel); });
    window.follow(2, &pane, QPoint(10, 12));
    window.view()->setZoom(8);
    // 320 / 8 = 40 cells: the view starts 20 pixels left of and above the centre.
    press(window.view(), QPoint(8 * 20 + 3, 8 * 21 + 7));
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0].first, 2);
    // The view starts at (10 - 20, 12 - 20) = (-10, -8). The click at (163, 175) falls in cell
    // (20, 21), which is pixel (10, 13).
    EXPECT_EQ(clicked[0].second, QPoint(10, 13));
    // The click itself moves the pointed pixel one row down from (10, 12), with no further call of
    // follow.
    EXPECT_EQ(window.view()->pointed(), QPoint(10, 13));
    // Red is 10 * 6, green 13 * 8, and blue 200 because 10 + 13 is odd. Y is 16 + 0.257 * 60 +
    // 0.504 * 104 + 0.098 * 200 = 103.436.
    EXPECT_EQ(window.probeText().toStdString(), "(X,Y)=(10,13)  Red=60 Green=104 Blue=200\nY=103.436  Cb=176.656  Cr=101.868");
}

TEST(Magnifier, WheelAndKeysZoomBetweenTwoAndSixteen) {
    const ImagePane pane = patternPane();
    MagnifierWindow window;
    window.follow(0, &pane, QPoint(5, 5));
    MagnifierView* view = window.view();
    view->setZoom(2);
    wheel(view, -120);
    EXPECT_EQ(view->zoom(), 2);
    // More presses than the 14 steps from 2 to 16, so the last ones must change nothing. Keys go
    // to the window, the wheel to the view.
    for (int k = 0; k < 20; ++k) key(&window, Qt::Key_Plus, "+");
    EXPECT_EQ(view->zoom(), 16);
    key(&window, Qt::Key_Minus, "-");
    EXPECT_EQ(view->zoom(), 15);
    // Two notches from 15 would make 17 and stop at 16; the two notches back then give 14.
    wheel(view, 240);
    EXPECT_EQ(view->zoom(), 16);
    wheel(view, -240);
    EXPECT_EQ(view->zoom(), 14);
}

}  // namespace
}  // namespace mien::ui
