#pragma once
// The region-grow steps written out plainly, for the tests that compare the command with them.
#include <cstdint>

#include "imaging/region_grow.h"

namespace mien::test_support {

inline constexpr int kW = kGrowFrameWidth;
inline constexpr int kH = kGrowFrameHeight;

// The smoothing exactly as described for the region-grow command: plain sweeps over the frame
// area, each pass reading the snapshot and writing the mask.
inline void referenceSmooth(Grid& mask, Grid& snapshot) {
    const auto copyFrame = [&] {
        for (int x = 0; x < kW; ++x)
            for (int r = 0; r < kH; ++r) snapshot.at(x, r) = mask.at(x, r);
    };
    const auto anyInBlock = [&](int x, int r, std::int32_t value) {
        for (int i = x - 2; i <= x + 2; ++i)
            for (int j = r - 2; j <= r + 2; ++j)
                if (snapshot.at(i, j) == value) return true;
        return false;
    };
    for (int iteration = 0; iteration < 20; ++iteration) {
        copyFrame();
        for (int x = 2; x <= 237; ++x)
            for (int r = 2; r <= 317; ++r)
                if (snapshot.at(x, r) == 128 && anyInBlock(x, r, 255)) mask.at(x, r) = 255;
        copyFrame();
        for (int x = 2; x <= 237; ++x)
            for (int r = 2; r <= 317; ++r)
                if (snapshot.at(x, r) == 255 && anyInBlock(x, r, 128)) mask.at(x, r) = 128;
    }
}

inline bool sameCells(const Grid& a, const Grid& b) {
    if (a.columns() != b.columns() || a.rows() != b.rows()) return false;
    for (int x = 0; x < a.columns(); ++x)
        for (int r = 0; r < a.rows(); ++r)
            if (a.at(x, r) != b.at(x, r)) return false;
    return true;
}

inline int countValue(const Grid& grid, std::int32_t value) {
    int count = 0;
    for (int x = 0; x < grid.columns(); ++x)
        for (int r = 0; r < grid.rows(); ++r) count += grid.at(x, r) == value;
    return count;
}

}  // namespace mien::test_support
