/*
 * Pins the numeric conversions of raster/convert.h at their edges: a long double or an int
 * narrowed to fewer bits, integer text parsed, and a number printed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "raster/convert.h"
#include "raster/failure.h"

namespace mien {
namespace {

TEST(TruncToInt32, TruncatesTowardZeroAndKeepsLow32Bits) {
    // The low 32 bits are read as signed, so 2^31, which sets only the sign bit, comes out as the
    // minimum. NaN and infinity must give 0.
    struct Case { long double value; std::int32_t expected; };
    const Case cases[] = {
        {2.9L, 2}, {-2.9L, -2}, {254.9999L, 254}, {255.99L, 255}, {0.0L, 0},
        {4294967296.0L + 5, 5},                       // 2^32 + 5 keeps its low bits
        {2147483648.0L, std::numeric_limits<std::int32_t>::min()},
        {9223372036854775808.0L, 0},                  // 2^63 gives 0
        {-9223372036854775808.0L, 0},
        {std::numeric_limits<long double>::quiet_NaN(), 0},
        {std::numeric_limits<long double>::infinity(), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(truncToInt32(c.value), c.expected) << double(c.value);
}

TEST(StoreByte, KeepsLow8Bits) {
    EXPECT_EQ(storeByte(256), 0);
    // 300 - 256 leaves 44; -1 has all its bits set, so its low byte is 255.
    EXPECT_EQ(storeByte(300), 44);
    EXPECT_EQ(storeByte(-1), 255);
    EXPECT_EQ(storeByte(255), 255);
}

TEST(StrToInt, AcceptsPlatformFormsAndNamesTheTextOnFailure) {
    EXPECT_EQ(strToInt("110"), 110);
    EXPECT_EQ(strToInt("-7"), -7);
    EXPECT_EQ(strToInt("  42"), 42);
    EXPECT_EQ(strToInt("$1F"), 31);
    EXPECT_EQ(strToInt("0x10"), 16);
    // Blanks are accepted before the number but not after it, and 99999999999 is beyond the 32-bit
    // range.
    for (const char* bad : {"GOGO", "Edit6", "", "12 ", "1.5", "99999999999", "-"}) {
        try {
            strToInt(bad);
            // Reached only when nothing was thrown, which would otherwise pass unnoticed.
            ADD_FAILURE() << bad;
        } catch (const Failure& f) {
            EXPECT_EQ(std::string(f.what()), std::string("'") + bad + "' is not a valid integer value");
        }
    }
}

TEST(FormatGeneral, FifteenSignificantDigitsWithoutTrailingZeros) {
    EXPECT_EQ(formatGeneral(16.0L), "16");
    // 65.535 + 128.52 + 24.99 + 16; rounding error past the fifteenth digit must not show.
    EXPECT_EQ(formatGeneral(0.257 * 255 + 0.504 * 255 + 0.098 * 255 + 16), "235.045");
    EXPECT_EQ(formatGeneral(90.26L, ','), "90,26");
}

}  // namespace
}  // namespace mien
