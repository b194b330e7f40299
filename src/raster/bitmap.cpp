/*
 * Stores a picture as rows of three bytes per pixel, in blue, green, red order, with each row
 * padded to a multiple of four bytes. Both ways of sizing clamp negative sides to 0 and check the
 * limits before allocating. Resizing keeps the overlapping top-left part and fills the rest with
 * 0xFF, which is white. scanLine throws on a bad row, while pixel and setPixel tolerate bad
 * coordinates.
 */
#include "raster/bitmap.h"

#include <algorithm>
#include <cstring>

#include "raster/canvas.h"
#include "raster/failure.h"

namespace mien {

namespace {
// Rounds the row up to a multiple of 4: width 5 needs 15 bytes, and 18 with the low two bits
// cleared gives 16.
std::size_t strideFor(int width) { return (std::size_t(width) * 3 + 3) & ~std::size_t(3); }

void checkSize(int width, int height) {
    // Widening before the multiplication keeps the product from overflowing int.
    if (width > kMaxBitmapSide || height > kMaxBitmapSide || std::int64_t(width) * height > kMaxBitmapPixels)
        throw Failure("Out of memory");
}
}  // namespace

Bitmap::Bitmap(int width, int height) { setSize(width, height); }

Bitmap Bitmap::forOverwrite(int width, int height) {
    Bitmap made;
    width = std::max(width, 0);
    height = std::max(height, 0);
    checkSize(width, height);
    made.stride_ = strideFor(width);
    made.pixels_.resize(made.stride_ * std::size_t(height));
    made.width_ = width;
    made.height_ = height;
    const std::size_t rowBytes = std::size_t(width) * 3;
    // Only the padding is set here, to the same 0xFF that setSize uses; the caller must write the
    // pixels.
    if (made.stride_ > rowBytes)
        for (int y = 0; y < height; ++y) std::memset(made.row(y) + rowBytes, 0xFF, made.stride_ - rowBytes);
    return made;
}

void Bitmap::setSize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == width_ && height == height_) return;
    checkSize(width, height);
    const std::size_t newStride = strideFor(width);
    // A separate buffer is needed because a new width can change the stride, which moves every row
    // after the first.
    decltype(pixels_) resized(newStride * std::size_t(height), 0xFF);
    const int keepRows = std::min(height, height_);
    const std::size_t keepBytes = std::size_t(std::min(width, width_)) * 3;
    if (keepBytes > 0)
        for (int y = 0; y < keepRows; ++y) std::memcpy(resized.data() + y * newStride, row(y), keepBytes);
    // The members change only now, since row() above still had to address the old layout.
    pixels_ = std::move(resized);
    width_ = width;
    height_ = height;
    stride_ = newStride;
}

std::uint8_t* Bitmap::scanLine(int y) {
    if (y < 0 || y >= height_) throw Failure(msg::kScanLineOutOfRange);
    return row(y);
}

const std::uint8_t* Bitmap::scanLine(int y) const {
    if (y < 0 || y >= height_) throw Failure(msg::kScanLineOutOfRange);
    return row(y);
}

TColor Bitmap::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return kOutOfRange;
    const std::uint8_t* p = row(y) + std::size_t(x) * 3;
    return rgb(p[2], p[1], p[0]);
}

void Bitmap::setPixel(int x, int y, TColor color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    std::uint8_t* p = row(y) + std::size_t(x) * 3;
    p[0] = std::uint8_t(blueOf(color));
    p[1] = std::uint8_t(greenOf(color));
    p[2] = std::uint8_t(redOf(color));
}

TColor Bitmap::transparentColor() const {
    if (empty() || monochrome) return clWhite;
    // The bottom-left pixel sets the colour.
    return pixel(0, height_ - 1);
}

Canvas Bitmap::canvas() { return Canvas(*this); }

Bitmap Bitmap::copy() const {
    Bitmap result;
    result.width_ = width_;
    result.height_ = height_;
    result.stride_ = stride_;
    result.pixels_ = pixels_;
    result.transparent = transparent;
    result.monochrome = monochrome;
    return result;
}

bool samePixels(const Bitmap& a, const Bitmap& b) {
    if (a.width_ != b.width_ || a.height_ != b.height_) return false;
    // Padding and the transparent and monochrome flags don't count.
    const std::size_t used = std::size_t(a.width_) * 3;
    if (used == 0) return true;  // no rows to compare: a width of 0 holds no pixel buffer
    for (int y = 0; y < a.height_; ++y)
        if (std::memcmp(a.row(y), b.row(y), used) != 0) return false;
    return true;
}

}  // namespace mien
