#include "imaging/reverse_gray.h"

#include <cstddef>
#include <vector>

namespace mien {

// The luminance in integers, bit for bit the extended-precision result.
//
// The double values of 0.299, 0.587 and 0.114 are multiples of 2^-56, so every product with a
// channel and both partial sums are multiples of 2^-56 below 2^8: the 64-bit significand holds
// them exactly and the truncation takes the floor of the exact sum
//     S = D / 1000 + F / (1000 * 2^56),  D = 299 R + 587 G + 114 B,  F = -864 R - 2432 G + 296 B,
// where F carries the differences between the doubles and the decimals. |F| / 2^56 is far below
// 1, so floor(S) is D / 1000 unless D is a multiple of 1000; then S lies just below that integer
// when F < 0 (greys give v - 1) and on or above it otherwise. T keeps the sign of F (floored
// F / 512, at most 1642 in magnitude) below D * 4096, and T / 4096000 is floor(S). The last
// division is done as (T >> 15) / 125 by multiplication.
static inline std::uint8_t luminance(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    const std::int32_t decimal = std::int32_t(299 * red + 587 * green + 114 * blue);
    const std::int32_t deviation = 37 * std::int32_t(blue) - 108 * std::int32_t(red) - 304 * std::int32_t(green);
    const std::uint32_t scaled = std::uint32_t((decimal << 12) + (deviation >> 6));
    return std::uint8_t(((scaled >> 15) * 33555u) >> 22);
}

std::uint8_t grayLevel(int red, int green, int blue) {
    return luminance(std::uint8_t(red), std::uint8_t(green), std::uint8_t(blue));
}

void grayRow(const std::uint8_t* bgr, int width, std::uint8_t* levels) {
    for (int x = 0; x < width; ++x, bgr += 3) levels[x] = luminance(bgr[2], bgr[1], bgr[0]);
}

void colorReverse(Bitmap& bitmap) {
    const std::size_t rowBytes = std::size_t(bitmap.width()) * 3;
    for (int y = 0; y < bitmap.height(); ++y) {
        std::uint8_t* bytes = bitmap.row(y);
        for (std::size_t i = 0; i < rowBytes; ++i) bytes[i] = std::uint8_t(255 - bytes[i]);
    }
}

void grayscale(Bitmap& bitmap) {
    const int width = bitmap.width();
    for (int y = 0; y < bitmap.height(); ++y) {
        std::uint8_t* pixel = bitmap.row(y);
        for (int x = 0; x < width; ++x, pixel += 3)
            pixel[0] = pixel[1] = pixel[2] = luminance(pixel[2], pixel[1], pixel[0]);
    }
}

}  // namespace mien
