#pragma once
#include <optional>

#include "detect/face_marks.h"
#include "detect/feature_detector.h"
#include "workbench/workbench.h"

namespace mien {

// The marks Detect features makes for the largest face of the source pane's picture: its box as
// two clicks on the source pane at its corners, and its eye centres and mouth corners as clicks
// on the selection pane at the points in the working frame (left eye, right eye, mouth's left
// corner, mouth's right corner). Nothing when the picture shows no face.
std::optional<FaceMarks> detectedMarks(const Workbench& bench, const FeatureDetector& detector);

// Detect features: the clicks of detectedMarks() made on the workbench, a box half-marked by one
// earlier click started afresh. Without a face nothing changes and the notice says so.
Notice markDetectedFeatures(Workbench& bench, const FeatureDetector& detector);

// Otsu's threshold for what the threshold slider would binarize now; nothing for an empty pane.
std::optional<int> selectionOtsuThreshold(const Workbench& bench);

}  // namespace mien
