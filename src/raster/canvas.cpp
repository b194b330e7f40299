#include "raster/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "raster/area_average.h"

namespace mien {

namespace {

using Wide = __int128;  // products of two 33-bit coordinate differences

Wide absWide(Wide v) { return v < 0 ? -v : v; }

// Pixels of a thin line from (x0, y0) towards (x1, y1), the end pixel left out. Along the major
// axis every step lights one pixel; the minor coordinate is the exact one rounded to nearest,
// halves away from the start. Only the steps that fall inside the bitmap are visited, so a line
// between far-off points costs no more than one across the bitmap.
void drawLine(Bitmap& bitmap, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
              TColor colour) {
    const bool xMajor = std::llabs(x1 - x0) >= std::llabs(y1 - y0);
    if (!xMajor) {
        std::swap(x0, y0);
        std::swap(x1, y1);
    }
    // From here on "x" is the major axis; `limitX` and `limitY` are the bitmap's sizes along them.
    const std::int64_t limitX = xMajor ? bitmap.width() : bitmap.height();
    const std::int64_t limitY = xMajor ? bitmap.height() : bitmap.width();
    const std::int64_t steps = std::llabs(x1 - x0);
    const std::int64_t stepX = x1 >= x0 ? 1 : -1;
    const Wide major = steps, minor = absWide(Wide(y1) - y0);
    const std::int64_t stepY = y1 >= y0 ? 1 : -1;
    // Steps whose major coordinate lies in [0, limitX).
    std::int64_t first = stepX > 0 ? -x0 : x0 - (limitX - 1);
    std::int64_t last = stepX > 0 ? limitX - 1 - x0 : x0;
    first = std::max<std::int64_t>(first, 0);
    last = std::min<std::int64_t>(last, steps - 1);
    for (std::int64_t i = first; i <= last; ++i) {
        const Wide offset = (2 * Wide(i) * minor + major) / (2 * major);
        const Wide y = Wide(y0) + stepY * offset;
        if (y < 0 || y >= limitY) continue;
        const int along = int(x0 + stepX * i), across = int(y);
        if (xMajor) bitmap.setPixel(along, across, colour);
        else bitmap.setPixel(across, along, colour);
    }
}

// A box with right and bottom excluded, corners put in order.
struct Box {
    std::int64_t left, top, right, bottom;

    static Box normalised(int left, int top, int right, int bottom) {
        return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    }
    bool empty() const { return right <= left || bottom <= top; }
};

void fillRow(Bitmap& bitmap, std::int64_t y, std::int64_t fromX, std::int64_t toX, TColor colour) {
    if (y < 0 || y >= bitmap.height()) return;
    fromX = std::max<std::int64_t>(fromX, 0);
    toX = std::min<std::int64_t>(toX, bitmap.width() - 1);
    for (std::int64_t x = fromX; x <= toX; ++x) bitmap.setPixel(int(x), int(y), colour);
}

// Rows of the box that lie in the bitmap.
std::pair<std::int64_t, std::int64_t> visibleRows(const Bitmap& bitmap, const Box& box) {
    return {std::max<std::int64_t>(box.top, 0), std::min<std::int64_t>(box.bottom, bitmap.height()) - 1};
}

// The pixels of an ellipse inscribed in a box: row by row, the run of pixels whose centres lie
// inside the ellipse that touches the box's four outer edges.
struct EllipseRows {
    const Box& box;

    // Run [from, to] of row y, or false when the row holds no pixel of the ellipse.
    bool span(std::int64_t y, std::int64_t& from, std::int64_t& to) const {
        if (y < box.top || y >= box.bottom) return false;
        const double rx = double(box.right - box.left) / 2, ry = double(box.bottom - box.top) / 2;
        const double dy = (double(y - box.top) + 0.5 - ry) / ry;
        const double inside = 1 - dy * dy;
        if (inside < 0) return false;
        const double half = rx * std::sqrt(inside);
        const double centre = double(box.left) + rx;
        // Pixel x is in when |x + 0.5 - centre| <= half.
        from = std::max<std::int64_t>(std::int64_t(std::ceil(centre - half - 0.5)), box.left);
        to = std::min<std::int64_t>(std::int64_t(std::floor(centre + half - 0.5)), box.right - 1);
        return from <= to;
    }
};

// The run of one row, empty when the row holds no pixel of the ellipse.
struct Run {
    std::int64_t from = 0, to = -1;
    bool holds(std::int64_t x) const { return x >= from && x <= to; }
};

Run runOf(const EllipseRows& rows, std::int64_t y) {
    Run run;
    if (!rows.span(y, run.from, run.to)) return Run{};
    return run;
}

// One Bezier segment flattened by halving until the control points lie within a quarter pixel
// of the chord. The points it appends are on the curve, rounded to pixels; the last is the end
// point itself.
void flattenSegment(double x0, double y0, double x1, double y1, double x2, double y2, double x3,
                    double y3, int depth, std::vector<TPoint>& out) {
    const double chordX = x3 - x0, chordY = y3 - y0;
    const double chord = std::hypot(chordX, chordY);
    const auto distance = [&](double px, double py) {
        if (chord == 0) return std::hypot(px - x0, py - y0);
        return std::fabs((px - x0) * chordY - (py - y0) * chordX) / chord;
    };
    if (depth == 0 || std::max(distance(x1, y1), distance(x2, y2)) <= 0.25) {
        out.push_back({std::int32_t(std::lround(x3)), std::int32_t(std::lround(y3))});
        return;
    }
    const double ax = (x0 + x1) / 2, ay = (y0 + y1) / 2, bx = (x1 + x2) / 2, by = (y1 + y2) / 2;
    const double cx = (x2 + x3) / 2, cy = (y2 + y3) / 2;
    const double abx = (ax + bx) / 2, aby = (ay + by) / 2, bcx = (bx + cx) / 2, bcy = (by + cy) / 2;
    const double mx = (abx + bcx) / 2, my = (aby + bcy) / 2;
    flattenSegment(x0, y0, ax, ay, abx, aby, mx, my, depth - 1, out);
    flattenSegment(mx, my, bcx, bcy, cx, cy, x3, y3, depth - 1, out);
}

}  // namespace

void Canvas::moveTo(int x, int y) { bitmap_->canvasState().penPos = {x, y}; }

void Canvas::lineTo(int x, int y) {
    TPoint& pos = bitmap_->canvasState().penPos;
    drawLine(*bitmap_, pos.X, pos.Y, x, y, pen().color);
    pos = {x, y};
}

void Canvas::rectangle(int left, int top, int right, int bottom) {
    const Box box = Box::normalised(left, top, right, bottom);
    if (box.empty()) return;
    const auto [firstRow, lastRow] = visibleRows(*bitmap_, box);
    const bool fill = brush().style != BrushStyle::Clear;
    for (std::int64_t y = firstRow; y <= lastRow; ++y) {
        if (y == box.top || y == box.bottom - 1) {
            fillRow(*bitmap_, y, box.left, box.right - 1, pen().color);
            continue;
        }
        if (fill) fillRow(*bitmap_, y, box.left + 1, box.right - 2, brush().color);
        fillRow(*bitmap_, y, box.left, box.left, pen().color);
        fillRow(*bitmap_, y, box.right - 1, box.right - 1, pen().color);
    }
}

void Canvas::ellipse(int left, int top, int right, int bottom) {
    const Box box = Box::normalised(left, top, right, bottom);
    if (box.empty()) return;
    const EllipseRows rows{box};
    const auto [firstRow, lastRow] = visibleRows(*bitmap_, box);
    const bool fill = brush().style != BrushStyle::Clear;
    for (std::int64_t y = firstRow; y <= lastRow; ++y) {
        const Run above = runOf(rows, y - 1), here = runOf(rows, y), below = runOf(rows, y + 1);
        const std::int64_t from = std::max<std::int64_t>(here.from, 0);
        const std::int64_t to = std::min<std::int64_t>(here.to, bitmap_->width() - 1);
        for (std::int64_t x = from; x <= to; ++x) {
            // The outline is every pixel of the ellipse with a side neighbour outside it.
            const bool edge = x == here.from || x == here.to || !above.holds(x) || !below.holds(x);
            if (edge) bitmap_->setPixel(int(x), int(y), pen().color);
            else if (fill) bitmap_->setPixel(int(x), int(y), brush().color);
        }
    }
}

void Canvas::polyBezier(const TPoint* points, int count) {
    if (!points || count < 4 || (count - 1) % 3 != 0) return;
    std::vector<TPoint> path{points[0]};
    for (int i = 0; i + 3 < count; i += 3) {
        const TPoint* p = points + i;
        flattenSegment(p[0].X, p[0].Y, p[1].X, p[1].Y, p[2].X, p[2].Y, p[3].X, p[3].Y, 16, path);
    }
    for (std::size_t i = 1; i < path.size(); ++i)
        drawLine(*bitmap_, path[i - 1].X, path[i - 1].Y, path[i].X, path[i].Y, pen().color);
}

void Canvas::copyRect(const TRect& target, const Bitmap& source, const TRect& sourceRect) {
    const std::int64_t targetWidth = std::int64_t(target.right) - target.left;
    const std::int64_t targetHeight = std::int64_t(target.bottom) - target.top;
    const std::int64_t sourceWidth = std::int64_t(sourceRect.right) - sourceRect.left;
    const std::int64_t sourceHeight = std::int64_t(sourceRect.bottom) - sourceRect.top;
    if (targetWidth == 0 || targetHeight == 0 || sourceWidth == 0 || sourceHeight == 0) return;
    if (&source == bitmap_) {  // reading and writing one bitmap: read from a snapshot
        const Bitmap snapshot = source.copy();
        copyRect(target, snapshot, sourceRect);
        return;
    }
    averageOnto(*bitmap_, target, source, sourceRect);
}

void Canvas::draw(int x, int y, const Bitmap& graphic) {
    if (graphic.empty()) return;
    if (&graphic == bitmap_) {
        const Bitmap snapshot = graphic.copy();
        draw(x, y, snapshot);
        return;
    }
    const bool skipTransparent = graphic.transparent;
    const TColor transparentColour = graphic.transparentColor();
    // Graphic pixels that land inside this bitmap.
    const std::int64_t fromY = std::max<std::int64_t>(0, -std::int64_t(y));
    const std::int64_t toY = std::min<std::int64_t>(graphic.height(), std::int64_t(bitmap_->height()) - y);
    const std::int64_t fromX = std::max<std::int64_t>(0, -std::int64_t(x));
    const std::int64_t toX = std::min<std::int64_t>(graphic.width(), std::int64_t(bitmap_->width()) - x);
    for (std::int64_t gy = fromY; gy < toY; ++gy)
        for (std::int64_t gx = fromX; gx < toX; ++gx) {
            const TColor colour = graphic.pixel(int(gx), int(gy));
            if (!(skipTransparent && colour == transparentColour))
                bitmap_->setPixel(int(x + gx), int(y + gy), colour);
        }
}

}  // namespace mien
