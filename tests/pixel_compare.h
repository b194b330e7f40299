#pragma once
// Bitmap comparison for the tests: on a mismatch it says what differs, the sizes or the first
// differing pixel with its channel and both values.
#include <gtest/gtest.h>

#include "raster/bitmap.h"

namespace mien::test_support {

inline ::testing::AssertionResult samePixelsAs(const Bitmap& actual, const Bitmap& expected) {
    if (actual.width() != expected.width() || actual.height() != expected.height())
        return ::testing::AssertionFailure() << "size " << actual.width() << " x " << actual.height()
                                             << ", expected " << expected.width() << " x " << expected.height();
    static constexpr const char* kChannels[] = {"blue", "green", "red"};
    for (int y = 0; y < actual.height(); ++y) {
        const std::uint8_t* got = actual.row(y);
        const std::uint8_t* wanted = expected.row(y);
        for (int at = 0; at < 3 * actual.width(); ++at)
            if (got[at] != wanted[at])
                return ::testing::AssertionFailure()
                       << "first differing pixel x=" << at / 3 << " y=" << y << " channel " << kChannels[at % 3]
                       << ": expected " << int(wanted[at]) << ", actual " << int(got[at]);
    }
    return ::testing::AssertionSuccess() << "same " << actual.width() << " x " << actual.height() << " pixels";
}

}  // namespace mien::test_support
