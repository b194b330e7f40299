#pragma once
#include "raster/bitmap.h"

namespace mien {

// The drawing surface of one bitmap; pen, brush and pen position live in the bitmap.
class Canvas {
public:
    explicit Canvas(Bitmap& bitmap) : bitmap_(&bitmap) {}

    Bitmap& bitmap() { return *bitmap_; }
    Pen& pen() { return bitmap_->canvasState().pen; }
    Brush& brush() { return bitmap_->canvasState().brush; }

    TColor pixel(int x, int y) const { return bitmap_->pixel(x, y); }
    void setPixel(int x, int y, TColor color) { bitmap_->setPixel(x, y, color); }

    // Lines with the pen, end pixel excluded; lineTo moves the current position.
    void moveTo(int x, int y);
    void lineTo(int x, int y);
    // Outline with the pen, inside with the brush; right and bottom edges excluded; corners in
    // any order.
    void rectangle(int left, int top, int right, int bottom);
    void ellipse(int left, int top, int right, int bottom);
    // Cubic segments through 3n + 1 points (n >= 1); any other count draws nothing.
    void polyBezier(const TPoint* points, int count);
    // Copies the source rectangle onto the target rectangle; a reduction is area-averaged.
    // A target of zero width or height draws nothing.
    void copyRect(const TRect& target, const Bitmap& source, const TRect& sourceRect);
    // Draws the bitmap at its own size at (x, y); a transparent bitmap leaves the target as it
    // was where it holds its transparent colour. Clipped to this bitmap.
    void draw(int x, int y, const Bitmap& graphic);

private:
    Bitmap* bitmap_;
};

}  // namespace mien
