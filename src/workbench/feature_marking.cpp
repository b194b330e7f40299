#include "workbench/feature_marking.h"

#include "detect/face_marks.h"
#include "imaging/otsu.h"

namespace mien {

Notice markDetectedFeatures(Workbench& bench, const FeatureDetector& detector) {
    const ImagePane& source = bench.state().source;
    const Bitmap* photo = source.picture.bitmap();
    const std::vector<DetectedFace> faces = photo ? detector.detect(*photo) : std::vector<DetectedFace>{};
    if (faces.empty()) return kNoFaceFound;
    const FaceMarks marks = faceMarks(faces.front(), source.width, source.height);
    bench.state().workspace.BoxClickPhase = 1;
    bench.click(PaneId::Source, marks.firstCorner.X, marks.firstCorner.Y, MouseButton::Left);
    bench.click(PaneId::Source, marks.secondCorner.X, marks.secondCorner.Y, MouseButton::Left);
    for (const TPoint landmark : marks.landmarks)
        bench.click(PaneId::Selection, landmark.X, landmark.Y, MouseButton::Left);
    return std::nullopt;
}

std::optional<int> selectionOtsuThreshold(const Workbench& bench) {
    return otsuThreshold(binarizationHistogram(bench.state().selection));
}

}  // namespace mien
