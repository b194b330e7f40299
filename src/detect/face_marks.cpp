/*
 * Converts detection boxes from photo pixels to frame pixels and derives a face's corner points
 * and landmarks. Near edges round down and far edges round up, so a mapped box covers all of its
 * source. Photo sides are divisors and must not be zero.
 */
#include "detect/face_marks.h"

#include <cstdint>

#include "raster/resample.h"

namespace mien {

namespace {

// The product is taken in 64 bits before dividing. Position 101 with sides 300 and 400 gives 30300
// / 400, so 75; roundedUp gives 76.
int roundedDown(int position, int frameSide, int photoSide) {
    return int(std::int64_t(position) * frameSide / photoSide);
}

int roundedUp(int position, int frameSide, int photoSide) {
    return int((std::int64_t(position) * frameSide + photoSide - 1) / photoSide);
}

TPoint centre(const TRect& box) { return {(box.left + box.right) / 2, (box.top + box.bottom) / 2}; }

}  // namespace

TPoint photoToFrame(TPoint point, int photoWidth, int photoHeight) {
    return {roundedDown(point.X, kFrameWidth, photoWidth), roundedDown(point.Y, kFrameHeight, photoHeight)};
}

TRect photoToFrame(const TRect& box, int photoWidth, int photoHeight) {
    return {roundedDown(box.left, kFrameWidth, photoWidth), roundedDown(box.top, kFrameHeight, photoHeight),
            roundedUp(box.right, kFrameWidth, photoWidth), roundedUp(box.bottom, kFrameHeight, photoHeight)};
}

DetectedFace photoToFrame(const DetectedFace& face, int photoWidth, int photoHeight) {
    DetectedFace mapped{photoToFrame(face.face, photoWidth, photoHeight), {}, std::nullopt};
    for (const TRect& eye : face.eyes) mapped.eyes.push_back(photoToFrame(eye, photoWidth, photoHeight));
    if (face.mouth) mapped.mouth = photoToFrame(*face.mouth, photoWidth, photoHeight);
    return mapped;
}

FaceMarks faceMarks(const DetectedFace& face, int photoWidth, int photoHeight) {
    // The face corners stay in photo pixels; only the landmarks are mapped to the frame.
    FaceMarks marks{{face.face.left, face.face.top}, {face.face.right, face.face.bottom}, {}};
    const auto addLandmark = [&](TPoint inPhoto) {
        marks.landmarks.push_back(photoToFrame(inPhoto, photoWidth, photoHeight));
    };
    for (const TRect& eye : face.eyes) addLandmark(centre(eye));
    if (face.mouth) {
        const int middle = centre(*face.mouth).Y;
        addLandmark({face.mouth->left, middle});
        // The right edge is exclusive, so a mouth spanning 40 to 60 gets its corners at 40 and 59.
        addLandmark({face.mouth->right - 1, middle});
    }
    return marks;
}

}  // namespace mien
