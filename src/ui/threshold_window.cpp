/*
 * Draws a luminance histogram with its threshold line and offers two ways to choose a level: a
 * click on the plot or the Otsu button. Both end in thresholdChosen(), and neither moves the line;
 * that happens when the owner calls setThreshold(). The view holds the threshold, and the window
 * reads it back from there for its text.
 */
#include "ui/threshold_window.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace mien::ui {

namespace {

// One column per level 0 ... 255 (255 never occurs); the scroll bar reaches 255.
constexpr int kLevels = 256;
constexpr int kColumnWidth = 2;
constexpr int kViewHeight = 160;

}  // namespace

// Finds the two highest counts in one pass. Counts 5, 900, 40 give highest 900 with second 5, then
// second 40, so 40 is returned. Two equal highest bins return that shared count, and an empty
// histogram returns 0, which paintEvent() must not divide by.
std::uint64_t plotCeiling(const LuminanceHistogram& histogram) {
    std::uint64_t highest = 0, second = 0;
    for (const std::uint64_t count : histogram) {
        if (count > highest) {
            second = highest;
            highest = count;
        } else if (count > second) {
            second = count;
        }
    }
    return second > 0 ? second : highest;
}

HistogramView::HistogramView(QWidget* parent) : QWidget(parent) {
    setFixedSize(kLevels * kColumnWidth, kViewHeight);
    setCursor(Qt::CrossCursor);
}

void HistogramView::setHistogram(const LuminanceHistogram& histogram) {
    histogram_ = histogram;
    update();
}

void HistogramView::setThreshold(int threshold) {
    threshold_ = threshold;
    update();
}

// Columns are two pixels wide, so x 301 gives level 150. Positions left or right of the plot are
// clamped to 0 or 255.
int HistogramView::levelAt(int x) const { return std::clamp(x / kColumnWidth, 0, kLevels - 1); }

void HistogramView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // Black below the threshold and white above it, as binarization will make them.
    const int split = (threshold_ + 1) * kColumnWidth;
    // The strip includes the threshold's own column: threshold 100 makes it black up to x 202,
    // covering levels 0 to 100.
    painter.fillRect(QRect(0, height() - 6, split, 6), Qt::black);
    painter.setPen(Qt::gray);
    painter.drawRect(QRect(split, height() - 6, width() - split - 1, 5));
    const std::uint64_t ceiling = plotCeiling(histogram_);
    const int barSpace = height() - 8;
    // A ceiling of 0 skips the loop, and with it the division.
    for (int level = 0; ceiling > 0 && level < kLevels; ++level) {
        const std::uint64_t count = std::min(histogram_[level], ceiling);
        // Rounds up so that a level with even one pixel stays visible: with 152 pixels of space
        // and a ceiling of 1000, count 1 gives (152 + 999) / 1000 = 1, and count 1000 gives 152.
        const int bar = int((count * std::uint64_t(barSpace) + ceiling - 1) / ceiling);
        painter.fillRect(QRect(level * kColumnWidth, barSpace - bar, kColumnWidth, bar), QColor(60, 60, 140));
    }
    painter.setPen(QPen(Qt::red, 1));
    // The middle of the threshold's column, x 201 for level 100. Drawn last so that the bars do
    // not cover it.
    const int lineX = threshold_ * kColumnWidth + kColumnWidth / 2;
    painter.drawLine(lineX, 0, lineX, height() - 1);
}

void HistogramView::mousePressEvent(QMouseEvent* event) { emit levelClicked(levelAt(event->position().toPoint().x())); }

ThresholdWindow::ThresholdWindow(QWidget* parent)
    : QWidget(parent, Qt::Window),
      view_(new HistogramView(this)),
      levels_(new QLabel(this)),
      autoButton_(new QPushButton(tr("Auto (Otsu)"), this)) {
    setWindowTitle(tr("Threshold histogram"));
    auto* row = new QHBoxLayout;
    row->addWidget(levels_, 1);
    row->addWidget(autoButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Luminance of the selection pane; click to set the threshold"), this));
    layout->addWidget(view_);
    layout->addLayout(row);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Stays disabled until setHistogram() finds an Otsu level.
    autoButton_->setEnabled(false);
    connect(view_, &HistogramView::levelClicked, this, &ThresholdWindow::thresholdChosen);
    connect(autoButton_, &QPushButton::clicked, this, [this] {
        if (otsu_) emit thresholdChosen(*otsu_);
    });
    showLevels();
}

void ThresholdWindow::setHistogram(const LuminanceHistogram& histogram) {
    view_->setHistogram(histogram);
    // Qualified because the member function otsuLevel() hides the free one. otsu_ must be set
    // before the button state and the text are derived from it.
    otsu_ = mien::otsuLevel(histogram);
    autoButton_->setEnabled(otsu_.has_value());
    showLevels();
}

void ThresholdWindow::setThreshold(int threshold) {
    // The view goes first, since showLevels() reads the threshold from it.
    view_->setThreshold(threshold);
    showLevels();
}

void ThresholdWindow::showLevels() {
    const QString otsu = otsu_ ? QString::number(*otsu_) : tr("none");
    levels_->setText(tr("Threshold: %1    Otsu: %2").arg(view_->threshold()).arg(otsu));
}

}  // namespace mien::ui
