#pragma once
#include <QWidget>

#include "raster/pane.h"
#include "workbench/workbench.h"

namespace mien::ui {

// Shows a pane's picture at 1:1 from its top-left corner and reports mouse presses and moves in
// picture coordinates. Moves keep coming while a button is held outside the widget. The widget
// takes its model's size (AutoSize) in sync(). The model is the widget's own unless it shows one
// held elsewhere (a workbench's pane).
class PaneWidget : public QWidget {
    Q_OBJECT
public:
    explicit PaneWidget(QWidget* parent = nullptr);
    ~PaneWidget() override;

    ImagePane& pane() { return *model_; }
    const ImagePane& pane() const { return *model_; }
    // Shows the given model from now on; it must outlive the widget.
    void showModel(ImagePane& model);

    // Takes position and size from the widget's current geometry (call after setupUi).
    void adoptGeometry();
    // Widget size from the model, then repaint.
    void sync();
    // sync() for every pane widget of the process.
    static void syncAll();

    // The picture as it is drawn (transparent pixels with alpha 0).
    QImage renderedImage() const;

signals:
    void mouseDown(int x, int y, mien::MouseButton button = mien::MouseButton::Left);
    void mouseMove(int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    ImagePane ownModel_;
    ImagePane* model_;
};

// Converts a bitmap to a QImage; with transparent on, pixels of the transparent colour get alpha 0.
QImage toQImage(const Bitmap& bitmap, bool transparent);
// The same for the part of the bitmap inside area.
QImage toQImage(const Bitmap& bitmap, bool transparent, const QRect& area);

}  // namespace mien::ui
