#include "detect/feature_detector.h"

#include <algorithm>
#include <fstream>

#include <opencv2/core.hpp>
#include <opencv2/objdetect.hpp>

#include "imaging/reverse_gray.h"
#include "raster/failure.h"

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

cv::Mat grayOf(const Bitmap& photo) {
    cv::Mat gray(photo.height(), photo.width(), CV_8UC1);
    for (int y = 0; y < photo.height(); ++y) grayRow(photo.row(y), photo.width(), gray.ptr<std::uint8_t>(y));
    return gray;
}

TRect toRect(const cv::Rect& box, const cv::Point& offset) {
    return {box.x + offset.x, box.y + offset.y, box.x + offset.x + box.width, box.y + offset.y + box.height};
}

int area(const TRect& box) { return box.width() * box.height(); }

bool largerFirst(const TRect& a, const TRect& b) { return area(a) > area(b); }

}  // namespace

std::filesystem::path defaultCascadeFolder() { return MIEN_CASCADE_DIR; }

struct FeatureDetector::Cascades {
    struct Loaded {
        // Detection does not change the classifier, but OpenCV declares it non-const.
        mutable cv::CascadeClassifier classifier;
        CascadeSettings settings;
    };
    Loaded face, eye, glassesEye, mouth;

    static Loaded load(const std::filesystem::path& folder, const CascadeSettings& settings) {
        Loaded loaded{cv::CascadeClassifier(), settings};
        const std::string file = (folder / settings.file).string();
        // Checked first: OpenCV would also log the missing file on standard error.
        if (!std::ifstream(file) || !loaded.classifier.load(file)) throw Failure(msg::cannotOpen(file));
        return loaded;
    }

    // The hits of one cascade inside area of the grey photo, in photo pixels, largest first.
    static std::vector<TRect> find(const Loaded& cascade, const cv::Mat& gray, const cv::Rect& area) {
        const CascadeSettings& s = cascade.settings;
        const int side = int(std::min(area.width, area.height) * s.smallest);
        const cv::Size smallest(side, side);
        std::vector<cv::Rect> hits;
        cascade.classifier.detectMultiScale(gray(area), hits, s.scaleStep, s.neighbours, cv::CASCADE_SCALE_IMAGE, smallest);
        std::vector<TRect> boxes;
        for (const cv::Rect& hit : hits) boxes.push_back(toRect(hit, area.tl()));
        std::stable_sort(boxes.begin(), boxes.end(), largerFirst);
        return boxes;
    }
};

FeatureDetector::FeatureDetector(const std::filesystem::path& cascadeFolder)
    : cascades_(std::make_unique<Cascades>(Cascades{Cascades::load(cascadeFolder, kFaceSettings),
                                                    Cascades::load(cascadeFolder, kEyeSettings),
                                                    Cascades::load(cascadeFolder, kGlassesEyeSettings),
                                                    Cascades::load(cascadeFolder, kMouthSettings)})) {}

FeatureDetector::~FeatureDetector() = default;

namespace {

cv::Rect band(const TRect& face, double top, double bottom) {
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
    const cv::Mat gray = grayOf(photo);
    const cv::Rect whole(0, 0, photo.width(), photo.height());
    for (const TRect& face : Cascades::find(cascades_->face, gray, whole)) {
        DetectedFace found{face, {}, std::nullopt};
        const cv::Rect eyeBand = band(face, kEyeBandTop, kEyeBandBottom);
        std::vector<TRect> eyeHits = Cascades::find(cascades_->eye, gray, eyeBand);
        const std::vector<TRect> glassesHits = Cascades::find(cascades_->glassesEye, gray, eyeBand);
        eyeHits.insert(eyeHits.end(), glassesHits.begin(), glassesHits.end());
        std::stable_sort(eyeHits.begin(), eyeHits.end(), largerFirst);
        found.eyes = eyePair(eyeHits, face);
        found.mouth = centredMouth(Cascades::find(cascades_->mouth, gray, band(face, kMouthBandTop, 1.0)), face);
        faces.push_back(std::move(found));
    }
    return faces;
}

}  // namespace mien
