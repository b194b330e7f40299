/*
 * Runs the face detector over real photos, noise and blank pictures, and checks both what it finds
 * and what it must not report. Photos are decoded, resampled to each size the program works at and
 * passed to one shared detector. Faces are judged by their overlap with boxes marked by hand, eyes
 * and mouth by their place within the face. The last test builds its own detector, since it is
 * about a folder that cannot be loaded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

#include "detect/feature_detector.h"
#include "detect/photo.h"
#include "raster/failure.h"
#include "raster/resample.h"
#include "failure_text.h"

namespace mien {
namespace {

using test_support::loadPhoto;

std::string photoPath(const std::string& name) { return std::string(MIEN_SOURCE_ROOT) + "/" + name; }

// The photo resampled as Open resamples it, to any of the sizes the program works at.
Bitmap atSize(const Bitmap& photo, int width, int height) {
    // Width and height are scaled independently, so an upright photo is squeezed at 512 x 512;
    // scaled() treats the true boxes the same way.
    return *ResampleToFrame(photo, photo.width(), photo.height(), width, height);
}

TRect scaled(const TRect& box, int fromWidth, int fromHeight, int toWidth, int toHeight) {
    // Multiplying before dividing keeps the precision in integer arithmetic: an edge at 105 in a
    // photo 300 wide lands on 105 * 240 / 300 = 84, whereas 240 / 300 alone would be 0.
    return {box.left * toWidth / fromWidth, box.top * toHeight / fromHeight, box.right * toWidth / fromWidth,
            box.bottom * toHeight / fromHeight};
}

double intersectionOverUnion(const TRect& a, const TRect& b) {
    // Boxes that lie apart give a negative extent, which is held at 0 so that two negatives cannot
    // multiply into a false overlap.
    const int width = std::max(0, std::min(a.right, b.right) - std::max(a.left, b.left));
    const int height = std::max(0, std::min(a.bottom, b.bottom) - std::max(a.top, b.top));
    const double common = double(width) * height;
    // The common area is in both boxes' areas, so it is subtracted once. Two 100 x 100 boxes
    // shifted by 50 share 5000 of 15000 pixels, which gives 0.33.
    return common / (double(a.width()) * a.height() + double(b.width()) * b.height() - common);
}

struct Size {
    int width, height;
};

// The program's sizes: the working frame, the largest picture the mask holds (640 x 480, or
// 480 x 640 for a photo taken upright) and 512 x 512; and the photo's own size.
std::vector<Size> programSizes(const Bitmap& photo) {
    // A square photo counts as not upright and gets 640 x 480.
    const Size large = photo.height() > photo.width() ? Size{480, 640} : Size{640, 480};
    return {{photo.width(), photo.height()}, {kFrameWidth, kFrameHeight}, large, {512, 512}};
}

const FeatureDetector& detector() {
    // Built on first use and kept for the whole run, so the cascade files are loaded once rather
    // than for every picture.
    static const FeatureDetector shared;
    return shared;
}

TEST(FeatureDetector, FindsTheFaceInPortraitsAtTheProgramsSizes) {
    // The true face boxes, hairline to chin and cheek to cheek, marked by hand on the photos.
    const struct {
        const char* file;
        TRect face;
    } portraits[] = {
        {"tests/data/photos/man-white-shirt.jpg", {105, 70, 225, 210}},
        {"tests/data/photos/man-smiling.jpg", {148, 105, 290, 262}},
        {"tests/data/photos/man-goatee.jpg", {92, 102, 240, 300}},
        {"tests/data/photos/man-glasses.jpg", {40, 150, 345, 520}},
    };
    for (const auto& portrait : portraits) {
        const Bitmap photo = loadPhoto(photoPath(portrait.file));
        for (const Size size : programSizes(photo)) {
            const std::vector<DetectedFace> faces = detector().detect(atSize(photo, size.width, size.height));
            // The hand-marked box is in the photo's own pixels, the found one in the resampled
            // picture's; they can be compared only after this scaling.
            const TRect truth = scaled(portrait.face, photo.width(), photo.height(), size.width, size.height);
            // An assertion rather than an expectation, because faces[0] is read next and must
            // exist. It also rejects a second, false face beside the true one.
            ASSERT_EQ(faces.size(), 1u) << portrait.file << " at " << size.width << "x" << size.height;
            const double overlap = intersectionOverUnion(faces[0].face, truth);
            std::printf("%s at %dx%d: IoU %.3f\n", portrait.file, size.width, size.height, overlap);
            EXPECT_GE(overlap, 0.5) << portrait.file << " at " << size.width << "x" << size.height;
        }
    }
}

TEST(FeatureDetector, FeaturesLieWhereTheFaceHasThem) {
    for (const char* file : {"tests/data/photos/man-white-shirt.jpg", "tests/data/photos/man-smiling.jpg",
                             "tests/data/photos/man-goatee.jpg"}) {
        const Bitmap frame = atSize(loadPhoto(photoPath(file)), kFrameWidth, kFrameHeight);
        const std::vector<DetectedFace> faces = detector().detect(frame);
        ASSERT_EQ(faces.size(), 1u) << file;
        const DetectedFace& found = faces[0];
        const TRect& face = found.face;
        const int middleX = (face.left + face.right) / 2;
        const int middleY = (face.top + face.bottom) / 2;
        ASSERT_EQ(found.eyes.size(), 2u) << file;
        // The eyes must come in order from left to right in the picture: the centre of the first
        // lies left of the face's middle, that of the second on it or to the right.
        EXPECT_LT((found.eyes[0].left + found.eyes[0].right) / 2, middleX) << file;
        EXPECT_GE((found.eyes[1].left + found.eyes[1].right) / 2, middleX) << file;
        for (const TRect& eye : found.eyes) {
            EXPECT_GE(eye.left, face.left) << file;
            EXPECT_LE(eye.right, face.right) << file;
            EXPECT_LT((eye.top + eye.bottom) / 2, middleY) << file;
        }
        ASSERT_TRUE(found.mouth.has_value()) << file;
        EXPECT_GT((found.mouth->top + found.mouth->bottom) / 2, middleY) << file;
        EXPECT_LE(found.mouth->bottom, face.bottom) << file;
    }
}

TEST(FeatureDetector, ReportsNothingOnPhotosWithoutAFace) {
    for (const char* file : {"assets/baboon.jpg", "tests/data/photos/fruits.jpg", "tests/data/photos/building.jpg",
                             "tests/data/photos/squirrel.jpg", "tests/data/photos/starry-night.jpg",
                             "tests/data/photos/smarties.jpg"}) {
        const Bitmap photo = loadPhoto(photoPath(file));
        for (const Size size : programSizes(photo))
            EXPECT_TRUE(detector().detect(atSize(photo, size.width, size.height)).empty())
                << file << " at " << size.width << "x" << size.height;
    }
}

// Pixel noise, and blotches of noise (each random value held over a square) that come nearer
// the scale of a face's light and dark parts.
Bitmap noise(int width, int height, int blotch, unsigned seed) {
    // A fixed seed gives the same picture on every run, so a false detection can be reproduced.
    std::mt19937 random(seed);
    Bitmap picture(width, height);
    // One more column and row than the whole squares, to cover a remainder at the right or bottom
    // when the size is no multiple of the blotch.
    std::vector<TColor> values(std::size_t((width / blotch + 1) * (height / blotch + 1)));
    for (TColor& value : values) value = random() & 0xFFFFFF;
    // Each pixel looks up the value of its square, row by row. With width 240 and blotch 16 a row
    // has 16 values, so pixel (35, 18) takes value 1 * 16 + 2 = 18.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, values[std::size_t(y / blotch * (width / blotch + 1) + x / blotch)]);
    return picture;
}

TEST(FeatureDetector, ReportsNothingOnNoiseOrPlainPictures) {
    for (const Size size : {Size{240, 320}, Size{640, 480}, Size{512, 512}}) {
        for (const int blotch : {1, 2, 4, 8, 16})
            EXPECT_TRUE(detector().detect(noise(size.width, size.height, blotch, unsigned(blotch))).empty())
                << size.width << "x" << size.height << " blotch " << blotch;
        EXPECT_TRUE(detector().detect(Bitmap(size.width, size.height)).empty());
    }
    // A picture without pixels is valid input and gives an empty list, not a failure.
    EXPECT_TRUE(detector().detect(Bitmap()).empty());
}

TEST(FeatureDetector, FolderWithoutTheCascadesFails) {
    // The constructor itself loads the cascades, so the failure comes before any picture is given.
    // The message names the full path of the file that could not be opened.
    const std::string message = test_support::failureOf([] { FeatureDetector("/nonexistent/cascades"); });
    EXPECT_EQ(message, "Cannot open file /nonexistent/cascades/haarcascade_frontalface_alt2.xml");
}

}  // namespace
}  // namespace mien
