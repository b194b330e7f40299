/*
 * Checks which messages get a closing period when they are shown.
 */
#include <gtest/gtest.h>

#include "raster/failure.h"

namespace mien {
namespace {

TEST(WithClosingPeriod, AddsAPeriodOnlyAfterCharactersThatSortAfterIt) {
    // The period is 46 in ASCII. ')' is 41, '!' 33 and a blank 32, so those stay; the last UTF-8
    // byte of the Chinese text is above 127 and must count as later.
    const std::pair<const char*, const char*> cases[] = {
        {"Bitmap image is not valid", "Bitmap image is not valid."},
        {"Unknown picture file extension (.JPG)", "Unknown picture file extension (.JPG)"},
        {"Already ends.", "Already ends."},
        {"Wow!", "Wow!"},
        {"Trailing blank ", "Trailing blank "},
        {"", ""},
        {"'GOGO' is not a valid integer value", "'GOGO' is not a valid integer value."},
        {"檔案", "檔案."},
    };
    for (const auto& [message, shown] : cases) EXPECT_EQ(msg::withClosingPeriod(message), shown) << message;
}

}  // namespace
}  // namespace mien
