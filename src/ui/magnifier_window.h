#pragma once
#include <QPoint>
#include <QWidget>

#include "raster/pane.h"

class QCheckBox;
class QLabel;

namespace mien::ui {

// The enlarged area around one pixel of a pane: nearest neighbour at 2x to 16x, an optional
// pixel grid, and a crosshair around the pixel pointed at. Positions are in the pane's picture
// pixels; a click announces the picture pixel under it.
class MagnifierView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSmallestZoom = 2;
    static constexpr int kLargestZoom = 16;

    explicit MagnifierView(QWidget* parent = nullptr);

    // Shows the area of the pane around centre with the crosshair on it. The pane must outlive
    // the view or be replaced before it goes.
    void look(const ImagePane* pane, QPoint centre);
    // Moves the crosshair to a pixel of the area shown, leaving the area where it is.
    void point(QPoint pixel);
    void setZoom(int zoom);
    int zoom() const { return zoom_; }
    void setGrid(bool on);
    QPoint pointed() const { return pointed_; }
    // The picture pixel under a position of the view.
    QPoint pixelAt(QPoint position) const;

signals:
    void pixelPointed(QPoint pixel);
    void pixelClicked(QPoint pixel);
    void zoomChanged(int zoom);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QPoint topLeft() const;  // the picture pixel in the view's top-left corner

    const ImagePane* pane_ = nullptr;
    QPoint centre_;
    QPoint pointed_;
    int zoom_ = 8;
    bool grid_ = true;
};

// The magnifier window: the view, the zoom and grid controls, and the probe's values for the
// pixel under the crosshair. Clicks are announced with the pane they belong to; the main window
// runs them as clicks on that pane.
class MagnifierWindow : public QWidget {
    Q_OBJECT
public:
    explicit MagnifierWindow(QWidget* parent = nullptr);

    // The pointer moved over a pane, named by the caller's number for it.
    void follow(int paneNumber, const ImagePane* pane, QPoint pixel);
    // The pane's picture changed: draw it again.
    void refresh();
    MagnifierView* view() { return view_; }
    QString probeText() const;

signals:
    void paneClicked(int paneNumber, QPoint pixel);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showProbe();

    MagnifierView* view_;
    QLabel* zoomLabel_;
    QCheckBox* gridBox_;
    QLabel* probe_;
    const ImagePane* pane_ = nullptr;
    int paneNumber_ = -1;
};

}  // namespace mien::ui
