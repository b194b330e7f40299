#pragma once
#include <optional>
#include <string>
#include <vector>

#include "raster/color.h"

namespace mien {

// The box of two source-pane clicks, corners ordered: left <= right, top <= bottom.
struct MarksBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const MarksBox&, const MarksBox&) = default;
};

// Everything the user marked on one photo.
struct Marks {
    std::string sourceFile;
    int sourceWidth = 0;  // the size the working frame was resampled from
    int sourceHeight = 0;
    int frameWidth = 240;
    int frameHeight = 320;
    std::optional<MarksBox> box;   // source-pane pixels
    std::vector<TPoint> landmarks;  // frame pixels, click order
    std::optional<TPoint> seed;     // binarization-pane pixel
    int threshold = 0;
};

struct SourcePoint {
    double x = 0;
    double y = 0;
};

// The box two clicks give, whichever corner came first.
MarksBox orderedBox(TPoint first, TPoint second);

// Where frame pixel p was taken from on the photo: the resampling anchors both at the top-left
// corner and steps source width / frame width per frame column (likewise for rows), so the point
// maps to (x * W / w, y * H / h) in the resampling's own double-precision arithmetic.
SourcePoint frameToSource(TPoint p, int sourceWidth, int sourceHeight, int frameWidth, int frameHeight);

// marks.json: source, frame, box (or null) in photo pixels, box_in_frame (or null), landmarks
// in frame pixels, landmarks_in_source, seed (or null), threshold. Numbers are written the same whatever the locale.
std::string marksJson(const Marks& marks);
// index,x,y,source_x,source_y and one landmark a line.
std::string marksCsv(const Marks& marks);

// Writes marks.json, or the CSV when the name ends in .csv (any letter case).
void saveMarks(const Marks& marks, const std::string& fileName);

}  // namespace mien
