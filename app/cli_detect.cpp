#include "cli_detect.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli_batch.h"
#include "detect/face_marks.h"
#include "detect/feature_detector.h"
#include "workbench/feature_marking.h"

namespace mien::cli {

namespace {

constexpr int kAllDone = 0;
constexpr int kSomeFailed = 1;

// Keys stay in the order written: file before faces, left, top, width, height.
using json = nlohmann::ordered_json;

json boxJson(const TRect& box) {
    return {{"left", box.left}, {"top", box.top}, {"width", box.width()}, {"height", box.height()}};
}

json featuresJson(const DetectedFace& face) {
    json eyes = json::array();
    for (const TRect& eye : face.eyes) eyes.push_back({{"box", boxJson(eye)}});
    return {{"box", boxJson(face.face)},
            {"eyes", eyes},
            {"mouth", face.mouth ? json{{"box", boxJson(*face.mouth)}} : json(nullptr)}};
}

struct PhotoFaces {
    int width = 0;
    int height = 0;
    std::vector<DetectedFace> faces;
};

void printJson(const std::string& file, const PhotoFaces& photo) {
    json faces = json::array();
    for (const DetectedFace& face : photo.faces) {
        json entry = featuresJson(face);
        entry["in_frame"] = featuresJson(photoToFrame(face, photo.width, photo.height));
        faces.push_back(std::move(entry));
    }
    std::printf("%s\n", json{{"file", file}, {"faces", faces}}.dump().c_str());
}

constexpr const char* kTableHeading = "%-24s %-8s %5s %5s %6s %6s   frame: %5s %5s %6s %6s\n";
constexpr const char* kTableRow = "%-24s %-8s %5d %5d %6d %6d          %5d %5d %6d %6d\n";

void printRow(const std::string& file, const std::string& part, const TRect& box, const TRect& inFrame) {
    std::printf(kTableRow, file.c_str(), part.c_str(), box.left, box.top, box.width(), box.height(), inFrame.left,
                inFrame.top, inFrame.width(), inFrame.height());
}

void printTable(const std::string& file, const PhotoFaces& photo) {
    if (photo.faces.empty()) std::printf("%-24s no face found\n", file.c_str());
    for (std::size_t k = 0; k < photo.faces.size(); ++k) {
        const DetectedFace& face = photo.faces[k];
        const DetectedFace inFrame = photoToFrame(face, photo.width, photo.height);
        const std::string number = photo.faces.size() > 1 ? " " + std::to_string(k + 1) : "";
        printRow(file, "face" + number, face.face, inFrame.face);
        for (std::size_t e = 0; e < face.eyes.size(); ++e)
            printRow(file, "eye" + number, face.eyes[e], inFrame.eyes[e]);
        if (face.mouth) printRow(file, "mouth" + number, *face.mouth, *inFrame.mouth);
    }
}

// The photo as Open puts it into the source pane; its size is the one the frame is made from.
PhotoFaces detectIn(const std::string& file, const FeatureDetector& detector) {
    const Workbench bench = openedWorkbench(file);
    const ImagePane& source = bench.state().source;
    const Bitmap* bitmap = source.picture.bitmap();
    return {source.width, source.height, bitmap ? detector.detect(*bitmap) : std::vector<DetectedFace>{}};
}

}  // namespace

int runDetect(const Request& request) {
    std::unique_ptr<FeatureDetector> detector;
    try {
        detector = std::make_unique<FeatureDetector>();
    } catch (const std::exception& failure) {
        reportFailure("detect", failure.what());
        return kSomeFailed;
    }
    if (!request.json)
        std::printf(kTableHeading, "FILE", "PART", "LEFT", "TOP", "WIDTH", "HEIGHT", "LEFT", "TOP", "WIDTH", "HEIGHT");
    int failed = 0;
    for (const std::string& file : request.operands) {
        try {
            const PhotoFaces photo = detectIn(file, *detector);
            request.json ? printJson(file, photo) : printTable(file, photo);
        } catch (const std::exception& failure) {
            reportFailure(file, failure.what());
            ++failed;
        }
    }
    return failed > 0 ? kSomeFailed : kAllDone;
}

int runOtsu(const Request& request) {
    const std::string& input = request.operands[0];
    try {
        Workbench bench;
        bench.loadInto(PaneId::Selection, input);
        std::printf("%d\n", chosenThreshold(bench, kOtsuThreshold));
        return kAllDone;
    } catch (const std::exception& failure) {
        reportFailure(input, failure.what());
        return kSomeFailed;
    }
}

int chosenThreshold(const Workbench& bench, int requested) {
    if (requested != kOtsuThreshold) return requested;
    const std::optional<int> threshold = selectionOtsuThreshold(bench);
    if (!threshold) throw std::runtime_error("the picture has no pixels");
    return *threshold;
}

}  // namespace mien::cli
