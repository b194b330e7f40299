/*
 * Checks the automatic threshold against a slow reference and the histograms it is computed from
 * against hand counts. bruteForceOtsu works from a plain list of levels, otsuThreshold from a
 * histogram; histogramOf and levelsOf put the same data into both forms. The reference is first
 * held to cases worked by hand and then used to judge random levels, scaled counts and random
 * pictures. The last test covers the histogram of a pane, whose size may differ from that of its
 * picture.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "imaging/otsu.h"
#include "imaging/reverse_gray.h"

namespace mien {
namespace {

using Wide = unsigned __int128;

// The definition taken literally: every t with both classes non-empty, each class counted from
// the levels themselves, values compared by cross-multiplication (exact for small inputs).
std::optional<int> bruteForceOtsu(const std::vector<int>& levels) {
    std::optional<int> best;
    Wide bestSquare = 0, bestDenominator = 1;
    for (int t = 0; t < 256; ++t) {
        std::int64_t darkCount = 0, darkSum = 0, lightCount = 0, lightSum = 0;
        for (const int level : levels) {
            if (level <= t) {
                ++darkCount;
                darkSum += level;
            } else {
                ++lightCount;
                lightSum += level;
            }
        }
        // A class without levels has no mean, and its zero count would make the denominator zero.
        if (darkCount == 0 || lightCount == 0) continue;
        // This is the difference of the two class means multiplied by both counts, which keeps it
        // an integer. Its square over darkCount * lightCount is the separation being maximised.
        // For {10, 200} at t = 10 it is 1 * 10 - 1 * 200 = -190, giving 36100 / 1.
        const std::int64_t difference = lightCount * darkSum - darkCount * lightSum;
        const Wide magnitude = Wide(difference < 0 ? -difference : difference);
        const Wide square = magnitude * magnitude;
        const Wide denominator = Wide(darkCount) * Wide(lightCount);
        // Compares square / denominator with the best fraction so far without dividing. Being
        // strictly greater keeps the smallest t when several separate equally well.
        if (!best || square * bestDenominator > bestSquare * denominator) {
            best = t;
            bestSquare = square;
            bestDenominator = denominator;
        }
    }
    // If all levels are equal, no t leaves both classes filled, and that level itself is the
    // answer. An empty list has no threshold.
    if (!best && !levels.empty()) return levels.front();
    return best;
}

LuminanceHistogram histogramOf(const std::vector<int>& levels) {
    LuminanceHistogram histogram{};
    // The level is used directly as an index, so it must be within 0 to 255.
    for (const int level : levels) ++histogram[level];
    return histogram;
}

std::vector<int> levelsOf(const Bitmap& picture) {
    std::vector<int> levels;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const TColor colour = picture.pixel(x, y);
            // The same grey conversion as the histogram under test has to use, or the two sides
            // would be judging different data.
            levels.push_back(grayLevel(redOf(colour), greenOf(colour), blueOf(colour)));
        }
    return levels;
}

TEST(Otsu, SmallCasesByHand) {
    const struct {
        std::vector<int> levels;
        std::optional<int> threshold;
    } cases[] = {
        {{}, std::nullopt},
        {{0}, 0},
        {{254, 254, 254}, 254},
        {{77, 77}, 77},
        {{10, 200}, 10},               // every t in 10 ... 199 separates alike: the smallest
        {{0, 0, 0, 100, 254}, 100},    // 916^2 / 4 for {0,0,0,100} | {254} beats 1062^2 / 6
        {{0, 10, 20, 200, 210, 220}, 20},
        {{0, 1, 1, 1, 1, 1, 1, 1, 1, 254}, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(otsuThreshold(histogramOf(c.levels)), c.threshold) << ::testing::PrintToString(c.levels);
        // The reference has to pass the hand-worked cases too, since the random tests rely on it.
        EXPECT_EQ(bruteForceOtsu(c.levels), c.threshold) << ::testing::PrintToString(c.levels);
    }
}

TEST(Otsu, MatchesTheDefinitionOnRandomLevels) {
    // A fixed seed gives the same levels on each run, so a failure can be repeated.
    std::mt19937 random(5);
    for (int round = 0; round < 400; ++round) {
        const int count = 1 + int(random() % 60);
        // Few distinct levels make ties between separations likely.
        const int spread = round % 2 ? 255 : 4;
        // Base plus offset stays at 254 or below: a spread of 255 forces base 0 with offsets up to
        // 254, and a spread of 4 allows base 251 with offsets up to 3. White also reads as 254,
        // the top level in these tests.
        const int base = int(random() % (256 - spread));
        std::vector<int> levels;
        for (int k = 0; k < count; ++k) levels.push_back(base + int(random() % spread));
        ASSERT_EQ(otsuThreshold(histogramOf(levels)), bruteForceOtsu(levels)) << ::testing::PrintToString(levels);
    }
}

TEST(Otsu, ScalingEveryCountKeepsTheThreshold) {
    // Scaling all counts by k scales every separation by k^2: the threshold stays, and a
    // histogram near the pixel limit exercises the exact comparison at its widest.
    std::mt19937 random(6);
    for (int round = 0; round < 20; ++round) {
        std::vector<int> levels;
        for (int k = 0; k < 200; ++k) levels.push_back(int(random() % 255));
        LuminanceHistogram scaled = histogramOf(levels);
        // The list has 200 levels, so this factor brings the total to the pixel limit or, through
        // the integer division, just below it.
        for (std::uint64_t& count : scaled) count *= kOtsuMaxPixels / 200;
        // The reference runs on the unscaled list; listing each scaled pixel one by one would take
        // far too long.
        EXPECT_EQ(otsuThreshold(scaled), bruteForceOtsu(levels));
    }
}

TEST(Otsu, RefusesMoreThanThePixelLimit) {
    LuminanceHistogram histogram{};
    // One bin holds the full limit and the other adds a single pixel, so the total is over by
    // exactly one.
    histogram[0] = kOtsuMaxPixels;
    histogram[254] = 1;
    EXPECT_THROW(otsuThreshold(histogram), std::length_error);
}

TEST(Otsu, HistogramCountsTheBinarizationLuminance) {
    Bitmap picture(3, 2);
    picture.setPixel(0, 0, clWhite);                // 254
    // Equal channels come out one lower here: 128 reads as 127, 255 as 254 and 1 as 0. A histogram
    // of the plain channel values would land in other bins.
    picture.setPixel(1, 0, rgb(128, 128, 128));     // 127
    picture.setPixel(2, 0, rgb(200, 150, 100));     // 159
    picture.setPixel(0, 1, rgb(1, 1, 1));           // 0
    picture.setPixel(1, 1, rgb(1, 1, 1));
    picture.setPixel(2, 1, clWhite);
    LuminanceHistogram expected{};
    expected[254] = 2;
    expected[127] = 1;
    expected[159] = 1;
    expected[0] = 2;
    EXPECT_EQ(luminanceHistogram(picture), expected);
    // A picture without pixels gives a histogram of zeros rather than a failure.
    EXPECT_EQ(luminanceHistogram(Bitmap()), LuminanceHistogram{});
}

TEST(Otsu, MatchesTheDefinitionOnRandomPictures) {
    std::mt19937 random(7);
    for (const auto& [width, height] : {std::pair{240, 320}, std::pair{37, 5}}) {
        Bitmap picture(width, height);
        // The mask keeps the three colour bytes and clears the top one.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) picture.setPixel(x, y, random() & 0xFFFFFF);
        EXPECT_EQ(otsuThreshold(luminanceHistogram(picture)), bruteForceOtsu(levelsOf(picture)));
    }
}

TEST(Otsu, PaneHistogramCountsWhatBinarizationReads) {
    // The pane's size decides: a larger pane adds white (254), a smaller one crops.
    ImagePane pane(0, 0, 3, 2);
    Bitmap picture(2, 1);
    picture.setPixel(0, 0, clBlack);
    picture.setPixel(1, 0, rgb(128, 128, 128));
    pane.picture.set(std::move(picture));
    LuminanceHistogram expected{};
    expected[0] = 1;
    expected[127] = 1;
    expected[254] = 4;
    EXPECT_EQ(binarizationHistogram(pane), expected);
    // Shrinking the pane to 1 x 1 leaves the black pixel at (0, 0); the grey one no longer counts,
    // though the picture is unchanged.
    pane.width = 1;
    pane.height = 1;
    expected = {};
    expected[0] = 1;
    EXPECT_EQ(binarizationHistogram(pane), expected);
    // A pane without a picture reads as all white, and a single level is its own threshold, hence
    // 254.
    ImagePane empty(0, 0, 240, 320);
    EXPECT_EQ(binarizationHistogram(empty)[254], 240u * 320u);
    EXPECT_EQ(otsuThreshold(binarizationHistogram(empty)), 254);
}

}  // namespace
}  // namespace mien
