#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "raster/color.h"
#include "raster/pixel_allocator.h"

namespace mien {

class Canvas;

enum class BrushStyle { Solid, Clear };

struct Pen {
    TColor color = clBlack;
    int width = 1;
};

struct Brush {
    TColor color = clWhite;
    BrushStyle style = BrushStyle::Solid;
};

// Drawing state that lives with one bitmap's canvas for the bitmap's whole life.
struct CanvasState {
    Pen pen;
    Brush brush;
    TPoint penPos;
};

// Largest picture the program will hold; files that declare more are refused before any
// memory is reserved. The pixel count is the limit; a side alone may take all of it (a picture
// one pixel high), which also keeps every side and row length within an int.
inline constexpr std::int64_t kMaxBitmapPixels = 100'000'000;
inline constexpr int kMaxBitmapSide = int(kMaxBitmapPixels);

// A 24-bit bitmap: rows of blue, green, red bytes, each row padded to 4 bytes, row 0 at top.
class Bitmap {
public:
    Bitmap() = default;
    Bitmap(int width, int height);  // all white
    // A bitmap whose every pixel the caller writes before anything reads it: only the row
    // padding is set (white, as in any other bitmap), so large results skip a fill.
    static Bitmap forOverwrite(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }
    std::size_t stride() const { return stride_; }

    // Resizing keeps the pixels of the common area; new pixels are white.
    void setWidth(int width) { setSize(width, height_); }
    void setHeight(int height) { setSize(width_, height); }
    void setSize(int width, int height);

    // Row access: "Scan line index out of range" outside 0 .. height-1.
    std::uint8_t* scanLine(int row);
    const std::uint8_t* scanLine(int row) const;
    // Unchecked row pointer for loops that already hold valid bounds.
    std::uint8_t* row(int y) { return pixels_.data() + std::size_t(y) * stride_; }
    const std::uint8_t* row(int y) const { return pixels_.data() + std::size_t(y) * stride_; }

    // Canvas pixel read and write with the out-of-range rules.
    TColor pixel(int x, int y) const;
    void setPixel(int x, int y, TColor color);

    bool transparent = false;
    // Loaded from a 1-bit file. Pixels are held at 24 bits all the same; the flag is what
    // survives of the depth, and it makes the transparent colour white.
    bool monochrome = false;
    // Bottom-left pixel; white for an empty or monochrome bitmap.
    TColor transparentColor() const;

    CanvasState& canvasState() { return state_; }
    const CanvasState& canvasState() const { return state_; }
    Canvas canvas();

    // Assign: an independent copy of size, pixels, transparency and the monochrome flag; the
    // copy's canvas starts with the defaults.
    Bitmap copy() const;

    friend bool samePixels(const Bitmap& a, const Bitmap& b);

private:
    int width_ = 0;
    int height_ = 0;
    std::size_t stride_ = 0;
    std::vector<std::uint8_t, PixelAllocator<std::uint8_t>> pixels_;
    CanvasState state_;
};

bool samePixels(const Bitmap& a, const Bitmap& b);

}  // namespace mien
