#include "imaging/grid_strip.h"

#include <algorithm>
#include <cstddef>

#include "raster/simd.h"

namespace mien {

namespace {

constexpr int kBlockSide = 16;
// Grids larger than this are written past the cache: the next reader is a later command.
constexpr std::size_t kCachedGridBytes = std::size_t(1) << 20;

// Columns of a 16 x 16 block of bytes (rows rowStep bytes apart): interleaving row k with row
// k + 8 four times over moves each byte from (row, column) to (column, row).
inline __attribute__((always_inline)) void transposeBlock(const std::uint8_t* values, std::size_t rowStep,
                                                         __m128i columns[16]) {
    for (int k = 0; k < 16; ++k) columns[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + k * rowStep));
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
void writeBlock(const std::uint8_t* values, std::size_t rowStep, Grid& grid, int left, int top) {
    __m128i columns[16];
    transposeBlock(values, rowStep, columns);
    for (int column = 0; column < 16; ++column) {
        auto* cells = reinterpret_cast<__m128i*>(grid.column(left + column) + top);
        __m128i bytes = columns[column];
        for (int quarter = 0; quarter < 4; ++quarter, bytes = _mm_srli_si128(bytes, 4))
            _mm_storeu_si128(cells + quarter, _mm_cvtepu8_epi32(bytes));
    }
}

MIEN_AVX2 void writeBlockAvx2(const std::uint8_t* values, std::size_t rowStep, Grid& grid,
                                                        int left, int top) {
    __m128i columns[16];
    transposeBlock(values, rowStep, columns);
    for (int column = 0; column < 16; ++column) {
        auto* cells = reinterpret_cast<__m256i*>(grid.column(left + column) + top);
        _mm256_storeu_si256(cells, _mm256_cvtepu8_epi32(columns[column]));
        _mm256_storeu_si256(cells + 1, _mm256_cvtepu8_epi32(_mm_srli_si128(columns[column], 8)));
    }
}

// The same with one 16-cell store per column. Cells of a grid too large to stay in the cache
// bypass it where a column's 16 cells fill one aligned cache line.
MIEN_AVX512 void writeBlockAvx512(const std::uint8_t* values, std::size_t rowStep, Grid& grid, int left, int top,
                                      bool streaming) {
    __m128i columns[16];
    transposeBlock(values, rowStep, columns);
    for (int column = 0; column < 16; ++column) {
        std::int32_t* cells = grid.column(left + column) + top;
        const __m512i wide = _mm512_cvtepu8_epi32(columns[column]);
        if (streaming && reinterpret_cast<std::uintptr_t>(cells) % 64 == 0) _mm512_stream_si512(reinterpret_cast<__m512i*>(cells), wide);
        else _mm512_storeu_si512(cells, wide);
    }
}

void writeBlocks(const std::uint8_t* strip, int width, int rows, int top, Grid& grid, int blockColumns) {
    const SimdLevel level = simdLevel();
    const bool streaming = std::size_t(width) * std::size_t(grid.rows()) * sizeof(std::int32_t) > kCachedGridBytes;
    for (int x = 0; x < blockColumns; x += kBlockSide)
        for (int k = 0; k < rows; k += kBlockSide) {
            const std::uint8_t* values = strip + std::size_t(k) * width + x;
            if (level == SimdLevel::Avx512) writeBlockAvx512(values, std::size_t(width), grid, x, top + k, streaming);
            else if (level == SimdLevel::Avx2) writeBlockAvx2(values, std::size_t(width), grid, x, top + k);
            else writeBlock(values, std::size_t(width), grid, x, top + k);
        }
}

}  // namespace

void writeStripToColumns(const std::uint8_t* strip, int width, int rows, int top, Grid& grid) {
    int x = rows % kBlockSide == 0 ? width / kBlockSide * kBlockSide : 0;
    writeBlocks(strip, width, rows, top, grid, x);
    for (; x < width; ++x) {
        std::int32_t* cell = grid.column(x) + top;
        for (int k = 0; k < rows; ++k) cell[k] = strip[std::size_t(k) * width + x];
    }
}

void finishGridWrites() { _mm_sfence(); }


}  // namespace mien
