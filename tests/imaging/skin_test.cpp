/*
 * Checks two skin-colour rules and the segmentation that copies accepted pixels onto white. Each
 * rule has a reference written out in extended arithmetic, and small tables at the bounds pin both
 * the reference and the tested function. The references then judge the segmentation over the
 * colour range and over pictures of mixed sizes, where pixels of the target beyond the source must
 * survive.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "imaging/skin.h"
#include "pixel_compare.h"
#include "simd_levels.h"
#include "test_scale.h"

namespace mien {
namespace {

using SegmentSkinAtEveryLevel = EverySimdLevel;

// Both rules as defined: channels as singles, extended arithmetic, singles where values are kept.
bool referenceHsv(int red, int green, int blue) {
    const float r = float(red), g = float(green), b = float(blue);
    const float maximum = std::max({r, g, b}), minimum = std::min({r, g, b});
    const long double inverse255 = 1.0L / 255;
    // The product is rounded back to single, so a full channel of 255 gives exactly 1 and passes
    // the upper bound.
    const float v = float(maximum * inverse255);
    // Black would divide zero by zero; its saturation is set to 0 instead, which the lower
    // saturation bound rejects.
    const float s = maximum > 0 ? float((static_cast<long double>(maximum) - minimum) / maximum) : 0.0f;
    float h = 0;
    // Equal channels make the root below zero, so hue stays 0 and no division takes place. Such
    // greys still fail, on saturation.
    if (!(r == g && g == b)) {
        const long double rg = static_cast<long double>(r) - g, rb = static_cast<long double>(r) - b,
                          gb = static_cast<long double>(g) - b;
        const double root = std::sqrt(double(rg * rg + rb * gb));
        // For (200, 150, 120) the differences are 50, 80 and 30, the root is sqrt(2500 + 2400) =
        // 70, and acos(65 / 70) is about 0.38 radians, well inside the hue range.
        const double theta = std::acos(double((rg + rb) * 0.5f / root));
        // With more blue than green the angle is mirrored to at least about 3.14. That is beyond
        // 1.388, so no such colour is accepted.
        h = b <= g ? float(theta) : float(2.0f * static_cast<long double>(3.1415926) - theta);
    }
    // The bounds are doubles, so the kept singles are widened for the comparison; single constants
    // could shift a verdict at the edge. The negated form also rejects a NaN.
    if (!(h >= 0.0f && h <= 1.388)) return false;
    if (!(s >= 0.23 && s <= 0.63)) return false;
    return v >= 0.35 && v <= 1.0f;
}

bool referenceYCbCr(int red, int green, int blue) {
    const float r = float(red), g = float(green), b = float(blue);
    // Pure red r gives 128 + r / 2: red 10 reaches the lower bound of 133 exactly, and red 90 the
    // upper bound of 173.
    const float cr = float(0.5f * static_cast<long double>(r) - static_cast<long double>(0.419) * g -
                           static_cast<long double>(0.081) * b + 128.0f);
    const float cb = float(static_cast<long double>(-0.169) * r - static_cast<long double>(0.332) * g +
                           0.5f * static_cast<long double>(b) + 128.0f);
    return cr >= 133.0f && cr <= 173.0f && cb >= 77.0f && cb <= 127.0f;
}

struct Rgb { int red, green, blue; };

// Takes the rule as a function pointer, so one table can serve both the tested function and its
// reference.
void expectVerdicts(bool (*rule)(int, int, int), std::initializer_list<Rgb> colours, bool verdict) {
    for (const auto& c : colours)
        EXPECT_EQ(rule(c.red, c.green, c.blue), verdict) << c.red << "," << c.green << "," << c.blue;
}

TEST(HsvSkin, AcceptsAndRejectsAtItsBounds) {
    // Neighbouring entries of the two lists straddle a bound. Saturation: (100, 77, 77) has 0.23
    // and (100, 78, 78) 0.22; (100, 37, 37) has 0.63 and (100, 36, 36) 0.64. Brightness: 90 / 255
    // is about 0.353 and 89 / 255 about 0.349. Hue: green 113 gives about 1.386 and green 114
    // about 1.397.
    const auto accepted = {Rgb{200, 150, 120}, Rgb{255, 200, 150}, Rgb{220, 180, 140}, Rgb{100, 77, 77},
                           Rgb{100, 37, 37},   Rgb{90, 50, 50},    Rgb{90, 113, 45}};
    const auto rejected = {Rgb{200, 150, 160}, Rgb{100, 36, 36},   Rgb{100, 78, 78}, Rgb{89, 50, 50},
                           Rgb{90, 114, 45},   Rgb{120, 120, 100}, Rgb{255, 255, 255}, Rgb{0, 0, 0}};
    for (auto rule : {hsvSkin, referenceHsv}) {
        expectVerdicts(rule, accepted, true);
        expectVerdicts(rule, rejected, false);
    }
}

TEST(YCbCrSkin, AcceptsAndRejectsAtItsBounds) {
    // (72, 1, 23) sits on the upper cb bound: -12.168 - 0.332 + 11.5 + 128 = 127. Reds 9 and 91 in
    // the rejected list miss the cr range by half a unit, at 132.5 and 173.5.
    const auto accepted = {Rgb{10, 0, 0}, Rgb{90, 0, 0}, Rgb{72, 1, 23}, Rgb{200, 150, 120}, Rgb{100, 77, 77}};
    const auto rejected = {Rgb{9, 0, 0}, Rgb{91, 0, 0}, Rgb{120, 120, 100}, Rgb{255, 255, 255}, Rgb{0, 0, 0}};
    for (auto rule : {ycbcrSkin, referenceYCbCr}) {
        expectVerdicts(rule, accepted, true);
        expectVerdicts(rule, rejected, false);
    }
}

// All 2^24 colours as a 4096 x 4096 picture; the segmentation and the single-colour rules must
// both give the defined verdict for every one.
TEST_P(SegmentSkinAtEveryLevel, EqualsTheDefinedRulesForEveryColour) {
    const int rowStep = test_support::caseStep(15);  // rows 0, 15, .. 4095 of the colours when sampled
    // 4095 is 15 * 273, so a step of 15 gives 274 rows and still ends on the last one.
    const int rows = 4095 / rowStep + 1;
    Bitmap everyColour(4096, rows);
    // The column supplies the low 12 bits of the colour and the row the high 12, so the last pixel
    // is 0xFFFFFF.
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < 4096; ++x) everyColour.setPixel(x, y, TColor(y * rowStep * 4096 + x));
    // Ties each enum value to the single-colour function and the reference that must agree with
    // it.
    const struct { SkinRule rule; bool (*single)(int, int, int); bool (*reference)(int, int, int); } rules[] = {
        {SkinRule::Hsv, hsvSkin, referenceHsv}, {SkinRule::YCbCr, ycbcrSkin, referenceYCbCr}};
    for (const auto& r : rules) {
        Bitmap segmented(4096, rows);
        segmentSkin(everyColour, segmented, r.rule);
        int mismatches = 0;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < 4096; ++x) {
                const TColor colour = everyColour.pixel(x, y);
                const bool expected = r.reference(redOf(colour), greenOf(colour), blueOf(colour));
                const bool single = r.single(redOf(colour), greenOf(colour), blueOf(colour));
                const bool copied = segmented.pixel(x, y) == (expected ? colour : clWhite);
                // The count rises only when a check fails, and only the first ten failures are
                // printed.
                if ((single != expected || !copied) && ++mismatches <= 10)
                    ADD_FAILURE() << redOf(colour) << "," << greenOf(colour) << "," << blueOf(colour);
            }
        EXPECT_EQ(mismatches, 0);
    }
}

// The frame as defined: white over the source's extent, then accepted pixels copied one by one.
void referenceSegment(const Bitmap& source, Bitmap& target, bool (*rule)(int, int, int)) {
    for (int x = 0; x < source.width(); ++x)
        for (int y = 0; y < source.height(); ++y) target.setPixel(x, y, clWhite);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            const TColor colour = source.pixel(x, y);
            if (rule(redOf(colour), greenOf(colour), blueOf(colour))) target.setPixel(x, y, colour);
        }
}

// Skin-like tones mixed with arbitrary colours, so that both verdicts occur often.
Bitmap mixedPicture(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    Bitmap picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int red = 80 + int(random() % 176);
            // Green never exceeds red, which keeps these tones on the reddish side where
            // acceptance is likely.
            const int green = int(random() % (red + 1));
            const int blue = int(random() % (green + 20));
            picture.setPixel(x, y, random() % 4 == 0 ? TColor(random() & 0xFFFFFF) : rgb(red, green, blue));
        }
    return picture;
}

TEST_P(SegmentSkinAtEveryLevel, MatchesThePixelByPixelFrame) {
    // The sources are in turn larger than the target, smaller, equal, narrow but too tall, and
    // wide but too short.
    const struct { int sourceWidth, sourceHeight, targetWidth, targetHeight; } cases[] = {
        {512, 512, 240, 320}, {100, 100, 240, 320}, {240, 320, 240, 320}, {7, 400, 240, 320}, {300, 5, 20, 20},
    };
    unsigned seed = 1;
    for (const auto& c : cases)
        for (const SkinRule rule : {SkinRule::Hsv, SkinRule::YCbCr}) {
            const Bitmap source = mixedPicture(c.sourceWidth, c.sourceHeight, seed);
            // The target starts as noise, so a pixel that should have been whitened or left alone
            // shows up in the comparison.
            Bitmap target = mixedPicture(c.targetWidth, c.targetHeight, seed + 50);
            // Must be copied before segmentSkin runs, so that both results grow from the same
            // starting pixels.
            Bitmap expected = target.copy();
            segmentSkin(source, target, rule);
            referenceSegment(source, expected, rule == SkinRule::Hsv ? referenceHsv : referenceYCbCr);
            EXPECT_TRUE(test_support::samePixelsAs(target, expected)) << c.sourceWidth << "x" << c.sourceHeight << " into "
                                                      << c.targetWidth << "x" << c.targetHeight;
            ++seed;
        }
}

TEST(SegmentSkin, SmallSourceLeavesTheRestOfTheFrame) {
    const Bitmap source = mixedPicture(100, 100, 3);
    Bitmap target = mixedPicture(240, 320, 4);
    const Bitmap before = target.copy();
    segmentSkin(source, target, SkinRule::YCbCr);
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 240; ++x) {
            if (x < 100 && y < 100) {
                const TColor colour = source.pixel(x, y);
                const bool skin = ycbcrSkin(redOf(colour), greenOf(colour), blueOf(colour));
                ASSERT_EQ(target.pixel(x, y), skin ? colour : clWhite) << x << "," << y;
            } else {
                // Outside the 100 x 100 corner neither the white fill nor the copying may reach.
                ASSERT_EQ(target.pixel(x, y), before.pixel(x, y)) << x << "," << y;
            }
        }
}

// Each call whitens the frame before copying, so skin found by the first rule alone must not
// remain after the second.
TEST(SegmentSkin, SecondRuleReplacesTheFirstRulesResult) {
    const Bitmap source = mixedPicture(240, 320, 5);
    Bitmap both(240, 320), ycbcrOnly(240, 320);
    segmentSkin(source, both, SkinRule::Hsv);
    segmentSkin(source, both, SkinRule::YCbCr);
    segmentSkin(source, ycbcrOnly, SkinRule::YCbCr);
    EXPECT_TRUE(test_support::samePixelsAs(both, ycbcrOnly));
}

// The white fill covers the source's extent, which is nothing here, so not even one pixel turns
// white.
TEST(SegmentSkin, EmptySourceTouchesNothing) {
    Bitmap target = mixedPicture(240, 320, 6);
    const Bitmap before = target.copy();
    segmentSkin(Bitmap(), target, SkinRule::Hsv);
    EXPECT_TRUE(test_support::samePixelsAs(target, before));
}

MIEN_AT_EVERY_SIMD_LEVEL(SegmentSkinAtEveryLevel, skinSimdLevels());

}  // namespace
}  // namespace mien
