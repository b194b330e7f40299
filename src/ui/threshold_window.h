#pragma once
#include <optional>

#include <QWidget>

#include "workbench/readouts.h"

class QLabel;
class QPushButton;

namespace mien::ui {

// The count that fills the plot's height: the second-highest bin's, so that one level holding
// most of the picture (a black background) does not flatten every other bar; the tallest bins
// are cut off at the top. The highest bin's when no other bin holds anything.
std::uint64_t plotCeiling(const LuminanceHistogram& histogram);

// The luminance histogram of the selection pane (levels 0 ... 254, one column each) with the
// current threshold drawn as a line; a click chooses the level under the pointer.
class HistogramView : public QWidget {
    Q_OBJECT
public:
    explicit HistogramView(QWidget* parent = nullptr);

    void setHistogram(const LuminanceHistogram& histogram);
    void setThreshold(int threshold);
    int threshold() const { return threshold_; }
    // The level whose column holds the widget's x position.
    int levelAt(int x) const;

signals:
    void levelClicked(int level);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    LuminanceHistogram histogram_{};
    int threshold_ = 0;
};

// The threshold window: the histogram, the threshold and Otsu's level as text, and the
// "Auto (Otsu)" button. It changes nothing itself: a chosen level is announced, and the main
// window moves its threshold scroll bar there.
class ThresholdWindow : public QWidget {
    Q_OBJECT
public:
    explicit ThresholdWindow(QWidget* parent = nullptr);

    void setHistogram(const LuminanceHistogram& histogram);
    void setThreshold(int threshold);
    HistogramView* view() { return view_; }
    QPushButton* autoButton() { return autoButton_; }
    std::optional<int> otsuLevel() const { return otsu_; }

signals:
    void thresholdChosen(int level);

private:
    void showLevels();

    HistogramView* view_;
    QLabel* levels_;
    QPushButton* autoButton_;
    std::optional<int> otsu_;
};

}  // namespace mien::ui
