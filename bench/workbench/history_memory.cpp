// Memory of the undo history: 100 mixed commands on a 640 x 480 photo through one session, then
// the bytes the history holds (each shared picture, grid and file counted once) and how much the
// process grew. Usage: history_memory [PHOTO.bmp]; without a photo a 640 x 480 picture of noise
// is used, which is the hardest case for the packed grids.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>
#include <string>
#include <vector>

#include "imaging/paths.h"
#include "raster/picture_io.h"
#include "workbench/session.h"

namespace {

namespace fs = std::filesystem;
using mien::PaneId;
using mien::RecipeStep;
using Kind = RecipeStep::Kind;

long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

std::string noisePhoto(const fs::path& folder) {
    mien::Bitmap photo(640, 480);
    std::mt19937 random(42);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, mien::rgb(int(random() % 256), (x + y) % 256, int(random() % 256)));
    mien::Picture picture;
    picture.set(std::move(photo));
    const std::string file = (folder / "noise.bmp").string();
    mien::savePicture(picture, file);
    return file;
}

// Fourteen commands of every kind, from an Open of the photo; repeated, the thresholds never
// follow each other, so every command is a step of its own.
std::vector<RecipeStep> mixedSteps(const std::string& photo, int count) {
    std::vector<RecipeStep> steps;
    for (int round = 0; int(steps.size()) < count; ++round) {
        const int shift = round * 7;
        for (const RecipeStep& step : {
                 RecipeStep::withFile(Kind::Open, photo), RecipeStep::threshold(60 + shift),
                 RecipeStep::click(PaneId::Selection, 20 + shift, 30), RecipeStep::plain(Kind::LowPass),
                 RecipeStep::plain(Kind::Sobel), RecipeStep::click(PaneId::Source, 10 + shift, 10),
                 RecipeStep::click(PaneId::Binarization, 120, 160), RecipeStep::plain(Kind::RegionGrow),
                 RecipeStep::plain(Kind::Grayscale), RecipeStep::threshold(140 - shift),
                 RecipeStep::plain(Kind::SkinHsv), RecipeStep::plain(Kind::Bezier), RecipeStep::plain(Kind::Clear),
                 RecipeStep::plain(Kind::Recall)})
            if (int(steps.size()) < count) steps.push_back(step);
    }
    return steps;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path root = fs::temp_directory_path() / ("mien-history-" + std::to_string(::getpid()));
    fs::create_directories(root / "zelqora");
    setenv("MIEN_DRIVE_D", root.c_str(), 1);
    mien::installDefaults();
    const std::string photo = argc > 1 ? argv[1] : noisePhoto(root);

    mien::Workbench workbench(root);
    mien::Session session(workbench);
    const long before = residentKilobytes();
    constexpr int kSteps = 100;
    for (const RecipeStep& step : mixedSteps(photo, kSteps)) {
        try {
            session.perform(step);
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "%s: %s\n", mien::stepLabel(step).c_str(), failure.what());
        }
    }
    const long after = residentKilobytes();
    std::printf("HISTORY %d steps kept of %d on a %s photo: %.1f MB held by the history, process grew by %.1f MB\n",
                int(session.history().undoCount()), kSteps, argc > 1 ? argv[1] : "640 x 480 noise",
                double(session.history().memoryBytes()) / (1 << 20), double(after - before) / 1024);
    fs::remove_all(root);
    return 0;
}
