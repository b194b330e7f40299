#include "imaging/otsu.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "imaging/reverse_gray.h"
#include "imaging/working_copy.h"

namespace mien {

namespace {

using Wide = unsigned __int128;

// (N1 * S0 - N0 * S1)^2 / (N0 * N1) as a whole part and a remainder over the denominator, so that
// two values compare exactly without a product beyond 128 bits.
struct Separation {
    Wide whole = 0;
    Wide remainder = 0;
    Wide denominator = 1;
};

Separation separation(std::uint64_t darkCount, std::uint64_t darkSum, std::uint64_t lightCount,
                      std::uint64_t lightSum) {
    // Both products stay below 254 * N^2 / 4 < 2^63 for N <= 2^28 pixels.
    const std::int64_t difference = std::int64_t(lightCount * darkSum) - std::int64_t(darkCount * lightSum);
    const Wide magnitude = Wide(difference < 0 ? -difference : difference);
    const Wide square = magnitude * magnitude;
    const Wide denominator = Wide(darkCount) * lightCount;
    return {square / denominator, square % denominator, denominator};
}

bool greater(const Separation& a, const Separation& b) {
    if (a.whole != b.whole) return a.whole > b.whole;
    // Remainders lie below their denominators (< 2^54), so these products fit.
    return a.remainder * b.denominator > b.remainder * a.denominator;
}

}  // namespace

LuminanceHistogram luminanceHistogram(const Bitmap& picture) {
    LuminanceHistogram histogram{};
    std::vector<std::uint8_t> levels(std::size_t(std::max(picture.width(), 0)));
    for (int y = 0; y < picture.height(); ++y) {
        grayRow(picture.row(y), picture.width(), levels.data());
        for (const std::uint8_t level : levels) ++histogram[level];
    }
    return histogram;
}

LuminanceHistogram binarizationHistogram(const ImagePane& pane) {
    const Bitmap* bitmap = pane.picture.bitmap();
    return luminanceHistogram(topLeftCopy(bitmap ? *bitmap : Bitmap(), pane.width, pane.height));
}

std::optional<int> otsuThreshold(const LuminanceHistogram& histogram) {
    std::uint64_t totalCount = 0;
    std::uint64_t totalSum = 0;
    for (int level = 0; level < 256; ++level) {
        totalCount += histogram[level];
        totalSum += histogram[level] * level;
    }
    if (totalCount > kOtsuMaxPixels) throw std::length_error("Otsu threshold: more than 2^28 pixels");
    std::optional<int> best;
    Separation bestSeparation;
    std::uint64_t darkCount = 0;
    std::uint64_t darkSum = 0;
    for (int t = 0; t < 256; ++t) {
        darkCount += histogram[t];
        darkSum += histogram[t] * t;
        if (darkCount == 0) continue;
        // The last occupied level: the best split, or this level when every pixel has it.
        if (darkCount == totalCount) return best ? best : t;
        const Separation candidate = separation(darkCount, darkSum, totalCount - darkCount, totalSum - darkSum);
        if (!best || greater(candidate, bestSeparation)) {
            best = t;
            bestSeparation = candidate;
        }
    }
    return std::nullopt;
}

}  // namespace mien
