// Every road a photo can take into the program meets the same features with the same results: a
// portrait opened as a BMP, imported as a JPEG or PNG, or given to mien-cli in each format, then
// marked, recorded and replayed, detected, thresholded by Otsu's method and cut into a component.
// Each road is checked against opening the BMP of the same pixels in the window.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cli_run.h"
#include "raster/photo_io.h"
#include "raster/picture_io.h"
#include "test_files.h"
#include "workbench/feature_marking.h"
#include "workbench/session.h"

namespace mien {
namespace {

namespace fs = std::filesystem;
using Kind = RecipeStep::Kind;
using nlohmann::json;
using test_support::ScratchDir;

constexpr int kBoxLeft = 60, kBoxTop = 90, kBoxRight = 230, kBoxBottom = 300;

// What each feature gave on one road, in forms that compare whatever the road.
struct FeatureResults {
    std::string marks;      // marks.json without the photo's name
    Bitmap replayed;        // the binarization pane after the recorded recipe ran again
    std::string detected;   // marks.json of Detect features without the photo's name
    int otsu = -1;          // Otsu's level of the working frame
    Bitmap component;       // the component cut by the box
};

std::string withoutPhotoName(const std::string& marksJson) {
    json marks = json::parse(marksJson);
    marks["source"]["file"] = "";
    return marks.dump();
}

// The clicks and slider moves of the marks feature, after the step that brings the photo in.
std::vector<RecipeStep> markingSteps() {
    return {RecipeStep::click(PaneId::Source, kBoxLeft, kBoxTop), RecipeStep::click(PaneId::Source, kBoxRight, kBoxBottom),
            RecipeStep::click(PaneId::Selection, 80, 120),        RecipeStep::click(PaneId::Selection, 160, 121),
            RecipeStep::plain(Kind::Grayscale),                   RecipeStep::threshold(100),
            RecipeStep::click(PaneId::Binarization, 120, 160)};
}

Bitmap bitmapOf(const Picture& picture) {
    const Bitmap* bitmap = picture.bitmap();
    return bitmap ? bitmap->copy() : Bitmap();
}

class CrossRoads : public ::testing::Test {
protected:
    CrossRoads() {
        fs::create_directories(dir_.path() / "zelqora");
        portrait_ = loadPhoto(std::string(MIEN_SOURCE_ROOT) + "/tests/data/photos/man-goatee.jpg");
    }

    // The window's road: the photo brought in by `bringIn` (Open or Import photo), then each feature.
    FeatureResults windowRoad(Kind bringIn, const std::string& photo) {
        FeatureResults results;
        const RecipeStep first = RecipeStep::withFile(bringIn, photo);
        {
            Workbench bench{dir_.path()};
            Session session(bench);
            session.perform(first);
            for (const RecipeStep& step : markingSteps()) session.perform(step);
            results.marks = withoutPhotoName(marksJson(session.marks()));
            // Save recipe, then Run recipe in a fresh window.
            const fs::path recipeFile = dir_.path() / "recorded.json";
            saveRecipe(session.recorded(), recipeFile.string());
            Workbench again{dir_.path()};
            Session replay(again);
            replay.run(loadRecipe(recipeFile.string()), ReplayPlace{std::nullopt, std::nullopt, dir_.path()});
            results.replayed = bitmapOf(again.state().binarization.picture);
        }
        {
            Workbench bench{dir_.path()};
            Session session(bench);
            session.perform(first);
            session.perform(RecipeStep::plain(Kind::Detect));
            results.detected = withoutPhotoName(marksJson(session.marks()));
            results.otsu = selectionOtsuThreshold(bench).value_or(-1);
            session.perform(RecipeStep::click(PaneId::Source, kBoxLeft, kBoxTop));
            session.perform(RecipeStep::click(PaneId::Source, kBoxRight, kBoxBottom));
            results.component = bench.boxComponent();
        }
        return results;
    }

    std::string replayMarks(const Recipe& recipe, const std::string& photo, const std::string& name) {
        const fs::path recipeFile = dir_.path() / (name + ".json");
        saveRecipe(recipe, recipeFile.string());
        const fs::path out = dir_.path() / ("out-" + name);
        const CliRun run = runCli(dir_, {"replay", recipeFile.string(), "-o", out.string(), "--photo", photo});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return (out / fs::path(photo).stem()).string();
    }

    // The command line's road: mien-cli reads the photo file for each feature.
    FeatureResults cliRoad(const std::string& photo) {
        FeatureResults results;
        std::vector<RecipeStep> marking{RecipeStep::withFile(Kind::Open, "any.bmp")};
        for (const RecipeStep& step : markingSteps()) marking.push_back(step);
        const std::string marked = replayMarks(Recipe{marking}, photo, "marks");
        results.marks = withoutPhotoName(readText(marked + "/marks.json"));
        results.replayed = loadPhoto(marked + "/binarization.bmp");
        const std::string detected =
            replayMarks(Recipe{{RecipeStep::withFile(Kind::Import, "any.png"), RecipeStep::plain(Kind::Detect)}}, photo,
                        "detect");
        results.detected = withoutPhotoName(readText(detected + "/marks.json"));
        const std::string frame = dir_.file("frame.bmp");
        EXPECT_EQ(runCli(dir_, {"frame", photo, frame}).exitCode, 0);
        const CliRun otsu = runCli(dir_, {"otsu", frame});
        EXPECT_EQ(otsu.exitCode, 0) << otsu.err;
        results.otsu = std::stoi(otsu.out);
        const std::string component = dir_.file("component.bmp");
        const std::string box = std::to_string(kBoxLeft) + "," + std::to_string(kBoxTop) + "," +
                                std::to_string(kBoxRight) + "," + std::to_string(kBoxBottom);
        const CliRun cut = runCli(dir_, {"component-from-box", photo, component, "--box", box});
        EXPECT_EQ(cut.exitCode, 0) << cut.err;
        results.component = loadPhoto(component);
        return results;
    }

    ScratchDir dir_;
    Bitmap portrait_;
};

TEST_F(CrossRoads, EverySourceGivesEveryFeatureTheResultOfOpeningTheBmp) {
    struct Road {
        std::string name;
        std::string file;
        std::function<std::vector<std::uint8_t>(const Bitmap&)> encode;
        std::optional<Kind> windowCommand;  // none: mien-cli
    };
    const auto as = [](PhotoFormat format) { return [format](const Bitmap& b) { return encodePhoto(b, format); }; };
    const std::vector<Road> roads = {
        {"Open BMP", "open.bmp", encodeBmp24, Kind::Open},
        {"Import JPEG", "import.jpg", as(PhotoFormat::Jpeg), Kind::Import},
        {"Import PNG", "import.png", as(PhotoFormat::Png), Kind::Import},
        {"mien-cli BMP", "cli.bmp", encodeBmp24, std::nullopt},
        {"mien-cli PNG", "cli.png", as(PhotoFormat::Png), std::nullopt},
        {"mien-cli JPEG", "cli.jpg", as(PhotoFormat::Jpeg), std::nullopt},
        {"mien-cli TIFF", "cli.tif", as(PhotoFormat::Tiff), std::nullopt},
        {"mien-cli WebP", "cli.webp", as(PhotoFormat::Webp), std::nullopt},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        const std::string photo = dir_.file(road.file);
        const std::vector<std::uint8_t> bytes = road.encode(portrait_);
        test_support::writeBytes(photo, bytes);
        // The Open-BMP road over the same pixels as the photo decodes to.
        const std::string samePixels = dir_.file("same-pixels.bmp");
        test_support::writeBytes(samePixels, encodeBmp24(decodePhoto(bytes.data(), bytes.size())));
        const FeatureResults expected = windowRoad(Kind::Open, samePixels);
        ASSERT_NE(expected.detected.find("\"box\":{"), std::string::npos) << "no face: " << expected.detected;
        const FeatureResults got = road.windowCommand ? windowRoad(*road.windowCommand, photo) : cliRoad(photo);
        EXPECT_EQ(got.marks, expected.marks) << "marks export";
        EXPECT_EQ(encodeBmp24(got.replayed), encodeBmp24(expected.replayed)) << "save recipe, then replay";
        EXPECT_EQ(got.detected, expected.detected) << "detect";
        EXPECT_EQ(got.otsu, expected.otsu) << "Otsu";
        EXPECT_EQ(encodeBmp24(got.component), encodeBmp24(expected.component)) << "component from box";
    }
}

}  // namespace
}  // namespace mien
