/*
 * Checks how detected faces become marks: positions in a photo of any size are scaled to the 240 x
 * 320 working frame, each axis on its own. The conversion is tested first for points, then for
 * boxes, and last inside faceMarks, which leaves the two corners in photo pixels and scales the
 * landmarks alone.
 */
#include <gtest/gtest.h>

#include "detect/face_marks.h"

namespace mien {
namespace {

// Used through EXPECT_TRUE, because EXPECT_EQ compares inside gtest's own templates, where an
// operator in this unnamed namespace is not found.
bool operator==(const TRect& a, const TRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(FaceMarks, PhotoPixelsGoToTheFramePixelThatSamplesThem) {
    const struct {
        TPoint photo;
        int width, height;
        TPoint frame;
    } cases[] = {
        {{17, 300}, 240, 320, {17, 300}},    // the frame's own size: unchanged
        {{239, 319}, 480, 640, {119, 159}},  // twice as large: halved, rounded down
        {{479, 639}, 480, 640, {239, 319}},  // the last pixel stays inside the frame
        {{100, 100}, 320, 240, {75, 133}},   // 100 * 240 / 320 = 75, 100 * 320 / 240 = 133.3
        {{0, 0}, 5000, 7000, {0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(photoToFrame(c.photo, c.width, c.height), c.frame);
}

TEST(FaceMarks, BoxesKeepEveryFramePixelThatSamplesInside) {
    // Left and top round down, the excluded right and bottom edges round up.
    EXPECT_TRUE(photoToFrame(TRect{10, 10, 110, 90}, 480, 640) == (TRect{5, 5, 55, 45}));
    // 11 / 2 = 5.5 goes down to 5, while 111 / 2 = 55.5 and 91 / 2 = 45.5 go up to 56 and 46.
    EXPECT_TRUE(photoToFrame(TRect{11, 11, 111, 91}, 480, 640) == (TRect{5, 5, 56, 46}));
    EXPECT_TRUE(photoToFrame(TRect{0, 0, 480, 640}, 480, 640) == (TRect{0, 0, 240, 320}));
    EXPECT_TRUE(photoToFrame(TRect{3, 4, 50, 60}, 240, 320) == (TRect{3, 4, 50, 60}));
}

TEST(FaceMarks, CornersInThePhotoLandmarksInTheFrame) {
    DetectedFace face{{100, 120, 300, 320}, {{140, 170, 180, 210}, {220, 172, 260, 212}}, TRect{160, 260, 240, 300}};
    const FaceMarks marks = faceMarks(face, 480, 640);
    EXPECT_EQ(marks.firstCorner, (TPoint{100, 120}));
    EXPECT_EQ(marks.secondCorner, (TPoint{300, 320}));
    // Eye centres (160, 190) and (240, 192); mouth corners (160, 280) and (239, 280): halved.
    const std::vector<TPoint> expected = {{80, 95}, {120, 96}, {80, 140}, {119, 140}};
    EXPECT_EQ(marks.landmarks, expected);
}

TEST(FaceMarks, OnlyTheFeaturesFound) {
    const DetectedFace noFeatures{{0, 0, 240, 320}, {}, std::nullopt};
    EXPECT_TRUE(faceMarks(noFeatures, 240, 320).landmarks.empty());
    // The right edge is excluded, so the second mouth corner is at 160 - 1 = 159; both lie at mid
    // height, (200 + 240) / 2 = 220.
    const DetectedFace mouthOnly{{0, 0, 240, 320}, {}, TRect{80, 200, 160, 240}};
    const std::vector<TPoint> corners = {{80, 220}, {159, 220}};
    EXPECT_EQ(faceMarks(mouthOnly, 240, 320).landmarks, corners);
}

}  // namespace
}  // namespace mien
