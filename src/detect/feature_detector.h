#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "raster/bitmap.h"

namespace mien {

// A face found in a photo, in the photo's pixels: its box, up to two eyes ordered from the
// photo's left, and the mouth when one was found. Boxes exclude their right and bottom edge.
struct DetectedFace {
    TRect face;
    std::vector<TRect> eyes;
    std::optional<TRect> mouth;
};

// Where Debian's opencv-data puts the cascades.
std::filesystem::path defaultCascadeFolder();

// Finds frontal faces and, inside each, the eyes and the mouth. Tuned to miss rather than to
// invent: a face is reported only when the cascade finds it at many neighbouring positions and
// scales, and only at a size that a portrait's face has.
class FeatureDetector {
public:
    // Loads the face, eye and smile cascades; throws Failure when one cannot be read or the
    // classifier module cannot be loaded.
    explicit FeatureDetector(const std::filesystem::path& cascadeFolder = defaultCascadeFolder());
    ~FeatureDetector();
    FeatureDetector(const FeatureDetector&) = delete;
    FeatureDetector& operator=(const FeatureDetector&) = delete;

    // The faces of the photo, largest first.
    std::vector<DetectedFace> detect(const Bitmap& photo) const;

private:
    class Cascade;
    std::unique_ptr<Cascade> face_, eye_, glassesEye_, mouth_;
};

}  // namespace mien
