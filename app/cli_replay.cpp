// mien-cli replay: a recipe recorded in the main window (or written by hand) run headless through
// the same workbench, once per photo, each run with a private data root inside the output folder.
#include "cli_replay.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli_batch.h"
#include "cli_options.h"
#include "cli_parallel.h"
#include "imaging/marks.h"
#include "imaging/paths.h"
#include "raster/failure.h"
#include "raster/picture_io.h"
#include "workbench/recipe.h"
#include "workbench/session.h"

namespace mien::cli {

namespace {

namespace fs = std::filesystem;

constexpr int kAllDone = 0;
constexpr int kSomeFailed = 1;
constexpr int kUsageError = 2;
constexpr std::size_t kMaxTemplateBytes = 64u << 20;

struct ReplayRequest {
    bool help = false;
    std::string recipe;
    std::string outputDir;
    std::vector<std::string> photos;
    Spread spread;  // -j N, --shard K/N
};

class ReplayArguments {
public:
    explicit ReplayArguments(const std::vector<std::string>& arguments) : arguments_(arguments) {}

    ReplayRequest read() {
        for (index_ = 0; index_ < arguments_.size(); ++index_) readArgument(arguments_[index_]);
        if (request_.help) return request_;
        if (request_.recipe.empty()) throw UsageError("replay needs RECIPE.json", "replay");
        if (request_.outputDir.empty()) throw UsageError("replay needs -o DIR", "replay");
        return request_;
    }

private:
    const std::string& value(const std::string& name) {
        if (index_ + 1 >= arguments_.size()) throw UsageError(name + " needs a value", "replay");
        return arguments_[++index_];
    }

    // -j N, -jN, --jobs N, --shard K/N, and --jobs=N, --shard=K/N.
    bool readSpread(const std::string& argument) {
        const std::size_t equals = argument.starts_with("--") ? argument.find('=') : std::string::npos;
        const std::string name = argument.substr(0, equals);
        const auto optionValue = [&] {
            return equals == std::string::npos ? value(name) : argument.substr(equals + 1);
        };
        return readSpreadOption(name, optionValue, request_.spread);
    }

    void readArgument(const std::string& argument) {
        if (argument == "--help" || argument == "-h") {
            request_.help = true;
        } else if (argument == "-o" || argument == "--output") {
            if (!request_.outputDir.empty()) throw UsageError("-o given twice", "replay");
            request_.outputDir = value(argument);
        } else if (argument == "--photo") {
            photos_ = true;
        } else if (argument.size() > 1 && argument[0] == '-') {
            if (!readSpread(argument)) throw UsageError("replay has no option " + argument, "replay");
        } else if (photos_) {
            request_.photos.push_back(argument);
        } else if (request_.recipe.empty()) {
            request_.recipe = argument;
        } else {
            throw UsageError("replay takes one recipe; photos follow --photo", "replay");
        }
    }

    const std::vector<std::string>& arguments_;
    ReplayRequest request_;
    std::size_t index_ = 0;
    bool photos_ = false;
};

// Where each photo's results go; two photos of the same name would share a folder.
std::map<std::string, fs::path> resultFolders(const ReplayRequest& request) {
    std::map<std::string, fs::path> folders;
    std::map<fs::path, std::string> photoOfFolder;
    for (const std::string& photo : request.photos) {
        const fs::path folder = fs::path(request.outputDir) / fs::path(photo).stem();
        const auto [previous, isNew] = photoOfFolder.emplace(folder, photo);
        if (!isNew)
            throw UsageError(previous->second + " and " + photo + " would both be written to " + folder.string(),
                             "replay");
        folders.emplace(photo, folder);
    }
    return folders;
}

// A folder that is removed with everything in it when the run ends, whichever way.
class ScratchFolder {
public:
    explicit ScratchFolder(const fs::path& inside) {
        std::string pattern = (inside / ".mien-replay-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw Failure(msg::cannotCreate(pattern));
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

void copyFile(const fs::path& from, const fs::path& to) {
    writeFileAtomic(to.string(), readFileBytes(from.string(), kMaxTemplateBytes));
}

void writePane(const ImagePane& pane, const fs::path& file) {
    if (!pane.picture.isEmpty()) savePicture(pane.picture, file.string());
}

// The results of a finished run, all written beside each other before any is moved into place.
void writeResults(const Session& session, const WorkingFiles& files, const fs::path& folder) {
    const WorkbenchState& state = session.workbench().state();
    writePane(state.source, folder / "source.bmp");
    writePane(state.selection, folder / "selection.bmp");
    writePane(state.result, folder / "result.bmp");
    writePane(state.binarization, folder / "binarization.bmp");
    saveMarks(session.marks(), (folder / "marks.json").string());
    if (fs::exists(files.growResult)) copyFile(files.growResult, folder / "region.bmp");
}

void moveInto(const fs::path& from, const fs::path& folder) {
    fs::create_directories(folder);
    for (const fs::directory_entry& entry : fs::directory_iterator(from))
        fs::rename(entry.path(), folder / entry.path().filename());
}

// One run of the recipe: on a photo, or on the file the recipe opens (reported under the recipe's
// name).
struct ReplayInput {
    std::string name;
    std::optional<std::string> photo;
    fs::path resultFolder;
};

std::vector<ReplayInput> replayInputs(const ReplayRequest& request) {
    if (request.photos.empty()) return {{request.recipe, std::nullopt, request.outputDir}};
    const std::map<std::string, fs::path> folders = resultFolders(request);
    std::vector<ReplayInput> inputs;
    for (const std::string& photo : request.photos) inputs.push_back({photo, photo, folders.at(photo)});
    return inputs;
}

class Replay {
public:
    Replay(const ReplayRequest& request, Recipe recipe, fs::path growTemplate)
        : request_(request), recipe_(std::move(recipe)), growTemplate_(std::move(growTemplate)) {}

    // One run of the recipe, its steps under a work slot; a failure is thrown with the step's
    // number and message.
    void run(const std::optional<std::string>& photo, const fs::path& resultFolder, WorkSlots& slots) const {
        const ScratchFolder scratch(request_.outputDir);
        const fs::path root = scratch.path() / "root";
        const fs::path results = scratch.path() / "results";
        fs::create_directories(results);
        const WorkingFiles files = WorkingFiles::under(root);
        fs::create_directories(files.growTemplate.parent_path());
        copyFile(growTemplate_, files.growTemplate);

        WorkSlots::Held slot = slots.hold();
        Workbench workbench(files);
        Session session(workbench);
        session.run(recipe_, ReplayPlace{photo, results, fs::path(request_.recipe).parent_path()});
        slot.release();
        writeResults(session, files, results);
        moveInto(results, resultFolder);
    }

private:
    const ReplayRequest& request_;
    Recipe recipe_;
    fs::path growTemplate_;
};

int replayAll(const ReplayRequest& request) {
    const std::vector<ReplayInput> inputs = shareOf(replayInputs(request), request.spread.shard);
    Recipe recipe;
    fs::path growTemplate;
    try {
        recipe = loadRecipe(request.recipe);
        installDefaults();
        growTemplate = GrowTemplatePath();
        fs::create_directories(request.outputDir);
    } catch (const std::exception& failure) {
        reportFailure(request.recipe, failure.what());
        return kSomeFailed;
    }
    const Replay replay(request, std::move(recipe), growTemplate);
    std::vector<std::string> names;
    for (const ReplayInput& input : inputs) names.push_back(input.name);
    WorkSlots slots(workerCount(request.spread, inputs.size()));
    prepareImageLibraryForWorkers(slots.threads(inputs.size()));
    const int failed = runEach(
        names, [&](std::size_t i) { replay.run(inputs[i].photo, inputs[i].resultFolder, slots); },
        !request.photos.empty() && isatty(STDERR_FILENO), slots);
    if (failed > 0 && inputs.size() > 1)
        std::fprintf(stderr, "mien-cli: %d of %zu photos failed\n", failed, inputs.size());
    return failed > 0 ? kSomeFailed : kAllDone;
}

}  // namespace

int runReplay(const std::vector<std::string>& arguments) {
    try {
        const ReplayRequest request = ReplayArguments(arguments).read();
        if (request.help) {
            const CommandInfo& command = *findCommand("replay");
            std::printf("Usage: mien-cli replay %s\n\n%s\nExample:\n  %s\n", std::string(command.operands).c_str(),
                        std::string(command.details).c_str(), std::string(command.example).c_str());
            return kAllDone;
        }
        return replayAll(request);
    } catch (const UsageError& error) {
        std::fprintf(stderr, "mien-cli: %s\nRun 'mien-cli replay --help' for help.\n", error.what());
        return kUsageError;
    }
}

}  // namespace mien::cli
