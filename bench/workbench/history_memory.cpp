// Memory of the undo history: mixed commands through one session, then the steps it can undo, the
// bytes it holds (each shared picture, grid and file counted once) and how much the process grew.
// Usage: history_memory [PHOTO.bmp]: 100 commands on the photo; without one, 100 commands on a
// 640 x 480 picture of noise (the hardest case for the packed grids), then 150 on a 4000 x 3000
// (12 MP) photo, whose steps are then undone one by one.
#include <chrono>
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

std::string savedPhoto(const fs::path& file, mien::Bitmap photo) {
    mien::Picture picture;
    picture.set(std::move(photo));
    mien::savePicture(picture, file.string());
    return file.string();
}

std::string noisePhoto(const fs::path& folder) {
    mien::Bitmap photo(640, 480);
    std::mt19937 random(42);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, mien::rgb(int(random() % 256), (x + y) % 256, int(random() % 256)));
    return savedPhoto(folder / "noise.bmp", std::move(photo));
}

// Smooth shades with some grain, as a camera gives them.
std::string largePhoto(const fs::path& folder) {
    mien::Bitmap photo(4000, 3000);
    std::mt19937 random(7);
    for (int y = 0; y < photo.height(); ++y) {
        std::uint8_t* pixel = photo.row(y);
        for (int x = 0; x < photo.width(); ++x, pixel += 3) {
            const int grain = int(random() % 16);
            pixel[0] = std::uint8_t((x / 16 + grain) % 256);
            pixel[1] = std::uint8_t((y / 12 + grain) % 256);
            pixel[2] = std::uint8_t(((x + y) / 28 + grain) % 256);
        }
    }
    return savedPhoto(folder / "large.bmp", std::move(photo));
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

struct Outcome {
    int kept;
    double heldMiB;
    double grewMiB;
};

Outcome runCommands(mien::Session& session, const std::string& photo, int count) {
    const long before = residentKilobytes();
    for (const RecipeStep& step : mixedSteps(photo, count)) {
        try {
            session.perform(step);
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "%s: %s\n", mien::stepLabel(step).c_str(), failure.what());
        }
    }
    return {int(session.history().undoCount()), double(session.history().memoryBytes()) / (1 << 20),
            double(residentKilobytes() - before) / 1024};
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path root = fs::temp_directory_path() / ("mien-history-" + std::to_string(::getpid()));
    fs::create_directories(root / "zelqora");
    setenv("MIEN_DRIVE_D", root.c_str(), 1);
    mien::installDefaults();
    {
        mien::Workbench workbench(root);
        mien::Session session(workbench);
        constexpr int kSteps = 100;
        const Outcome outcome = runCommands(session, argc > 1 ? argv[1] : noisePhoto(root), kSteps);
        std::printf("HISTORY %d steps kept of %d on a %s photo: %.1f MB held by the history, process grew by %.1f MB\n",
                    outcome.kept, kSteps, argc > 1 ? argv[1] : "640 x 480 noise", outcome.heldMiB, outcome.grewMiB);
    }
    if (argc == 1) {
        mien::Workbench workbench(root);
        mien::Session session(workbench);
        constexpr int kSteps = 150;
        const Outcome outcome = runCommands(session, largePhoto(root), kSteps);
        const auto start = std::chrono::steady_clock::now();
        int undone = 0;
        for (; !session.undoLabel().empty(); ++undone) session.undo();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("HISTORY-12MP %d steps kept of %d on a 4000 x 3000 photo: %.1f MB held by the history "
                    "(budget 256 MB), process grew by %.1f MB; %d undone in %.1f s\n",
                    outcome.kept, kSteps, outcome.heldMiB, outcome.grewMiB, undone, seconds);
    }
    fs::remove_all(root);
    return 0;
}
