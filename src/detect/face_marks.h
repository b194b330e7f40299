#pragma once
#include <vector>

#include "detect/feature_detector.h"

namespace mien {

// A photo's pixels as the working frame samples them: frame pixel x takes source position
// x * W / 240 (and y * H / 320), so photo pixel p falls into frame pixel floor(p * 240 / W).
TPoint photoToFrame(TPoint point, int photoWidth, int photoHeight);
// Every frame pixel whose sample lies inside the box: left and top rounded down, the excluded
// right and bottom edges rounded up.
TRect photoToFrame(const TRect& box, int photoWidth, int photoHeight);
DetectedFace photoToFrame(const DetectedFace& face, int photoWidth, int photoHeight);

// The marks that a face gives: the two corners of its box in photo pixels, as two clicks on the
// source pane would give them (the rectangle drawn between them outlines the box), and the
// landmarks in frame pixels, in the order left eye centre, right eye centre, mouth's left
// corner, mouth's right corner, each present only when that feature was found.
struct FaceMarks {
    TPoint firstCorner;
    TPoint secondCorner;
    std::vector<TPoint> landmarks;
};

FaceMarks faceMarks(const DetectedFace& face, int photoWidth, int photoHeight);

}  // namespace mien
