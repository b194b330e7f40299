/*
 * Checks how marks are converted between a photo and the 240 x 320 working frame, and how they are
 * written as JSON and CSV. The box is held in photo pixels and mapped into the frame, while
 * landmarks are held in frame pixels and mapped back by frameToSource. The JSON output gives both
 * positions of each, and the CSV output gives the landmarks in both. Most output is compared as
 * whole text, so key order, spacing and digits are all part of what is tested.
 */
#include <gtest/gtest.h>

#include <locale>
#include <string>

#include "imaging/marks.h"

namespace mien {
namespace {

// A 640 x 480 photo gives the factors 640 / 240 = 2.666... across and 480 / 320 = 1.5 down. They
// differ, so swapped axes show in the output, and the first one has no exact binary value.
Marks portraitMarks() {
    Marks marks;
    marks.sourceFile = "/photos/anna.bmp";
    marks.sourceWidth = 640;
    marks.sourceHeight = 480;
    marks.box = orderedBox({300, 200}, {100, 50});
    marks.landmarks = {{0, 0}, {120, 160}, {239, 319}};
    // One row below the middle landmark, so that the two cannot be confused in the output.
    marks.seed = TPoint{120, 161};
    marks.threshold = 100;
    return marks;
}

TEST(Marks, BoxCornersAreOrderedWhicheverClickCameFirst) {
    EXPECT_EQ(orderedBox({300, 200}, {100, 50}), (MarksBox{100, 50, 300, 200}));
    EXPECT_EQ(orderedBox({100, 200}, {300, 50}), (MarksBox{100, 50, 300, 200}));
    // The same point twice is kept as a box without extent; ordering does not refuse it.
    EXPECT_EQ(orderedBox({7, 8}, {7, 8}), (MarksBox{7, 8, 7, 8}));
}

// A frame pixel goes back to the photo position the resampling read it from.
TEST(Marks, LandmarksMapBackOntoThePhotoAsTheResamplingReadIt) {
    struct Case {
        TPoint frame;
        int width, height;
        double x, y;
    };
    // The last two fractional cases spell out the rounding: the factor is rounded to double first,
    // then multiplied in long double, and the product is rounded once more. A product taken wholly
    // in double can differ in the last bit, and the checks below compare exactly.
    const Case cases[] = {
        {{120, 160}, 480, 640, 240, 320},    // a whole factor: every second pixel
        {{239, 319}, 120, 160, 119.5, 159.5},  // enlarging
        {{0, 0}, 640, 480, 0, 0},
        {{1, 1}, 640, 480, 640.0 / 240, 1.5},
        {{3, 0}, 700, 320, double(3.0L * double(700.0L / 240)), 0},
        {{239, 0}, 640, 480, double(239.0L * double(640.0L / 240)), 0},
    };
    for (const Case& c : cases) {
        const SourcePoint point = frameToSource(c.frame, c.width, c.height, 240, 320);
        EXPECT_EQ(point.x, c.x) << c.frame.X << " of " << c.width;
        EXPECT_EQ(point.y, c.y) << c.frame.Y << " of " << c.height;
    }
}

TEST(Marks, JsonHoldsSourceFrameBoxLandmarksSeedAndThreshold) {
    // The box shrinks by the inverse factors: 100 * 240 / 640 = 37.5 and 50 * 320 / 480 = 33.33...
    // The last landmark grows to 239 * 640 / 240 = 637.33... and 319 * 1.5 = 478.5. Mapped
    // positions keep a decimal part even when whole, as in 320.0, while frame positions are
    // integers.
    EXPECT_EQ(marksJson(portraitMarks()), R"({
  "source": {
    "file": "/photos/anna.bmp",
    "width": 640,
    "height": 480
  },
  "frame": {
    "width": 240,
    "height": 320
  },
  "box": {
    "left": 100,
    "top": 50,
    "right": 300,
    "bottom": 200
  },
  "box_in_frame": {
    "left": 37.5,
    "top": 33.333333333333336,
    "right": 112.5,
    "bottom": 133.33333333333334
  },
  "landmarks": [
    {
      "x": 0,
      "y": 0
    },
    {
      "x": 120,
      "y": 160
    },
    {
      "x": 239,
      "y": 319
    }
  ],
  "landmarks_in_source": [
    {
      "x": 0.0,
      "y": 0.0
    },
    {
      "x": 320.0,
      "y": 240.0
    },
    {
      "x": 637.3333333333333,
      "y": 478.5
    }
  ],
  "seed": {
    "x": 120,
    "y": 161
  },
  "threshold": 100
}
)");
}

TEST(Marks, NothingMarkedGivesNullsAndEmptyLists) {
    Marks marks;
    marks.sourceFile = "a.bmp";
    const std::string json = marksJson(marks);
    EXPECT_NE(json.find("\"box\": null"), std::string::npos) << json;
    EXPECT_NE(json.find("\"seed\": null"), std::string::npos) << json;
    EXPECT_NE(json.find("\"landmarks\": []"), std::string::npos) << json;
    // Without landmarks the header line is still written.
    EXPECT_EQ(marksCsv(marks), "index,x,y,source_x,source_y\n");
}

// A comma as the decimal separator of the global locale changes nothing.
TEST(Marks, CsvNumbersIgnoreTheLocale) {
    // Under this locale a stream would print 637.33 as 637,33, adding a column to the CSV, and
    // would group a number such as 1000 as 1.000.
    struct CommaDecimal : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    // The locale owns the new facet and deletes it with its last copy.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    const std::string csv = marksCsv(portraitMarks());
    const std::string json = marksJson(portraitMarks());
    // Put back before the checks, so that their messages and the tests that follow run under the
    // earlier locale.
    std::locale::global(previous);
    EXPECT_EQ(csv,
              "index,x,y,source_x,source_y\n"
              "0,0,0,0,0\n"
              "1,120,160,320,240\n"
              "2,239,319,637.3333333333333,478.5\n");
    EXPECT_NE(json.find("637.3333333333333"), std::string::npos);
}

}  // namespace
}  // namespace mien
