#include "imaging/binarize.h"

#include <algorithm>
#include <vector>

#include "imaging/pixel_block.h"
#include "imaging/reverse_gray.h"
#include "raster/simd.h"

namespace mien {

namespace {

// Rows binarized before their cells go into the column-first mask, one short run per column.
constexpr int kStripRows = 16;
constexpr int kBlockSide = 16;

void writeRow(const std::uint8_t* shades, int width, std::uint8_t* pixel) {
    int x = 0;
    for (; x + block::kPixels <= width; x += block::kPixels, pixel += 3 * block::kPixels) {
        const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(shades + x));
        for (int part = 0; part < 3; ++part) block::storePart(pixel, part, block::spread(sixteen, part));
    }
    for (; x < width; ++x, pixel += 3) pixel[0] = pixel[1] = pixel[2] = shades[x];
}

// Columns of a 16 x 16 block of shades (rows rowStep bytes apart): interleaving row k with row
// k + 8 four times over moves each byte from (row, column) to (column, row).
inline __attribute__((always_inline)) void transposeBlock(const std::uint8_t* shades, std::size_t rowStep,
                                                         __m128i columns[16]) {
    for (int k = 0; k < 16; ++k) columns[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(shades + k * rowStep));
    for (int round = 0; round < 4; ++round) {
        __m128i next[16];
        for (int k = 0; k < 8; ++k) {
            next[2 * k] = _mm_unpacklo_epi8(columns[k], columns[k + 8]);
            next[2 * k + 1] = _mm_unpackhi_epi8(columns[k], columns[k + 8]);
        }
        std::copy(next, next + 16, columns);
    }
}

// The block's columns widened to 32-bit cells, four cells to a store, or eight with AVX2.
void writeMaskBlock(const std::uint8_t* shades, std::size_t rowStep, Grid& mask, int left, int top) {
    __m128i columns[16];
    transposeBlock(shades, rowStep, columns);
    for (int column = 0; column < 16; ++column) {
        auto* cells = reinterpret_cast<__m128i*>(mask.column(left + column) + top);
        __m128i bytes = columns[column];
        for (int quarter = 0; quarter < 4; ++quarter, bytes = _mm_srli_si128(bytes, 4))
            _mm_storeu_si128(cells + quarter, _mm_cvtepu8_epi32(bytes));
    }
}

MIEN_AVX2 void writeMaskBlockAvx2(const std::uint8_t* shades, std::size_t rowStep, Grid& mask,
                                                        int left, int top) {
    __m128i columns[16];
    transposeBlock(shades, rowStep, columns);
    for (int column = 0; column < 16; ++column) {
        auto* cells = reinterpret_cast<__m256i*>(mask.column(left + column) + top);
        _mm256_storeu_si256(cells, _mm256_cvtepu8_epi32(columns[column]));
        _mm256_storeu_si256(cells + 1, _mm256_cvtepu8_epi32(_mm_srli_si128(columns[column], 8)));
    }
}

void writeMaskStrip(const std::vector<std::uint8_t>& strip, int width, int rows, int top, Grid& mask) {
    int x = 0;
    if (rows % kBlockSide == 0)
        for (; x + kBlockSide <= width; x += kBlockSide)
            for (int k = 0; k < rows; k += kBlockSide)
                (simdLevel() >= SimdLevel::Avx2 ? writeMaskBlockAvx2 : writeMaskBlock)(strip.data() + std::size_t(k) * width + x,
                                                                  std::size_t(width), mask, x, top + k);
    for (; x < width; ++x) {
        std::int32_t* cell = mask.column(x) + top;
        for (int k = 0; k < rows; ++k) cell[k] = strip[std::size_t(k) * width + x];
    }
}

}  // namespace

Bitmap binarize(const Bitmap& picture, int threshold, Workspace& workspace) {
    const int width = picture.width();
    const int height = picture.height();
    workspace.MaskHeight = height;
    workspace.MaskWidth = width;
    Bitmap result(width, height);
    if (result.empty()) return result;

    Grid& mask = workspace.MaskGrid;
    mask.ensure(width, height);
    std::vector<std::uint8_t> strip(std::size_t(kStripRows) * width);
    for (int top = 0; top < height; top += kStripRows) {
        const int rows = std::min(kStripRows, height - top);
        for (int k = 0; k < rows; ++k) {
            std::uint8_t* shades = strip.data() + std::size_t(k) * width;
            thresholdRow(picture.row(top + k), width, threshold, shades);
            writeRow(shades, width, result.row(top + k));
        }
        writeMaskStrip(strip, width, rows, top, mask);
    }
    return result;
}

}  // namespace mien
