#include "imaging/grid_strip.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "raster/simd.h"

namespace mien {

namespace {

constexpr int kBlockSide = 16;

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
void writeBlock(const std::uint8_t* values, std::size_t rowStep, Grid::Columns grid, int left, int top) {
    __m128i columns[16];
    transposeBlock(values, rowStep, columns);
    for (int column = 0; column < 16; ++column) {
        auto* cells = reinterpret_cast<__m128i*>(grid.column(left + column) + top);
        __m128i bytes = columns[column];
        for (int quarter = 0; quarter < 4; ++quarter, bytes = _mm_srli_si128(bytes, 4))
            _mm_storeu_si128(cells + quarter, _mm_cvtepu8_epi32(bytes));
    }
}

// Streamed stores skip reading each line before filling it and leave the caches to the picture.
template <bool kStreamed>
MIEN_AVX2 void writeBlockAvx2(const std::uint8_t* values, std::size_t rowStep, Grid::Columns grid, int left, int top) {
    __m128i columns[16];
    transposeBlock(values, rowStep, columns);
    for (int column = 0; column < 16; ++column) {
        auto* cells = reinterpret_cast<__m256i*>(grid.column(left + column) + top);
        const __m256i halves[2] = {_mm256_cvtepu8_epi32(columns[column]),
                                   _mm256_cvtepu8_epi32(_mm_srli_si128(columns[column], 8))};
        for (int half = 0; half < 2; ++half) {
            if constexpr (kStreamed) _mm256_stream_si256(cells + half, halves[half]);
            else _mm256_storeu_si256(cells + half, halves[half]);
        }
    }
}

// The same with one 16-cell store per column, a whole cache line.
template <bool kStreamed>
MIEN_AVX512 void writeBlockAvx512(const std::uint8_t* values, std::size_t rowStep, Grid::Columns grid, int left,
                                   int top) {
    __m128i columns[16];
    transposeBlock(values, rowStep, columns);
    for (int column = 0; column < 16; ++column) {
        std::int32_t* cells = grid.column(left + column) + top;
        const __m512i widened = _mm512_cvtepu8_epi32(columns[column]);
        if constexpr (kStreamed) _mm512_stream_si512(reinterpret_cast<__m512i*>(cells), widened);
        else _mm512_storeu_si512(cells, widened);
    }
}

// Streaming needs each block column on a cache line. The grid starts its columns on lines, so
// that holds when the strip's first cell starts one.
bool streamsInto(const Grid& grid, int top) {
    const bool onLines = reinterpret_cast<std::uintptr_t>(grid.column(0) + top) % 64 == 0;
    return grid.byteCount() >= kStreamedBytes && onLines;
}

using WriteBlockKernel = void (*)(const std::uint8_t*, std::size_t, Grid::Columns, int, int);
constexpr KernelTable<WriteBlockKernel> kWriteBlock{{SimdLevel::Baseline, writeBlock},
                                                    {SimdLevel::Avx2, writeBlockAvx2<false>},
                                                    {SimdLevel::Avx512, writeBlockAvx512<false>}};
constexpr KernelTable<WriteBlockKernel> kStreamedWriteBlock{{SimdLevel::Baseline, writeBlock},
                                                            {SimdLevel::Avx2, writeBlockAvx2<true>},
                                                            {SimdLevel::Avx512, writeBlockAvx512<true>}};

void writeBlocks(const std::uint8_t* strip, int width, int top, Grid& grid, int blockColumns, int blockRows) {
    const bool streamed = streamsInto(grid, top);
    const WriteBlockKernel write = (streamed ? kStreamedWriteBlock : kWriteBlock).chosen();
    const Grid::Columns cells = grid.writableColumns();
    for (int x = 0; x < blockColumns; x += kBlockSide)
        for (int k = 0; k < blockRows; k += kBlockSide)
            write(strip + std::size_t(k) * width + x, std::size_t(width), cells, x, top + k);
    // Streamed stores are weakly ordered: fence them before the grid can be handed on.
    if (streamed) _mm_sfence();
}

void writeCells(const std::uint8_t* strip, int width, int top, Grid& grid, int fromColumn, int toColumn, int fromRow,
                int toRow) {
    for (int x = fromColumn; x < toColumn; ++x) {
        std::int32_t* cell = grid.column(x) + top;
        for (int k = fromRow; k < toRow; ++k) cell[k] = strip[std::size_t(k) * width + x];
    }
}

}  // namespace

SimdLevels gridStripSimdLevels() { return kWriteBlock.levels() | kStreamedWriteBlock.levels(); }

// Whole 16 x 16 blocks go through the transposing path; the columns right of them and the rows
// under them cell by cell.
void writeStripToColumns(const std::uint8_t* strip, int width, int rows, int top, Grid& grid) {
    const int blockColumns = width / kBlockSide * kBlockSide;
    const int blockRows = rows / kBlockSide * kBlockSide;
    writeBlocks(strip, width, top, grid, blockColumns, blockRows);
    writeCells(strip, width, top, grid, blockColumns, width, 0, rows);
    writeCells(strip, width, top, grid, 0, blockColumns, blockRows, rows);
}

}  // namespace mien
