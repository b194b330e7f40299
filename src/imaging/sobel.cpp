#include "imaging/sobel.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <vector>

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
    const std::uint8_t* pixel = source.row(y) + 2;
    for (int x = 0; x < inside; ++x, pixel += 3) reds[x + 1] = *pixel;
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
    const auto& levels = levelTable();
    const std::size_t columns = std::size_t(lastX) + 3;
    std::vector<std::uint8_t> above(columns), middle(columns), below(columns);
    std::vector<std::int32_t> weighted(columns);
    loadRedRow(source, -1, above);
    loadRedRow(source, 0, middle);
    for (int y = 0; y <= lastY; ++y) {
        loadRedRow(source, y + 1, below);
        for (std::size_t i = 0; i < columns; ++i) weighted[i] = above[i] + 2 * middle[i] + below[i];
        std::uint8_t* pixel = target.row(y);
        for (int x = 0; x <= lastX; ++x, pixel += 3)
            pixel[0] = pixel[1] = pixel[2] = levels[std::abs(weighted[x + 2] - weighted[x])];
        above.swap(middle);
        middle.swap(below);
    }
}

}  // namespace mien
