/*
 * Checks the RGB and YCbCr readings that probeColor gives for a colour. The YCbCr values are
 * compared as the text formatGeneral makes of them, so the tests pin the digits shown and leave
 * room for rounding errors too small to appear.
 */
#include <gtest/gtest.h>

#include "imaging/probe.h"
#include "raster/convert.h"

namespace mien {
namespace {

TEST(ProbeColor, CaptionsMatchTheReferenceTable) {
    struct Case { int r, g, b; const char *y, *cb, *cr; };
    // The Y column follows 16 + 0.257 r + 0.504 g + 0.098 b: for 200, 150, 100 that is 16 + 51.4 +
    // 75.6 + 9.8 = 152.8. Greys have both Cb and Cr at 128.
    const Case cases[] = {
        {0, 0, 0, "16", "128", "128"},
        {255, 255, 255, "235.045", "128", "128"},
        {255, 0, 0, "81.535", "90.26", "239.945"},
        {0, 255, 0, "144.52", "53.795", "34.16"},
        {0, 0, 255, "40.99", "239.945", "109.895"},
        {128, 128, 128, "125.952", "128", "128"},
        {200, 150, 100, "152.8", "98.65", "153.5"},
        {1, 2, 3, "17.559", "128.587", "127.49"},
    };
    for (const auto& c : cases) {
        const ProbeReading reading = probeColor(rgb(c.r, c.g, c.b));
        SCOPED_TRACE(testing::Message() << c.r << "," << c.g << "," << c.b);
        EXPECT_EQ(reading.red, c.r);
        EXPECT_EQ(reading.green, c.g);
        EXPECT_EQ(reading.blue, c.b);
        EXPECT_EQ(formatGeneral(reading.y), c.y);
        EXPECT_EQ(formatGeneral(reading.cb), c.cb);
        EXPECT_EQ(formatGeneral(reading.cr), c.cr);
    }
}

TEST(ProbeColor, OutOfRangeValueReadsAsWhite) {
    // The readings equal the table row for 255, 255, 255, so this value cannot be told from a
    // white pixel by them.
    const ProbeReading reading = probeColor(kOutOfRange);
    EXPECT_EQ(reading.red, 255);
    EXPECT_EQ(reading.green, 255);
    EXPECT_EQ(reading.blue, 255);
    EXPECT_EQ(formatGeneral(reading.y), "235.045");
    EXPECT_EQ(formatGeneral(reading.cb), "128");
    EXPECT_EQ(formatGeneral(reading.cr), "128");
}

}  // namespace
}  // namespace mien
