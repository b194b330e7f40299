/*
 * Draws an enlarged part of a pane's picture around a centre pixel, and shows the values of the
 * pixel under the crosshair below it. The window passes the pane and pixel it is given to the
 * view; the view turns mouse positions back into picture pixels and signals them, and the window
 * answers by updating its readout or passing a click on with the pane's number. Both hold a plain
 * pointer to the same pane, set together in follow(), and read the picture afresh at each paint or
 * probe.
 */
#include "ui/magnifier_window.h"

#include <algorithm>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "workbench/readouts.h"
#include "raster/convert.h"
#include "ui/pane_widget.h"

namespace mien::ui {

namespace {

// The view's fixed side in screen pixels; with the zoom it sets how many picture pixels fit, such
// as 40 at 8x and 20 at 16x.
constexpr int kViewSide = 320;

}  // namespace

MagnifierView::MagnifierView(QWidget* parent) : QWidget(parent) {
    setFixedSize(kViewSide, kViewSide);
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
}

void MagnifierView::look(const ImagePane* pane, QPoint centre) {
    pane_ = pane;
    centre_ = centre;
    pointed_ = centre;
    update();
}

void MagnifierView::point(QPoint pixel) {
    pointed_ = pixel;
    update();
}

void MagnifierView::setZoom(int zoom) {
    const int clamped = std::clamp(zoom, kSmallestZoom, kLargestZoom);
    // Returning when nothing changes keeps zoomChanged from firing at the ends of the range, for
    // instance on zooming in at 16x.
    if (clamped == zoom_) return;
    zoom_ = clamped;
    update();
    emit zoomChanged(zoom_);
}

void MagnifierView::setGrid(bool on) {
    grid_ = on;
    update();
}

// At 8x the view holds 40 cells, so a centre of (100, 100) gives (80, 80), and the centre pixel is
// drawn from 160 on. The result is negative near the picture's left or top edge.
QPoint MagnifierView::topLeft() const {
    const int cells = kViewSide / zoom_;
    return centre_ - QPoint(cells / 2, cells / 2);
}

QPoint MagnifierView::pixelAt(QPoint position) const {
    // Floor division: positions left of or above the view stay outside it.
    const auto cell = [this](int coordinate) {
        // Plain division would round -1 to cell 0. At 8x, -1 and -8 both give -1 here, and -9
        // gives -2.
        return coordinate >= 0 ? coordinate / zoom_ : -((-coordinate + zoom_ - 1) / zoom_);
    };
    return topLeft() + QPoint(cell(position.x()), cell(position.y()));
}

void MagnifierView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Pixels outside the picture show as a dark backdrop.
    painter.fillRect(rect(), QColor(64, 64, 64));
    const Bitmap* bitmap = pane_ ? pane_->picture.bitmap() : nullptr;
    const QPoint origin = topLeft();
    // One more cell covers the remainder when the zoom does not divide the side: at 6x, 53 cells
    // reach only 318 of 320 pixels.
    const int cells = kViewSide / zoom_ + 1;
    if (bitmap) {
        const QRect area(origin, QSize(cells, cells));
        const QRect shown = area.intersected(QRect(0, 0, bitmap->width(), bitmap->height()));
        const QImage part = toQImage(*bitmap, false, shown);
        if (!part.isNull()) {
            // Moves the picture in when the area starts outside it: with an origin of -5 and a
            // zoom of 8, pixel 0 is drawn 40 pixels from the edge.
            const QPoint at = (shown.topLeft() - origin) * zoom_;
            painter.drawImage(QRect(at, shown.size() * zoom_), part);  // unsmoothed: nearest neighbour
        }
    }
    // Below 4x the lines would cover too much of each cell, so the grid is left out even when
    // switched on.
    if (grid_ && zoom_ >= 4) {
        painter.setPen(QColor(128, 128, 128, 110));
        for (int k = 0; k <= cells; ++k) {
            painter.drawLine(k * zoom_, 0, k * zoom_, height());
            painter.drawLine(0, k * zoom_, width(), k * zoom_);
        }
    }
    // The crosshair: lines to the pointed pixel and a box around it, dark inside light.
    const QRect box((pointed_ - origin) * zoom_, QSize(zoom_, zoom_));
    // The wide white pass must come first, so that the thin black one leaves a light rim on both
    // sides and the crosshair shows on dark and light pictures alike.
    for (const auto& [colour, penWidth] : {std::pair{QColor(Qt::white), 3}, std::pair{QColor(Qt::black), 1}}) {
        painter.setPen(QPen(colour, penWidth));
        // drawRect() reaches one pixel past the rectangle's width and height, so starting one
        // pixel earlier puts the black outline just around the enlarged pixel and not over it.
        painter.drawRect(box.adjusted(-1, -1, 0, 0));
        painter.drawLine(box.center().x(), 0, box.center().x(), box.top() - 3);
        painter.drawLine(box.center().x(), box.bottom() + 3, box.center().x(), height());
        painter.drawLine(0, box.center().y(), box.left() - 3, box.center().y());
        painter.drawLine(box.right() + 3, box.center().y(), width(), box.center().y());
    }
}

void MagnifierView::mouseMoveEvent(QMouseEvent* event) {
    if (!pane_) return;
    point(pixelAt(event->position().toPoint()));
    emit pixelPointed(pointed_);
}

void MagnifierView::mousePressEvent(QMouseEvent* event) {
    if (!pane_) return;
    point(pixelAt(event->position().toPoint()));
    emit pixelClicked(pointed_);
}

void MagnifierView::wheelEvent(QWheelEvent* event) {
    // A usual wheel notch is 120 units, so each notch changes the zoom by one.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0) setZoom(zoom_ + steps);
    event->accept();
}

MagnifierWindow::MagnifierWindow(QWidget* parent)
    : QWidget(parent, Qt::Window),
      view_(new MagnifierView(this)),
      zoomLabel_(new QLabel(this)),
      gridBox_(new QCheckBox(tr("Pixel grid"), this)),
      probe_(new QLabel(this)) {
    setWindowTitle(tr("Magnifier"));
    gridBox_->setChecked(true);
    probe_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* controls = new QHBoxLayout;
    controls->addWidget(zoomLabel_, 1);
    controls->addWidget(gridBox_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view_);
    layout->addLayout(controls);
    layout->addWidget(probe_);
    // The layout keeps the window at its size hint, so the user cannot resize it and it adapts
    // when the labels' text changes.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    const auto showZoom = [this](int zoom) {
        zoomLabel_->setText(tr("Zoom %1x (wheel, + and -)").arg(zoom));
    };
    // zoomChanged comes only with a change, so the starting zoom is written by hand.
    showZoom(view_->zoom());
    connect(view_, &MagnifierView::zoomChanged, this, showZoom);
    connect(gridBox_, &QCheckBox::toggled, view_, &MagnifierView::setGrid);
    connect(view_, &MagnifierView::pixelPointed, this, &MagnifierWindow::showProbe);
    connect(view_, &MagnifierView::pixelClicked, this, [this](QPoint pixel) {
        // The click is announced before the refresh, so that a directly connected receiver can
        // change the picture first and the new pixels are then shown.
        emit paneClicked(paneNumber_, pixel);
        refresh();
    });
    showProbe();
}

void MagnifierWindow::follow(int paneNumber, const ImagePane* pane, QPoint pixel) {
    paneNumber_ = paneNumber;
    pane_ = pane;
    view_->look(pane, pixel);
    showProbe();
}

void MagnifierWindow::refresh() {
    view_->update();
    showProbe();
}

QString MagnifierWindow::probeText() const {
    const Bitmap* bitmap = pane_ ? pane_->picture.bitmap() : nullptr;
    if (!bitmap) return tr("Point at a pane of the main window.");
    const QPoint pixel = view_->pointed();
    const ProbeReadout readout = probeReadout(bitmap->pixel(pixel.x(), pixel.y()), pixel.x(), pixel.y());
    const auto shown = [](const std::string& text) { return QString::fromStdString(text); };
    return tr("(X,Y)=(%1,%2)  Red=%3 Green=%4 Blue=%5\nY=%6  Cb=%7  Cr=%8")
        .arg(shown(readout.x), shown(readout.yPosition), shown(readout.red), shown(readout.green), shown(readout.blue),
             shown(readout.y), shown(readout.cb), shown(readout.cr));
}

void MagnifierWindow::showProbe() { probe_->setText(probeText()); }

void MagnifierWindow::keyPressEvent(QKeyEvent* event) {
    // The equals key counts as plus because many keyboards have both on one key, with plus needing
    // Shift.
    if (event->matches(QKeySequence::ZoomIn) || event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal)
        view_->setZoom(view_->zoom() + 1);
    else if (event->matches(QKeySequence::ZoomOut) || event->key() == Qt::Key_Minus)
        view_->setZoom(view_->zoom() - 1);
    else if (event->key() == Qt::Key_G)
        gridBox_->toggle();
    else
        QWidget::keyPressEvent(event);
}

}  // namespace mien::ui
