/*
 * Turns a face detection into the same box and landmark clicks a user would make, so the workbench
 * needs no separate path for detected marks. Also computes the Otsu level of the selection pane.
 */
#include "workbench/feature_marking.h"

#include "imaging/otsu.h"

namespace mien {

std::optional<FaceMarks> detectedMarks(const Workbench& bench, const FeatureDetector& detector) {
    const ImagePane& source = bench.state().source;
    const Bitmap* photo = source.picture.bitmap();
    // A source pane without a bitmap counts as a picture without faces, and the detector is not
    // called.
    const std::vector<DetectedFace> faces = photo ? detector.detect(*photo) : std::vector<DetectedFace>{};
    if (faces.empty()) return std::nullopt;
    return faceMarks(faces.front(), source.width, source.height);
}

Notice markDetectedFeatures(Workbench& bench, const FeatureDetector& detector) {
    // The marks are complete before the workbench is touched, so a failed detection leaves it as
    // it was.
    const std::optional<FaceMarks> marks = detectedMarks(bench, detector);
    if (!marks) return Problem::of(Problem::Code::NoFaceFound);
    // The box goes first because the landmarks are clicks on the selection pane, in the working
    // frame. Their order must be kept, as a click carries only a position and not which landmark
    // it means.
    bench.markBox(marks->firstCorner, marks->secondCorner);
    for (const TPoint landmark : marks->landmarks)
        bench.click(PaneId::Selection, landmark.X, landmark.Y, MouseButton::Left);
    return std::nullopt;
}

std::optional<int> selectionOtsuThreshold(const Workbench& bench) {
    return otsuThreshold(binarizationHistogram(bench.state().selection));
}

}  // namespace mien
