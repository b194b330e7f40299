#include "imaging/sobel.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <vector>

#include "imaging/pixel_block.h"
#include "raster/convert.h"

namespace mien {

namespace {

constexpr int kScanRows = 512;
constexpr int kMaxResponse = 1020;
constexpr std::uint8_t kOutsideRed = 255;

const std::array<std::uint8_t, kMaxResponse + 1>& levelTable() {
    static const auto table = [] {
        std::array<std::uint8_t, kMaxResponse + 1> levels{};
        for (int g = 0; g <= kMaxResponse; ++g) levels[g] = sobelLevel(g);
        return levels;
    }();
    return table;
}

// Red values of columns -1 .. columns - 2 of source row y (entry i is column i - 1), 255 where
// the read falls outside the source.
void loadRedRow(const Bitmap& source, int y, std::vector<std::uint8_t>& reds) {
    std::fill(reds.begin(), reds.end(), kOutsideRed);
    if (y < 0 || y >= source.height()) return;
    const int inside = std::min<int>(source.width(), int(reds.size()) - 1);
    const std::uint8_t* pixel = source.row(y);
    int x = 0;
    for (; x + block::kPixels <= inside; x += block::kPixels, pixel += 3 * block::kPixels)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(reds.data() + x + 1), block::load(pixel).red);
    for (; x < inside; ++x, pixel += 3) reds[x + 1] = pixel[2];
}

// Levels of 8 responses: g = 0 gives 0, and otherwise g * k lies just below 10 g / 13, so its
// truncation is (10 g - 1) / 13, here as a multiplication by 2^19 / 13 rounded up (exact up to
// 10 g - 1 = 10199); the byte packing limits it to 255.
__m128i levels8(__m128i right, __m128i left) {
    const __m128i g = _mm_abs_epi16(_mm_sub_epi16(right, left));
    const __m128i tenTimesLess1 = _mm_subs_epu16(_mm_mullo_epi16(g, _mm_set1_epi16(10)), _mm_set1_epi16(1));
    return _mm_srli_epi16(_mm_mulhi_epu16(tenTimesLess1, _mm_set1_epi16(short(40330))), 3);
}

// Edge pixels X = 0 .. count - 1 of one row from the weighted sums (entry i is column i - 1).
void writeLevels(const std::vector<std::int16_t>& weighted, int count, std::uint8_t* pixel) {
    const auto& levels = levelTable();
    const auto at = [&](int i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(weighted.data() + i)); };
    int x = 0;
    for (; x + block::kPixels <= count; x += block::kPixels, pixel += 3 * block::kPixels) {
        const __m128i sixteen = _mm_packus_epi16(levels8(at(x + 2), at(x)), levels8(at(x + 10), at(x + 8)));
        for (int part = 0; part < 3; ++part) block::storePart(pixel, part, block::spread(sixteen, part));
    }
    for (; x < count; ++x, pixel += 3) pixel[0] = pixel[1] = pixel[2] = levels[std::abs(weighted[x + 2] - weighted[x])];
}

}  // namespace

std::uint8_t sobelLevel(int g) {
    static const long double k = 1.0L / static_cast<long double>(1.3);
    const std::int32_t level = truncToInt32(static_cast<long double>(g) * k);
    return std::uint8_t(std::min(level, 255));
}

// Only positions inside target are computed: X = 0 .. min(source height, target width - 1),
// Y = 0 .. min(511, target height - 1). Gx at X is the difference of the vertically weighted
// sums of columns X + 1 and X - 1.
void sobelEdgeMap(const Bitmap& source, Bitmap& target) {
    const int lastX = std::min(source.height(), target.width() - 1);
    const int lastY = std::min(kScanRows, target.height()) - 1;
    if (lastX < 0 || lastY < 0) return;
    const std::size_t columns = std::size_t(lastX) + 3;
    std::vector<std::uint8_t> above(columns), middle(columns), below(columns);
    std::vector<std::int16_t> weighted(columns);
    loadRedRow(source, -1, above);
    loadRedRow(source, 0, middle);
    for (int y = 0; y <= lastY; ++y) {
        loadRedRow(source, y + 1, below);
        for (std::size_t i = 0; i < columns; ++i) weighted[i] = std::int16_t(above[i] + 2 * middle[i] + below[i]);
        writeLevels(weighted, lastX + 1, target.row(y));
        above.swap(middle);
        middle.swap(below);
    }
}

SimdLevels sobelSimdLevels() { return {SimdLevel::Baseline}; }

}  // namespace mien
