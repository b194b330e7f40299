#include "imaging/box_filter.h"

#include <cstddef>
#include <vector>

#include "imaging/grid_strip.h"
#include "imaging/pixel_block.h"

namespace mien {

std::int32_t BoxMean(const Grid& filterGrid, int x, int y) {
    std::int32_t sum = 0;
    for (int column = x - 1; column <= x + 1; ++column)
        for (int row = y - 1; row <= y + 1; ++row) sum += filterGrid.valueOr0(column, row);
    return sum / 9;
}

namespace {

// One row of cells as the means see it: entry i holds column i - 1, from the missing column left
// of the picture (0) to column W, the grid's cell right of the picture, and room for the last
// block's reads past it.
using CellRow = std::vector<std::uint16_t>;

constexpr int kRoom = 16;
constexpr int kPrefetchAhead = 8192;

// 64 pixels at a time with AVX-512; returns how many pixels it took.
MIEN_AVX512 int loadBluesAvx512(const std::uint8_t* pixel, int width, std::uint8_t* blues, std::uint16_t* cells) {
    int x = 0;
    for (; x + block::kWidePixels <= width; x += block::kWidePixels, pixel += 3 * block::kWidePixels) {
        for (int line = 0; line < 3; ++line)
            _mm_prefetch(reinterpret_cast<const char*>(pixel + kPrefetchAhead + 64 * line), _MM_HINT_T0);
        const __m512i blue = block::gatherWide(block::loadWide(pixel), 0);
        _mm512_storeu_si512(blues + x, blue);
        _mm512_storeu_si512(cells + x + 1, _mm512_cvtepu8_epi16(_mm512_castsi512_si256(blue)));
        _mm512_storeu_si512(cells + x + 33, _mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(blue, 1)));
    }
    return x;
}

// 32 pixels at a time with AVX2; returns how many pixels it took.
MIEN_AVX2 int loadBluesAvx2(const std::uint8_t* pixel, int width, std::uint8_t* blues, std::uint16_t* cells) {
    int x = 0;
    for (; x + block::kPairPixels <= width; x += block::kPairPixels, pixel += 3 * block::kPairPixels) {
        for (int line = 0; line < 2; ++line)
            _mm_prefetch(reinterpret_cast<const char*>(pixel + kPrefetchAhead + 64 * line), _MM_HINT_T0);
        const __m256i blue = block::channels(block::loadPair(pixel)).blue;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(blues + x), blue);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(cells + x + 1), _mm256_cvtepu8_epi16(_mm256_castsi256_si128(blue)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(cells + x + 17),
                            _mm256_cvtepu8_epi16(_mm256_extracti128_si256(blue, 1)));
    }
    return x;
}

// The pixels a level's wide blocks load from the left of a row; none at Baseline.
using WideBlues = int (*)(const std::uint8_t*, int, std::uint8_t*, std::uint16_t*);
int noWideBlues(const std::uint8_t*, int, std::uint8_t*, std::uint16_t*) { return 0; }

// Row y of the picture: its blue bytes into blues (which go into the grid a strip at a time) and
// into cells, with the grid's cell [W][y].
template <WideBlues wideBlues>
void loadPictureRow(const Bitmap& bitmap, const Grid& grid, int y, std::uint8_t* blues, CellRow& cells) {
    const int width = bitmap.width();
    const std::uint8_t* pixel = bitmap.row(y);
    int x = wideBlues(pixel, width, blues, cells.data());
    pixel += 3 * x;
    for (; x + block::kPixels <= width; x += block::kPixels, pixel += 3 * block::kPixels) {
        _mm_prefetch(reinterpret_cast<const char*>(pixel + kPrefetchAhead), _MM_HINT_T0);
        const __m128i blue = block::load(pixel).blue;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(blues + x), blue);
        const __m128i zero = _mm_setzero_si128();
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cells.data() + x + 1), _mm_unpacklo_epi8(blue, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cells.data() + x + 9), _mm_unpackhi_epi8(blue, zero));
    }
    for (; x < width; ++x, pixel += 3) cells[x + 1] = blues[x] = *pixel;
    cells[0] = 0;
    cells[width + 1] = std::uint16_t(grid.at(width, y));
}

// Row H, below the picture: whatever the grid holds there.
void loadRowBelow(const Grid& grid, int width, int height, CellRow& cells) {
    cells[0] = 0;
    for (int x = 0; x <= width; ++x) cells[x + 1] = std::uint16_t(grid.at(x, height));
}

// Sums of nine cells below 2296 divided by 9: n * 7282 / 2^16 exceeds n / 9 by less than 1/128.
__m128i means8(const std::uint16_t* columnSums) {
    const auto at = [&](int i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(columnSums + i)); };
    const __m128i nine = _mm_add_epi16(_mm_add_epi16(at(0), at(1)), at(2));
    return _mm_mulhi_epu16(nine, _mm_set1_epi16(7282));
}

inline __attribute__((always_inline)) void addRuns(const std::uint16_t* above, const std::uint16_t* middle,
                                                    const std::uint16_t* below, std::uint16_t* sums, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) sums[i] = std::uint16_t(above[i] + middle[i] + below[i]);
}

void addRunsBaseline(const std::uint16_t* above, const std::uint16_t* middle, const std::uint16_t* below,
                     std::uint16_t* sums, std::size_t count) {
    addRuns(above, middle, below, sums, count);
}

MIEN_AVX2 void addRunsAvx2(const std::uint16_t* above, const std::uint16_t* middle, const std::uint16_t* below,
                           std::uint16_t* sums, std::size_t count) {
    addRuns(above, middle, below, sums, count);
}

MIEN_AVX512 void addRunsAvx512(const std::uint16_t* above, const std::uint16_t* middle, const std::uint16_t* below,
                               std::uint16_t* sums, std::size_t count) {
    addRuns(above, middle, below, sums, count);
}

MIEN_AVX512 __m256i means32(const std::uint16_t* columnSums) {
    const auto at = [&](int i) MIEN_AVX512 { return _mm512_loadu_si512(columnSums + i); };
    const __m512i nine = _mm512_add_epi16(_mm512_add_epi16(at(0), at(1)), at(2));
    return _mm512_cvtepi16_epi8(_mm512_mulhi_epu16(nine, _mm512_set1_epi16(7282)));
}

// 64 means at a time; returns how many it wrote.
MIEN_AVX512 int meansAvx512(const std::uint16_t* columnSums, std::uint8_t* means, int width) {
    int x = 0;
    for (; x + block::kWidePixels <= width; x += block::kWidePixels) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(means + x), means32(columnSums + x));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(means + x + 32), means32(columnSums + x + 32));
    }
    return x;
}

MIEN_AVX2 __m256i means16(const std::uint16_t* columnSums) {
    const auto at = [&](int i) MIEN_AVX2 { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columnSums + i)); };
    const __m256i nine = _mm256_add_epi16(_mm256_add_epi16(at(0), at(1)), at(2));
    return _mm256_mulhi_epu16(nine, _mm256_set1_epi16(7282));
}

// 32 means at a time; returns how many it wrote. Packing works lane by lane, so the four
// quarters come out as 0 2 1 3 and are put back in order.
MIEN_AVX2 int meansAvx2(const std::uint16_t* columnSums, std::uint8_t* means, int width) {
    int x = 0;
    for (; x + block::kPairPixels <= width; x += block::kPairPixels) {
        const __m256i packed = _mm256_packus_epi16(means16(columnSums + x), means16(columnSums + x + 16));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(means + x), _mm256_permute4x64_epi64(packed, 0xD8));
    }
    return x;
}

// The pixels a level's wide blocks average from the left of a row; none at Baseline.
using WideMeans = int (*)(const std::uint16_t*, std::uint8_t*, int);
int noWideMeans(const std::uint16_t*, std::uint8_t*, int) { return 0; }

using AddRunsKernel = void (*)(const std::uint16_t*, const std::uint16_t*, const std::uint16_t*, std::uint16_t*,
                               std::size_t);

template <AddRunsKernel addRunsAtLevel, WideMeans wideMeans>
void writeMeans(const CellRow& above, const CellRow& middle, const CellRow& below, CellRow& columnSums,
                std::uint8_t* means, std::uint8_t* pixel, int width) {
    addRunsAtLevel(above.data(), middle.data(), below.data(), columnSums.data(), columnSums.size());
    int x = wideMeans(columnSums.data(), means, width);
    for (; x + block::kPixels <= width; x += block::kPixels)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(means + x),
                         _mm_packus_epi16(means8(columnSums.data() + x), means8(columnSums.data() + x + 8)));
    for (; x < width; ++x) means[x] = std::uint8_t((columnSums[x] + columnSums[x + 1] + columnSums[x + 2]) / 9u);
    block::spreadRow(means, width, pixel);
}

// A level's row kernels: loading a picture row, and the means of the row above it.
struct RowKernels {
    void (*loadRow)(const Bitmap&, const Grid&, int, std::uint8_t*, CellRow&);
    void (*averageRow)(const CellRow&, const CellRow&, const CellRow&, CellRow&, std::uint8_t*, std::uint8_t*, int);
};

constexpr KernelTable<RowKernels> kRowKernels{
    {SimdLevel::Baseline, {loadPictureRow<noWideBlues>, writeMeans<addRunsBaseline, noWideMeans>}},
    {SimdLevel::Avx2, {loadPictureRow<loadBluesAvx2>, writeMeans<addRunsAvx2, meansAvx2>}},
    {SimdLevel::Avx512, {loadPictureRow<loadBluesAvx512>, writeMeans<addRunsAvx512, meansAvx512>}}};

}  // namespace

SimdLevels boxFilterSimdLevels() { return kRowKernels.levels() | block::spreadRowLevels() | gridStripSimdLevels(); }

// Every mean is taken over the picture's blue bytes as they were before filtering: the rows
// above and below the one being written are held aside before it is overwritten.
void boxFilter(Grid& filterGrid, Bitmap& bitmap) {
    if (bitmap.empty()) return;
    const int width = bitmap.width();
    const int height = bitmap.height();
    filterGrid.ensure(width + 1, height + 1);

    const std::size_t cellCount = std::size_t(width) + 2 + kRoom;
    CellRow above(cellCount, 0), middle(cellCount, 0), below(cellCount, 0), columnSums(cellCount);
    // Two strips of blue bytes: row y + 1 goes into the second while the first, which row y
    // completes, is written to the grid.
    std::vector<std::uint8_t> strips(std::size_t(2 * kStripRows) * width), means(width);
    const auto bluesOf = [&](int y) { return strips.data() + std::size_t(y % (2 * kStripRows)) * width; };
    const RowKernels kernels = kRowKernels.chosen();
    kernels.loadRow(bitmap, filterGrid, 0, bluesOf(0), middle);
    for (int y = 0; y < height; ++y) {
        if (y + 1 < height) kernels.loadRow(bitmap, filterGrid, y + 1, bluesOf(y + 1), below);
        else loadRowBelow(filterGrid, width, height, below);
        kernels.averageRow(above, middle, below, columnSums, means.data(), bitmap.row(y), width);
        above.swap(middle);
        middle.swap(below);
        const int top = y - y % kStripRows;
        if (y % kStripRows == kStripRows - 1 || y + 1 == height)
            writeStripToColumns(bluesOf(top), width, y - top + 1, top, filterGrid);
    }
}

}  // namespace mien
