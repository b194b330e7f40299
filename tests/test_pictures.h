#pragma once
// Pictures that the tests of several layers draw their cases from.
#include <random>

#include "raster/bitmap.h"

namespace mien::test_support {

// Every pixel an independent random colour; the same seed gives the same picture.
inline Bitmap randomPicture(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    Bitmap picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.setPixel(x, y, random() & 0xFFFFFF);
    return picture;
}

// A picture whose every pixel differs from its neighbours in all three channels.
inline Bitmap patternBitmap(int width, int height) {
    Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.setPixel(x, y, rgb(x * 7 + y * 3, x * 5 + y * 11 + 40, x * 13 + y + 90));
    return bitmap;
}

inline Bitmap filledBitmap(int width, int height, TColor color) {
    Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) bitmap.setPixel(x, y, color);
    return bitmap;
}

}  // namespace mien::test_support
