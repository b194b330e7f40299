#pragma once
#include <optional>

#include "detect/feature_detector.h"
#include "workbench/workbench.h"

namespace mien {

// What Detect features says when the source picture shows no face.
inline constexpr const char* kNoFaceFound = "No face was found in the source picture.";

// Detect features: the largest face of the source pane's picture becomes the box marking, made
// as two clicks on the source pane at its corners, and its eye centres and mouth corners become
// landmarks, as clicks on the selection pane at the points in the working frame (left eye, right
// eye, mouth's left corner, mouth's right corner). A box half-marked by one earlier click is
// started afresh. Without a face nothing changes and the notice says so.
Notice markDetectedFeatures(Workbench& bench, const FeatureDetector& detector);

// Otsu's threshold for what the threshold slider would binarize now; nothing for an empty pane.
std::optional<int> selectionOtsuThreshold(const Workbench& bench);

}  // namespace mien
