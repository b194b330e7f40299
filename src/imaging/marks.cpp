/*
 * Turns the marks of one photo into JSON or CSV text and writes that text to a file. The file name
 * picks the format, and the whole text is built in memory before writeFileAtomic gets it. Both
 * formats take the landmarks' photo positions from one helper, so their numbers agree, while the
 * box is scaled the other way, from photo to frame.
 */
#include "imaging/marks.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "raster/picture_io.h"

namespace mien {

namespace {

using Json = nlohmann::ordered_json;

// Shortest text that reads back as the same double; always a point as decimal separator.
std::string plainNumber(double value) {
    // The longest shortest-form double takes 24 characters, so 32 are enough. to_chars adds no
    // terminating null, hence the string is built up to the returned end.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

// The scale of one axis as the resampling forms it: divided in extended precision, kept in double.
double axisScale(int sourceSize, int frameSize) {
    return static_cast<double>(static_cast<long double>(sourceSize) / frameSize);
}

// The scale has already been rounded to double, so multiplying before dividing could change the
// last digits. With a 480 wide photo and a 240 wide frame, column 100 gives 100 * 2 = 200.
double axisPosition(int frameCoordinate, double scale) {
    return static_cast<double>(static_cast<long double>(frameCoordinate) * scale);
}

// Keeps the order and count of marks.landmarks; marksCsv pairs the two lists by index.
std::vector<SourcePoint> landmarksInSource(const Marks& marks) {
    std::vector<SourcePoint> points;
    points.reserve(marks.landmarks.size());
    for (const TPoint& landmark : marks.landmarks)
        points.push_back(frameToSource(landmark, marks.sourceWidth, marks.sourceHeight, marks.frameWidth,
                                       marks.frameHeight));
    return points;
}

// Where a photo position lies in the working frame: the inverse of frameToSource's scaling.
double toFrame(int sourceCoordinate, int sourceSize, int frameSize) {
    // The product is formed in double, so it can't overflow int: 300 in a 600 wide photo gives 300
    // * 240 / 600 = 120. The result is not rounded to a whole pixel.
    return sourceSize > 0 ? double(sourceCoordinate) * frameSize / sourceSize : 0.0;
}

Json boxInFrameJson(const Marks& marks) {
    if (!marks.box) return Json(nullptr);
    const MarksBox& box = *marks.box;
    return Json{{"left", toFrame(box.left, marks.sourceWidth, marks.frameWidth)},
                {"top", toFrame(box.top, marks.sourceHeight, marks.frameHeight)},
                {"right", toFrame(box.right, marks.sourceWidth, marks.frameWidth)},
                {"bottom", toFrame(box.bottom, marks.sourceHeight, marks.frameHeight)}};
}

Json pointJson(const TPoint& point) { return Json{{"x", point.X}, {"y", point.Y}}; }

bool endsWithCsv(const std::string& fileName) {
    std::string extension = std::filesystem::path(fileName).extension().string();
    // tolower needs a non-negative value, hence the unsigned char. A file named just ".csv" has no
    // extension here and gets JSON.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension == ".csv";
}

}  // namespace

MarksBox orderedBox(TPoint first, TPoint second) {
    // Each axis is ordered by itself: clicks (30, 5) and (10, 20) give left 10, top 5, right 30,
    // bottom 20.
    return {std::min(first.X, second.X), std::min(first.Y, second.Y), std::max(first.X, second.X),
            std::max(first.Y, second.Y)};
}

SourcePoint frameToSource(TPoint p, int sourceWidth, int sourceHeight, int frameWidth, int frameHeight) {
    return {axisPosition(p.X, axisScale(sourceWidth, frameWidth)),
            axisPosition(p.Y, axisScale(sourceHeight, frameHeight))};
}

std::string marksJson(const Marks& marks) {
    // Keys are written in the order they are assigned here.
    Json json;
    json["source"] = {{"file", marks.sourceFile}, {"width", marks.sourceWidth}, {"height", marks.sourceHeight}};
    json["frame"] = {{"width", marks.frameWidth}, {"height", marks.frameHeight}};
    json["box"] = marks.box ? Json{{"left", marks.box->left}, {"top", marks.box->top},
                                   {"right", marks.box->right}, {"bottom", marks.box->bottom}}
                            : Json(nullptr);
    json["box_in_frame"] = boxInFrameJson(marks);
    // Set before the loop so that no landmarks gives an empty array.
    json["landmarks"] = Json::array();
    for (const TPoint& landmark : marks.landmarks) json["landmarks"].push_back(pointJson(landmark));
    json["landmarks_in_source"] = Json::array();
    for (const SourcePoint& point : landmarksInSource(marks))
        json["landmarks_in_source"].push_back(Json{{"x", point.x}, {"y", point.y}});
    json["seed"] = marks.seed ? pointJson(*marks.seed) : Json(nullptr);
    json["threshold"] = marks.threshold;
    // Bytes that aren't valid UTF-8, as a file name may hold, are replaced; the default handler
    // would throw.
    return json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string marksCsv(const Marks& marks) {
    std::string csv = "index,x,y,source_x,source_y\n";
    const std::vector<SourcePoint> inSource = landmarksInSource(marks);
    for (std::size_t i = 0; i < marks.landmarks.size(); ++i)
        csv += std::to_string(i) + "," + std::to_string(marks.landmarks[i].X) + "," +
               std::to_string(marks.landmarks[i].Y) + "," + plainNumber(inSource[i].x) + "," +
               plainNumber(inSource[i].y) + "\n";
    return csv;
}

void saveMarks(const Marks& marks, const std::string& fileName) {
    const std::string text = endsWithCsv(fileName) ? marksCsv(marks) : marksJson(marks);
    writeFileAtomic(fileName, std::vector<std::uint8_t>(text.begin(), text.end()));
}

}  // namespace mien
