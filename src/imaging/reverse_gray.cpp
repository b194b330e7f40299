#include "imaging/reverse_gray.h"

#include <algorithm>
#include <cstddef>

#include "imaging/pixel_block.h"

namespace mien {

namespace {

// The luminance in integers, bit for bit the extended-precision result.
//
// The double values of 0.299, 0.587 and 0.114 are multiples of 2^-56, so every product with a
// channel and both partial sums are multiples of 2^-56 below 2^8: the 64-bit significand holds
// them exactly and the truncation takes the floor of the exact sum
//     S = D / 1000 + F / (125 * 2^56),  D = 299 R + 587 G + 114 B,  F = 37 B - 108 R - 304 G,
// where F carries the differences between the doubles and the decimals. |F| / 2^56 is far below
// 1/1000, so floor(S) is D / 1000 unless D is a multiple of 1000; then S lies just below that
// integer when F < 0 (greys give v - 1) and on or above it otherwise. Both cases are
// (D - [F < 0]) / 1000.
std::uint8_t luminance(int red, int green, int blue) {
    const int decimal = 299 * red + 587 * green + 114 * blue;
    const int belowLattice = 37 * blue < 108 * red + 304 * green;
    return std::uint8_t(unsigned(decimal - belowLattice) / 1000u);
}

__attribute__((target_clones("avx2", "default"))) void invertBytes(std::uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) bytes[i] = std::uint8_t(255 - bytes[i]);
}

// The same computation for 8 pixels whose channels are in 16-bit lanes. The test F < 0 is a
// compare in 16-bit lanes: for G >= 32 the G term alone exceeds 37 B, so G is limited to 32
// there. D - [F < 0] comes from two multiply-adds, and the division by 1000 is
// (x / 8) * 33555 / 2^22, exact for x <= 255000.
__m128i luminance8(__m128i red, __m128i green, __m128i blue) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i limitedGreen = _mm_min_epu16(green, _mm_set1_epi16(32));
    const __m128i redGreen = _mm_add_epi16(_mm_mullo_epi16(red, _mm_set1_epi16(108)),
                                           _mm_mullo_epi16(limitedGreen, _mm_set1_epi16(304)));
    const __m128i bluePlusOne = _mm_add_epi16(_mm_mullo_epi16(blue, _mm_set1_epi16(37)), _mm_set1_epi16(1));
    const __m128i belowLattice = _mm_cmpeq_epi16(_mm_subs_epu16(bluePlusOne, redGreen), zero);

    const __m128i redGreenWeights = _mm_set_epi16(587, 299, 587, 299, 587, 299, 587, 299);
    const __m128i blueWeights = _mm_set_epi16(1, 114, 1, 114, 1, 114, 1, 114);
    const __m128i low = _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(red, green), redGreenWeights),
                                      _mm_madd_epi16(_mm_unpacklo_epi16(blue, belowLattice), blueWeights));
    const __m128i high = _mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(red, green), redGreenWeights),
                                       _mm_madd_epi16(_mm_unpackhi_epi16(blue, belowLattice), blueWeights));
    const __m128i eighths = _mm_packus_epi32(_mm_srli_epi32(low, 3), _mm_srli_epi32(high, 3));
    return _mm_srli_epi16(_mm_mulhi_epu16(eighths, _mm_set1_epi16(short(33555))), 6);
}

__m128i luminance16(const std::uint8_t* bgr) {
    const block::Channels pixels = block::load(bgr);
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = luminance8(_mm_unpacklo_epi8(pixels.red, zero), _mm_unpacklo_epi8(pixels.green, zero),
                                   _mm_unpacklo_epi8(pixels.blue, zero));
    const __m128i high = luminance8(_mm_unpackhi_epi8(pixels.red, zero), _mm_unpackhi_epi8(pixels.green, zero),
                                    _mm_unpackhi_epi8(pixels.blue, zero));
    return _mm_packus_epi16(low, high);
}

}  // namespace

std::uint8_t grayLevel(int red, int green, int blue) {
    return luminance(std::uint8_t(red), std::uint8_t(green), std::uint8_t(blue));
}

void grayRow(const std::uint8_t* bgr, int width, std::uint8_t* levels) {
    int x = 0;
    for (; x + block::kPixels <= width; x += block::kPixels, bgr += 3 * block::kPixels)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(levels + x), luminance16(bgr));
    for (; x < width; ++x, bgr += 3) levels[x] = luminance(bgr[2], bgr[1], bgr[0]);
}

// Where the rows lie back to back without padding, the whole picture is one run of bytes.
void colorReverse(Bitmap& bitmap) {
    const std::size_t rowBytes = std::size_t(bitmap.width()) * 3;
    const bool contiguous = rowBytes == bitmap.stride();
    const int runs = contiguous ? std::min(bitmap.height(), 1) : bitmap.height();
    const std::size_t runBytes = contiguous ? rowBytes * bitmap.height() : rowBytes;
    for (int y = 0; y < runs; ++y) invertBytes(bitmap.row(y), runBytes);
}

void grayscale(Bitmap& bitmap) {
    const int width = bitmap.width();
    for (int y = 0; y < bitmap.height(); ++y) {
        std::uint8_t* pixel = bitmap.row(y);
        int x = 0;
        for (; x + block::kPixels <= width; x += block::kPixels, pixel += 3 * block::kPixels) {
            const __m128i levels = luminance16(pixel);
            for (int part = 0; part < 3; ++part) block::storePart(pixel, part, block::spread(levels, part));
        }
        for (; x < width; ++x, pixel += 3) pixel[0] = pixel[1] = pixel[2] = luminance(pixel[2], pixel[1], pixel[0]);
    }
}

}  // namespace mien
