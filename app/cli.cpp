// mien-cli: the main window's picture commands on files, for scripts and batches. Every command
// runs on a workbench, one per input, as the window's commands do.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "cli_batch.h"
#include "cli_commands.h"
#include "cli_detect.h"
#include "cli_options.h"
#include "imaging/paths.h"
#include "imaging/region_grow.h"
#include "raster/picture_io.h"

namespace mien::cli {

namespace {

constexpr int kAllDone = 0;
constexpr int kSomeFailed = 1;
constexpr int kUsageError = 2;

constexpr const char* kGeneralHelp =
    "Batch: every command but probe, region-grow, otsu and detect also takes several inputs and\n"
    "-o DIR, and writes each result to DIR under its input's file name:\n"
    "  mien-cli gray photos/*.bmp -o gray\n"
    "A failing input is reported with its name and the others are still processed. A bitmap\n"
    "result is always written as a BMP file, whatever the output's extension.\n"
    "\n"
    "Exit status: 0 every input done, 1 some input failed, 2 the command line is wrong.\n"
    "Run 'mien-cli COMMAND --help' for a command's arguments and an example.\n";

void printGeneralHelp() {
    std::printf("Usage: mien-cli COMMAND ARGUMENTS...\n"
                "Runs the main window's picture commands on files, with the windows' results.\n\n"
                "Commands:\n");
    for (const CommandInfo& command : commands())
        std::printf("  %-12s %s\n", std::string(command.name).c_str(), std::string(command.summary).c_str());
    std::printf("\n%s", kGeneralHelp);
}

void printCommandHelp(const CommandInfo& command) {
    const std::string name(command.name);
    std::printf("Usage: mien-cli %s %s\n", name.c_str(), std::string(command.operands).c_str());
    if (command.batch) std::printf("       mien-cli %s IN... -o DIR\n", name.c_str());
    std::printf("\n%s\nExample:\n  %s\n", std::string(command.details).c_str(),
                std::string(command.example).c_str());
}

Picture selectionPicture(Workbench& bench) { return std::move(bench.state().selection.picture); }

// An Open of the input, then the command that draws into the selection pane.
PictureMaker drawOverSelection(void (*command)(Workbench&), const std::optional<ImagePane>& onto) {
    return [command, onto](const std::string& input) {
        Workbench bench = openedWorkbench(input);
        if (onto) bench.state().selection = *onto;
        command(bench);
        return selectionPicture(bench);
    };
}

PictureMaker pictureMaker(const Request& request, const std::optional<ImagePane>& onto) {
    const std::string name(request.command->name);
    if (name == "frame")
        return [](const std::string& input) {
            Workbench bench = openedWorkbench(input);
            return selectionPicture(bench);
        };
    if (name == "reverse") return drawOverSelection([](Workbench& bench) { bench.colorReverse(); }, std::nullopt);
    if (name == "gray") return drawOverSelection([](Workbench& bench) { bench.grayscale(); }, std::nullopt);
    if (name == "lpf")
        return [](const std::string& input) {
            Workbench bench = openedWorkbench(input);
            bench.lowPass();
            return std::move(bench.state().source.picture);
        };
    if (name == "skin-hsv") return drawOverSelection([](Workbench& bench) { bench.skin(SkinRule::Hsv); }, onto);
    if (name == "skin-ycbcr") return drawOverSelection([](Workbench& bench) { bench.skin(SkinRule::YCbCr); }, onto);
    if (name == "sobel") return drawOverSelection([](Workbench& bench) { bench.sobel(); }, onto);
    // The input stands in the selection pane as the slider finds it; no working frame is kept.
    if (name == "binarize")
        return [threshold = *request.threshold](const std::string& input) {
            Workbench bench;
            bench.state().selection.load(input);
            bench.threshold(chosenThreshold(bench, threshold));
            return std::move(bench.state().binarization.picture);
        };
    const Size tile = *request.tile;
    return [tile](const std::string& input) {
        Picture picture;
        picture.set(thumbnailTile(input, tile.width, tile.height));
        return picture;
    };
}

// With -o DIR each result goes to DIR under its input's file name; two inputs of the same name
// would overwrite each other's result.
std::vector<Job> plannedJobs(const Request& request) {
    if (!request.outputDir) return {{request.operands[0], request.operands[1]}};
    std::vector<Job> jobs;
    std::map<std::string, std::string> inputOfOutput;
    for (const std::string& input : request.operands) {
        const std::string output = (std::filesystem::path(*request.outputDir) /
                                    std::filesystem::path(input).filename()).string();
        const auto [previous, isNew] = inputOfOutput.emplace(output, input);
        if (!isNew)
            throw UsageError(previous->second + " and " + input + " would both be written to " + output);
        jobs.push_back({input, output});
    }
    return jobs;
}

// The picture that --onto names, loaded once into a selection pane for every input.
std::optional<ImagePane> ontoPane(const Request& request) {
    if (!request.onto) return std::nullopt;
    ImagePane selection = WorkbenchState().selection;
    selection.load(*request.onto);
    return selection;
}

int runBatch(const Request& request) {
    const std::vector<Job> jobs = plannedJobs(request);
    std::optional<ImagePane> onto;
    try {
        onto = ontoPane(request);
    } catch (const std::exception& failure) {
        reportFailure(*request.onto, failure.what());
        return kSomeFailed;
    }
    if (request.outputDir) {
        std::error_code error;
        std::filesystem::create_directories(*request.outputDir, error);
        if (error) {
            reportFailure(*request.outputDir, "Cannot create folder: " + error.message());
            return kSomeFailed;
        }
    }
    const bool progress = request.outputDir && isatty(STDERR_FILENO);
    const int failed = runJobs(jobs, pictureMaker(request, onto), progress);
    if (failed > 0 && jobs.size() > 1)
        std::fprintf(stderr, "mien-cli: %d of %zu inputs failed\n", failed, jobs.size());
    return failed > 0 ? kSomeFailed : kAllDone;
}

int runProbe(const Request& request) {
    const std::string& input = request.operands[0];
    const auto [x, y] = *request.probePoint;
    try {
        Workbench bench = openedWorkbench(input);
        bench.probe(x, y);
        std::fputs(probeText(*bench.state().probe).c_str(), stdout);
        return kAllDone;
    } catch (const std::exception& failure) {
        reportFailure(input, failure.what());
        return kSomeFailed;
    }
}

// The template that the program installs under its data root at start-up, unless one is given.
std::string growTemplate(const Request& request) {
    if (request.templateFile) return *request.templateFile;
    installDefaults();
    return GrowTemplatePath().string();
}

int runRegionGrow(const Request& request) {
    const std::string& frame = request.operands[0];
    const Size bounds = request.bounds.value_or(Size{kGrowFrameWidth, kGrowFrameHeight});
    try {
        // The frame, template and result files stand for the data root's working files.
        Workbench bench(WorkingFiles{frame, growTemplate(request), request.operands[1]});
        bench.state().workspace.MaskWidth = bounds.width;
        bench.state().workspace.MaskHeight = bounds.height;
        bench.setEdit(6, std::to_string(request.seed->x));
        bench.setEdit(7, std::to_string(request.seed->y));
        bench.regionGrow();
        return kAllDone;
    } catch (const std::exception& failure) {
        reportFailure(frame, failure.what());
        return kSomeFailed;
    }
}

int run(const Request& request) {
    if (request.help) {
        if (request.command)
            printCommandHelp(*request.command);
        else
            printGeneralHelp();
        return kAllDone;
    }
    const std::string name(request.command->name);
    if (name == "probe") return runProbe(request);
    if (name == "region-grow") return runRegionGrow(request);
    if (name == "detect") return runDetect(request);
    if (name == "otsu") return runOtsu(request);
    return runBatch(request);
}

}  // namespace

}  // namespace mien::cli

int main(int argc, char** argv) {
    using namespace mien::cli;
    try {
        return run(parseCommandLine(std::vector<std::string>(argv + 1, argv + argc)));
    } catch (const UsageError& error) {
        const std::string help = error.command.empty() ? "mien-cli --help" : "mien-cli " + error.command + " --help";
        std::fprintf(stderr, "mien-cli: %s\nRun '%s' for help.\n", error.what(), help.c_str());
        return kUsageError;
    }
}
