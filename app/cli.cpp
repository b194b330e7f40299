// mien-cli: the main window's picture commands on files, for scripts and batches. Every command
// runs on a workbench, one per input, as the window's commands do.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "cli_batch.h"
#include "cli_completion.h"
#include "cli_commands.h"
#include "cli_detect.h"
#include "cli_options.h"
#include "cli_replay.h"
#include "cli_parallel.h"
#include "cli_photo.h"
#include "imaging/paths.h"
#include "imaging/region_grow.h"
#include "raster/failure.h"
#include "raster/memory_tuning.h"
#include "raster/photo_io.h"
#include "raster/picture_io.h"

namespace mien::cli {

namespace {

// The exit statuses that the general help promises. run() gives the first two; main() gives the
// third when parsing or an output check throws a UsageError.
constexpr int kAllDone = 0;
constexpr int kSomeFailed = 1;
constexpr int kUsageError = 2;

constexpr const char* kGeneralHelp =
    "Batch: every command but probe, region-grow, otsu and detect also takes several inputs and\n"
    "-o DIR, and writes each result to DIR under its input's base name with the extension of\n"
    "what it holds (photo.jpg gives DIR/photo.bmp):\n"
    "  mien-cli gray photos/*.jpg -o gray\n"
    "A failing input is reported with its name and the others are still processed. A bitmap\n"
    "result is always written as a BMP file, whatever the output's extension. An output named\n"
    "- goes to standard output. An output that is one of the inputs (the same file, also under\n"
    "another name or through a link) is refused unless --in-place is given.\n"
    "Batches run on every core: -j N works on N inputs at a time (the results and messages are\n"
    "those of -j 1), and --shard K/N takes inputs K, K+N, K+2N, ... only, for job arrays and\n"
    "machines.\n"
    "\n"
    "Inputs may be BMP, icon and metafile pictures or PNG, JPEG, TIFF, WebP and GIF photos.\n"
    "--format png writes every picture result as a PNG file (the same pixels) instead of BMP;\n"
    "with -o DIR the results then take the extension .png.\n"
    "\n"
    "Exit status: 0 every input done, 1 some input failed, 2 the command line is wrong.\n"
    "Run 'mien-cli COMMAND --help' for a command's arguments and an example.\n";

// The command list is read from the table that commands() returns, so a command added there shows
// up here without an edit.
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
    // The folder form is shown only for commands whose table entry is marked as batch.
    if (command.batch) std::printf("       mien-cli %s IN... -o DIR [-j N] [--shard K/N]\n", name.c_str());
    std::printf("\n%s\nExample:\n  %s\n", std::string(command.details).c_str(),
                std::string(command.example).c_str());
}

Picture selectionPicture(Workbench& bench) { return bench.takePicture(PaneId::Selection); }

// An Open of the input, then the command that draws into the selection pane.
PictureMaker drawOverSelection(void (*command)(Workbench&), const std::optional<ImagePane>& onto) {
    // The maker keeps its own copies of the command and the pane. A call only reads that pane, so
    // each input starts from the same one, whichever inputs were done before it.
    return [command, onto](const std::string& input) {
        Workbench bench = openedWorkbench(input);
        // Open itself fills the selection pane (the frame command returns just that), so the
        // --onto pane goes in afterwards; put in earlier, it would be replaced by the opened
        // picture.
        if (onto) bench.putPane(PaneId::Selection, *onto);
        command(bench);
        return selectionPicture(bench);
    };
}

// Chooses by command name how one input becomes one picture. The last case has no name test: a
// name that matches nothing above it is treated as the tile command, so a new batch command needs
// its branch before that point. The onto pane may be empty, and the commands then draw over the
// opened picture.
PictureMaker pictureMaker(const Request& request, const std::optional<ImagePane>& onto) {
    const std::string name(request.command->name);
    if (name == "frame")
        return [](const std::string& input) {
            Workbench bench = openedWorkbench(input);
            return selectionPicture(bench);
        };
    // reverse and gray change the opened picture itself, so they pass no pane even when the
    // request has one; the skin rules and sobel pass it on.
    if (name == "reverse") return drawOverSelection([](Workbench& bench) { bench.colorReverse(); }, std::nullopt);
    if (name == "gray") return drawOverSelection([](Workbench& bench) { bench.grayscale(); }, std::nullopt);
    if (name == "lpf")
        return [](const std::string& input) {
            Workbench bench = openedWorkbench(input);
            bench.lowPass();
            // The low pass leaves its result in the source pane, not in the selection pane that
            // the other opened commands return.
            return bench.takePicture(PaneId::Source);
        };
    if (name == "skin-hsv") return drawOverSelection([](Workbench& bench) { bench.skin(SkinRule::Hsv); }, onto);
    if (name == "skin-ycbcr") return drawOverSelection([](Workbench& bench) { bench.skin(SkinRule::YCbCr); }, onto);
    if (name == "sobel") return drawOverSelection([](Workbench& bench) { bench.sobel(); }, onto);
    // The input stands in the selection pane as the slider finds it; no working frame is kept.
    if (name == "binarize")
        return [threshold = *request.threshold](const std::string& input) {
            Workbench bench;
            bench.loadInto(PaneId::Selection, input);
            // The threshold is settled for each input. A fixed number comes back unchanged, but
            // kOtsuThreshold is worked out from the pane just loaded, so the load has to come
            // first and two inputs of one batch may get different thresholds.
            bench.threshold(chosenThreshold(bench, threshold));
            return bench.takePicture(PaneId::Binarization);
        };
    // Dereferenced without a test: a request that reaches this point must carry a tile size, as
    // one for binarize must carry a threshold.
    const Size tile = *request.tile;
    return [tile](const std::string& input) {
        Picture picture;
        picture.set(thumbnailTile(input, tile.width, tile.height));
        return picture;
    };
}

// With -o DIR each result goes to DIR under its input's base name with the extension of what it
// holds, .bmp or .png; two inputs of the same base name would overwrite each other's result.
std::vector<Job> jobsOf(const Request& request) {
    // Without a folder there is exactly one job, the first operand written to the second, so the
    // request must hold at least two operands.
    if (!request.outputDir) return {{request.operands[0], request.operands[1]}};
    std::vector<Job> jobs;
    std::map<std::string, std::string> inputOfOutput;
    for (const std::string& input : request.operands) {
        // Only the last extension is replaced and the input's folders are dropped: photos/a.b.jpg
        // with -o gray gives gray/a.b.bmp.
        std::filesystem::path name = std::filesystem::path(input).filename();
        // An unset format compares unequal to Png, so it gives .bmp.
        name.replace_extension(request.format == PhotoFormat::Png ? ".png" : ".bmp");
        const std::string output = (std::filesystem::path(*request.outputDir) / name).string();
        // emplace keeps the earlier entry when the output is already there, so `previous` then
        // names the first input that claimed it. For a/photo.jpg and b/photo.png, both giving
        // gray/photo.bmp, the message names a/photo.jpg first.
        const auto [previous, isNew] = inputOfOutput.emplace(output, input);
        if (!isNew)
            throw UsageError(previous->second + " and " + input + " would both be written to " + output);
        jobs.push_back({input, output});
    }
    return jobs;
}


using FileIdentity = std::pair<dev_t, ino_t>;

// The device and inode of an existing file, links followed; nothing for standard output or a
// name that holds no file.
std::optional<FileIdentity> identityOf(const std::string& name) {
    struct stat info;
    // The name is compared before stat is called, so "-" means standard output even where a file
    // of that name exists.
    if (name == kStandardOutput || ::stat(name.c_str(), &info) != 0) return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino};
}

// Every file the command reads besides its inputs.
std::vector<std::string> filesRead(const Request& request, std::vector<std::string> inputs) {
    if (request.onto) inputs.push_back(*request.onto);
    if (request.templateFile) inputs.push_back(*request.templateFile);
    return inputs;
}

// Without --in-place no output may replace a file the command reads; nor is a picture written
// to a terminal.
void checkOutputs(const Request& request, const std::vector<std::string>& inputs,
                  const std::vector<std::string>& outputs) {
    const std::string command(request.command->name);
    // Files are compared by identity and not by spelling, so ./a.bmp, a.bmp and a link to it count
    // as one. When two inputs are the same file, the first name is kept for the message. An input
    // that cannot be found has no identity and is left for the command itself to report.
    std::map<FileIdentity, std::string> inputOfIdentity;
    for (const std::string& input : inputs)
        if (const std::optional<FileIdentity> identity = identityOf(input)) inputOfIdentity.emplace(*identity, input);
    for (const std::string& output : outputs) {
        // This refusal holds with --in-place too, which lifts only the one below.
        if (output == kStandardOutput && isatty(STDOUT_FILENO))
            throw UsageError("standard output is a terminal; redirect it or name an output file", command);
        const std::optional<FileIdentity> identity = identityOf(output);
        // An output that does not exist yet has no identity and gets end(), so it passes the test
        // for replaced inputs.
        const auto input = identity ? inputOfIdentity.find(*identity) : inputOfIdentity.end();
        if (!request.inPlace && input != inputOfIdentity.end())
            throw UsageError(output + " is the input " + input->second +
                             "; pass --in-place to replace it", command);
    }
}

// The jobs, once their outputs are known to be allowed.
std::vector<Job> plannedJobs(const Request& request) {
    std::vector<Job> jobs = jobsOf(request);
    std::vector<std::string> inputs, outputs;
    // The two lists cover all jobs, because one job's output may be another job's input: that
    // would replace a picture that is still to be read.
    for (const Job& job : jobs) {
        inputs.push_back(job.input);
        outputs.push_back(job.output);
    }
    checkOutputs(request, filesRead(request, inputs), outputs);
    return jobs;
}
// The picture that --onto names, loaded once into a selection pane for every input.
std::optional<ImagePane> ontoPane(const Request& request) {
    // An empty result means that --onto was not given; a picture that cannot be loaded throws
    // instead.
    if (!request.onto) return std::nullopt;
    Workbench loaded;
    loaded.loadInto(PaneId::Selection, *request.onto);
    return loaded.state().selection;
}

int runBatch(const Request& request) {
    // The checks run on the full list before the share is cut from it. Two inputs that clash are
    // therefore refused in each shard, even when they fall into different shards that could not
    // see each other's outputs.
    const std::vector<Job> jobs = shareOf(plannedJobs(request), request.spread.shard);
    std::optional<ImagePane> onto;
    try {
        // Loaded before any job starts, so a bad --onto file is reported once under its own name
        // and not once for each input. It also comes before the folder is made, so this failure
        // leaves no new folder behind.
        onto = ontoPane(request);
    } catch (const std::exception& failure) {
        // The name can be dereferenced here because ontoPane returns before doing anything that
        // throws when --onto is absent.
        reportFailure(*request.onto, messageOf(failure));
        return kSomeFailed;
    }
    if (request.outputDir) {
        std::error_code error;
        // Missing parent folders are made too, and a folder that already exists is no error.
        std::filesystem::create_directories(*request.outputDir, error);
        if (error) {
            reportFailure(*request.outputDir, "Cannot create folder: " + error.message());
            return kSomeFailed;
        }
    }
    // The bar is drawn only for folder batches with standard error on a terminal, so logs get no
    // redraw codes.
    const bool progress = request.outputDir && isatty(STDERR_FILENO);
    const int failed = runJobs(jobs, pictureMaker(request, onto), progress,
                               workerCount(request.spread, jobs.size()), request.format.value_or(PhotoFormat::Bmp));
    // A lone job's failure has already been reported by name, so the total is printed only for
    // several jobs. It counts this shard's jobs, not the whole command line's.
    if (failed > 0 && jobs.size() > 1)
        std::fprintf(stderr, "mien-cli: %d of %zu inputs failed\n", failed, jobs.size());
    return failed > 0 ? kSomeFailed : kAllDone;
}

int runProbe(const Request& request) {
    const std::string& input = request.operands[0];
    const auto [x, y] = *request.probePoint;
    try {
        Workbench bench = openedWorkbench(input);
        // The read-out is taken from the state that this call fills in, so it must come before the
        // text is built.
        bench.probe(x, y);
        std::fputs(probeText(*bench.state().probe).c_str(), stdout);
        return kAllDone;
    } catch (const std::exception& failure) {
        reportFailure(input, messageOf(failure));
        return kSomeFailed;
    }
}

// The template that the program installs under its data root, unless one is given.
std::string growTemplate(const Request& request) {
    return request.templateFile.value_or(GrowTemplatePath().string());
}

void growInto(const Request& request, const std::string& templateFile, const std::string& output) {
    // Bounds left out of the command line become the full size of the grow frame.
    const Size bounds = request.bounds.value_or(Size{kGrowFrameWidth, kGrowFrameHeight});
    // The frame, template and result files stand for the data root's working files.
    Workbench bench(WorkingFiles{request.operands[0], templateFile, output});
    // regionGrow() takes no arguments: the bounds and the seed must be set on the workbench before
    // it is called. The seed is dereferenced untested, so the request must have one.
    bench.setFillBounds(bounds.width, bounds.height);
    bench.setSeed(request.seed->x, request.seed->y);
    bench.regionGrow();
}

// Region grow writes a result file: for standard output it is written into a private folder
// first.
void growToStandardOutput(const Request& request, const std::string& templateFile) {
    // mkdtemp overwrites the six X characters in this string with the name it chose, so the string
    // has to be writable and the result's path can be built only after the call.
    std::string folder = (std::filesystem::temp_directory_path() / "mien-cli-XXXXXX").string();
    if (!::mkdtemp(folder.data())) throw Failure(msg::cannotCreate(kStandardOutput), kStandardOutput);
    const std::string result = folder + "/result.bmp";
    // Errors while removing are dropped, so that a failed clean-up does not take the place of the
    // failure being rethrown.
    const auto removeFolder = [&] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    };
    try {
        growInto(request, templateFile, result);
        // The file is read back in full before the first byte is sent, so a failed region grow
        // leaves standard output empty.
        writeStandardOutput(readFileBytes(result, kGrowResultBytes));
    } catch (...) {
        removeFolder();
        throw;
    }
    removeFolder();
}

// Failures are reported under the name of the file that failed: the frame, the template, the
// data root's folder or the output.
int runRegionGrow(const Request& request) {
    const std::string& frame = request.operands[0];
    const std::string& output = request.operands[1];
    const std::string templateFile = growTemplate(request);
    // The default template is protected here as well as a given one, since the resolved name is
    // passed. The check stands outside the try block so that its UsageError reaches main() and
    // gives status 2, not the status of a failed input.
    checkOutputs(request, {frame, templateFile}, {output});
    try {
        // A template from the command line is only checked. The default one is put in place first,
        // because growInto reads it from that path.
        if (request.templateFile)
            checkGrowTemplate(*request.templateFile);
        else
            installGrowTemplate();
        if (output == kStandardOutput)
            growToStandardOutput(request, templateFile);
        else
            growInto(request, templateFile, output);
        return kAllDone;
    } catch (const Failure& failure) {
        // A failure that names no file is put down to the frame.
        reportFailure(failure.fileName().empty() ? frame : failure.fileName(), failure.what());
    } catch (const std::exception& failure) {
        reportFailure(frame, messageOf(failure));
    }
    return kSomeFailed;
}

int run(const Request& request) {
    // Help is answered first because only here may the command be null; the code below
    // dereferences it untested.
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
    if (name == "component-from-box" || name == "component-from-region") {
        // The last operand is the output and those before it are inputs: for A B OUT, A and B are
        // checked against OUT. The list must not be empty, or end() - 1 would point outside it.
        const std::vector<std::string> inputs(request.operands.begin(), request.operands.end() - 1);
        checkOutputs(request, inputs, {request.operands.back()});
        return name == "component-from-box" ? runComponentFromBox(request) : runComponentFromRegion(request);
    }
    // detect and otsu print their results and write no file, so they need no output check; what
    // remains after them goes to the batch.
    if (name == "detect") return runDetect(request);
    if (name == "otsu") return runOtsu(request);
    return runBatch(request);
}

}  // namespace

}  // namespace mien::cli

int main(int argc, char** argv) {
    using namespace mien::cli;
    // Both calls come before any command does its work: the logging rule has to be in the
    // environment when the image library loads.
    mien::memory::keepFreedHeapMemory();
    quietLibraryMessages();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (const std::optional<int> answered = runInformationOption(arguments)) return *answered;
    // replay reads its own command line: a recipe, then any number of photos.
    if (!arguments.empty() && arguments[0] == "replay") return runReplay({arguments.begin() + 1, arguments.end()});
    // Running is inside the try block as well as parsing, because jobsOf and checkOutputs also
    // throw UsageError.
    try {
        return run(parseCommandLine(arguments));
    } catch (const UsageError& error) {
        // An error that knows its command points to that command's help, such as "mien-cli gray
        // --help"; otherwise to the general help.
        const std::string help = error.command.empty() ? "mien-cli --help" : "mien-cli " + error.command + " --help";
        std::fprintf(stderr, "mien-cli: %s\nRun '%s' for help.\n", printable(error.what()).c_str(), help.c_str());
        return kUsageError;
    } catch (const std::bad_alloc&) {
        // Running out of memory is no fault of the command line, so it ends with the status of a
        // failed input.
        std::fprintf(stderr, "mien-cli: %s.\n", mien::msg::kNotEnoughMemoryToRun);
        return kSomeFailed;
    }
}
