#include "detect/feature_detector.h"

#include <algorithm>
#include <fstream>

#include "detect/cascade_module.h"
#include "imaging/reverse_gray.h"
#include "raster/failure.h"
#include "raster/module_loader.h"

namespace mien {

namespace {

// How one cascade is run: the step between scales, how many overlapping hits make a detection,
// and the smallest side of a hit as a fraction of the searched area's shorter side.
struct CascadeSettings {
    const char* file;
    double scaleStep;
    int neighbours;
    double smallest;
};

// A portrait's face spans a good part of the picture; smaller hits are more often textures.
constexpr CascadeSettings kFaceSettings{"haarcascade_frontalface_alt2.xml", 1.1, 6, 0.15};
// Eyes with and without glasses: the hits of both cascades count.
constexpr CascadeSettings kEyeSettings{"haarcascade_eye.xml", 1.1, 4, 0.2};
constexpr CascadeSettings kGlassesEyeSettings{"haarcascade_eye_tree_eyeglasses.xml", 1.1, 4, 0.2};
constexpr CascadeSettings kMouthSettings{"haarcascade_smile.xml", 1.1, 12, 0.25};

// Where the features are looked for inside a face box, as fractions of its height.
constexpr double kEyeBandTop = 0.15;
constexpr double kEyeBandBottom = 0.60;
constexpr double kMouthBandTop = 0.60;

// A failed load is tried again by the next detector.
const cascades::Functions& classifierModule() {
    static const cascades::Functions& functions =
        loadedModule<cascades::Functions>(cascades::kModuleName, cascades::kEntryName, "the face detector");
    return functions;
}

struct GreyPicture {
    std::vector<std::uint8_t> levels;
    cascades::GreyView view;
};

GreyPicture greyOf(const Bitmap& photo) {
    GreyPicture grey{std::vector<std::uint8_t>(std::size_t(photo.width()) * photo.height()), {}};
    for (int y = 0; y < photo.height(); ++y)
        grayRow(photo.row(y), photo.width(), grey.levels.data() + std::size_t(y) * photo.width());
    grey.view = {grey.levels.data(), photo.width(), photo.height(), std::size_t(photo.width())};
    return grey;
}

TRect toRect(const cascades::Box& box, const cascades::Box& area) {
    return {box.x + area.x, box.y + area.y, box.x + area.x + box.width, box.y + area.y + box.height};
}

int area(const TRect& box) { return box.width() * box.height(); }

bool largerFirst(const TRect& a, const TRect& b) { return area(a) > area(b); }

}  // namespace

std::filesystem::path defaultCascadeFolder() { return MIEN_CASCADE_DIR; }

// One loaded cascade with the settings it runs with; released with it.
class FeatureDetector::Cascade {
public:
    Cascade(const std::filesystem::path& folder, const CascadeSettings& settings)
        : module_(classifierModule()), settings_(settings) {
        const std::string file = (folder / settings.file).string();
        // Checked first: OpenCV would also log the missing file on standard error.
        if (std::ifstream(file)) handle_ = module_.load(file.c_str());
        if (!handle_) throw Failure(msg::cannotOpen(file));
    }
    Cascade(const Cascade&) = delete;
    Cascade& operator=(const Cascade&) = delete;
    ~Cascade() { module_.release(handle_); }

    // The hits inside area of the grey photo, in photo pixels, largest first.
    std::vector<TRect> find(const cascades::GreyView& grey, const cascades::Box& area) const {
        const int side = int(std::min(area.width, area.height) * settings_.smallest);
        std::vector<cascades::Box> hits;
        if (!module_.find(handle_, grey, area, {settings_.scaleStep, settings_.neighbours, side}, hits))
            throw Failure("The face detector could not search the photo");
        std::vector<TRect> boxes;
        for (const cascades::Box& hit : hits) boxes.push_back(toRect(hit, area));
        std::stable_sort(boxes.begin(), boxes.end(), largerFirst);
        return boxes;
    }

private:
    const cascades::Functions& module_;
    CascadeSettings settings_;
    void* handle_ = nullptr;
};

FeatureDetector::FeatureDetector(const std::filesystem::path& cascadeFolder)
    : face_(std::make_unique<Cascade>(cascadeFolder, kFaceSettings)),
      eye_(std::make_unique<Cascade>(cascadeFolder, kEyeSettings)),
      glassesEye_(std::make_unique<Cascade>(cascadeFolder, kGlassesEyeSettings)),
      mouth_(std::make_unique<Cascade>(cascadeFolder, kMouthSettings)) {}

FeatureDetector::~FeatureDetector() = default;

namespace {

cascades::Box band(const TRect& face, double top, double bottom) {
    const int first = face.top + int(face.height() * top);
    const int last = face.top + int(face.height() * bottom);
    return {face.left, first, face.width(), last - first};
}

int centreX(const TRect& box) { return (box.left + box.right) / 2; }

// The largest eye on each side of the face's middle, ordered from the photo's left.
std::vector<TRect> eyePair(const std::vector<TRect>& hits, const TRect& face) {
    const int middle = centreX(face);
    std::vector<TRect> eyes;
    const auto left = std::find_if(hits.begin(), hits.end(), [&](const TRect& e) { return centreX(e) < middle; });
    const auto right = std::find_if(hits.begin(), hits.end(), [&](const TRect& e) { return centreX(e) >= middle; });
    if (left != hits.end()) eyes.push_back(*left);
    if (right != hits.end()) eyes.push_back(*right);
    return eyes;
}

// The largest mouth whose centre lies in the middle third of the face.
std::optional<TRect> centredMouth(const std::vector<TRect>& hits, const TRect& face) {
    const int third = face.width() / 3;
    for (const TRect& mouth : hits)
        if (centreX(mouth) >= face.left + third && centreX(mouth) < face.right - third) return mouth;
    return std::nullopt;
}

}  // namespace

std::vector<DetectedFace> FeatureDetector::detect(const Bitmap& photo) const {
    std::vector<DetectedFace> faces;
    if (photo.empty()) return faces;
    const GreyPicture grey = greyOf(photo);
    for (const TRect& face : face_->find(grey.view, {0, 0, photo.width(), photo.height()})) {
        DetectedFace found{face, {}, std::nullopt};
        const cascades::Box eyeBand = band(face, kEyeBandTop, kEyeBandBottom);
        std::vector<TRect> eyeHits = eye_->find(grey.view, eyeBand);
        const std::vector<TRect> glassesHits = glassesEye_->find(grey.view, eyeBand);
        eyeHits.insert(eyeHits.end(), glassesHits.begin(), glassesHits.end());
        std::stable_sort(eyeHits.begin(), eyeHits.end(), largerFirst);
        found.eyes = eyePair(eyeHits, face);
        found.mouth = centredMouth(mouth_->find(grey.view, band(face, kMouthBandTop, 1.0)), face);
        faces.push_back(std::move(found));
    }
    return faces;
}

}  // namespace mien
