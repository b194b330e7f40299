// OpenCV's cascade classifier behind the module's table. Nothing OpenCV throws leaves the module.
#include <memory>

#include <opencv2/core.hpp>
#include <opencv2/objdetect.hpp>

#include "detect/cascade_module.h"

namespace mien::cascades {

namespace {

// The unique_ptr frees the classifier on both failure paths. On success ownership passes to the
// caller, who must hand the pointer back to release().
void* load(const char* file) {
    auto classifier = std::make_unique<cv::CascadeClassifier>();
    try {
        if (!classifier->load(file)) return nullptr;
    } catch (const cv::Exception&) {
        return nullptr;
    }
    return classifier.release();
}

// The cast restores the type that load() created, which delete needs; null is accepted and does
// nothing.
void release(void* cascade) { delete static_cast<cv::CascadeClassifier*>(cascade); }

// The matrix wraps the caller's pixels without copying them. An area reaching outside the picture
// raises cv::Exception, hence false, and `hits` is then left untouched. With area.x at 100, a hit
// at picture column 110 is returned as x 10.
bool find(void* cascade, const GreyView& grey, const Box& area, const Search& search, std::vector<Box>& hits) {
    // The classifier only reads the pixels; OpenCV's matrix takes them as non-const.
    const cv::Mat picture(grey.height, grey.width, CV_8UC1, const_cast<std::uint8_t*>(grey.levels), grey.stride);
    std::vector<cv::Rect> found;
    try {
        static_cast<cv::CascadeClassifier*>(cascade)->detectMultiScale(
            picture(cv::Rect(area.x, area.y, area.width, area.height)), found, search.scaleStep, search.neighbours,
            cv::CASCADE_SCALE_IMAGE, cv::Size(search.smallestSide, search.smallestSide));
    } catch (const cv::Exception&) {
        return false;
    }
    hits.clear();
    for (const cv::Rect& hit : found) hits.push_back({hit.x, hit.y, hit.width, hit.height});
    return true;
}

// Filled by position, so the order must follow the fields of Functions.
constexpr Functions kFunctions{Functions::kInterfaceVersion, load, release, find};

}  // namespace

}  // namespace mien::cascades

// C linkage keeps the exported name equal to kEntryName.
extern "C" __attribute__((visibility("default"))) const mien::cascades::Functions* mien_cascade_functions() {
    return &mien::cascades::kFunctions;
}
