// mien-cli replay: a recipe recorded in the main window (or written by hand) run headless through
// the same workbench, once per photo, each run with a private data root inside the output folder.
#include "cli_replay.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli_batch.h"
#include "cli_options.h"
#include "cli_parallel.h"
#include "imaging/marks.h"
#include "imaging/paths.h"
#include "raster/failure.h"
#include "raster/picture_io.h"
#include "raster/safe_writer.h"
#include "workbench/recipe.h"
#include "workbench/session.h"

namespace mien::cli {

namespace {

namespace fs = std::filesystem;

constexpr int kAllDone = 0;
constexpr int kSomeFailed = 1;
constexpr int kUsageError = 2;
constexpr std::size_t kMaxTemplateBytes = 64u << 20;
// The most bytes of one result file that a run moves into its folder: a pane of the largest
// picture the program opens.
constexpr std::size_t kMaxResultBytes = std::size_t(1) << 31;
constexpr char kScratchPrefix[] = ".mien-replay-";
// The files a run writes into its result folder besides those its save steps name.
constexpr const char* kResultFiles[] = {"source.bmp",       "selection.bmp", "result.bmp",
                                        "binarization.bmp", "marks.json",    "region.bmp"};

struct ReplayRequest {
    bool help = false;
    bool inPlace = false;  // results may replace the photos and other files the run reads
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
        } else if (argument == "--in-place") {
            request_.inPlace = true;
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

// The name of a photo's result folder: the photo's name without its extension, made a plain name
// inside DIR. ".", ".." and an empty name become "_", "__" and "_"; a name that starts as our
// scratch folders do gets a "_" before it, so that no later run takes it for one.
std::string resultFolderName(const std::string& photo) {
    const std::string stem = fs::path(photo).stem().string();
    if (stem.empty() || stem.find_first_not_of('.') == std::string::npos) return std::string(std::max<std::size_t>(stem.size(), 1), '_');
    if (stem.starts_with(kScratchPrefix)) return "_" + stem;
    return stem;
}

// Where each photo's results go; two photos whose results would share a folder are refused.
std::map<std::string, fs::path> resultFolders(const ReplayRequest& request) {
    std::map<std::string, fs::path> folders;
    std::map<fs::path, std::string> photoOfFolder;
    for (const std::string& photo : request.photos) {
        const fs::path folder = fs::path(request.outputDir) / resultFolderName(photo);
        const auto [previous, isNew] = photoOfFolder.emplace(folder, photo);
        if (!isNew)
            throw UsageError(previous->second + " and " + photo + " would both be written to " + folder.string(),
                             "replay");
        folders.emplace(photo, folder);
    }
    return folders;
}

// A folder that is removed with everything in it when the run ends, whichever way. While it
// exists the process holds a lock on it, so that a later run into the same folder can tell one
// left by a process that was killed (no lock) from one in use.
class ScratchFolder {
public:
    explicit ScratchFolder(const fs::path& inside) {
        std::string pattern = (inside / (std::string(kScratchPrefix) + "XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) throw Failure(msg::cannotCreate(pattern));
        path_ = pattern;
        lock_ = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (lock_ >= 0) ::flock(lock_, LOCK_EX | LOCK_NB);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
        if (lock_ >= 0) ::close(lock_);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
    int lock_ = -1;
};

// Whether `name` in the folder is a scratch folder of ours that no running process holds.
bool isAbandonedScratchFolder(int folder, const std::string& name) {
    constexpr std::size_t kRandomLength = 6;  // mkdtemp's XXXXXX
    if (!name.starts_with(kScratchPrefix) || name.size() != sizeof kScratchPrefix - 1 + kRandomLength) return false;
    struct stat info;
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid())
        return false;
    const int scratch = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (scratch < 0) return false;
    const bool abandoned = ::flock(scratch, LOCK_EX | LOCK_NB) == 0;
    ::close(scratch);
    return abandoned;
}

// Scratch folders that runs killed outright left in DIR, as the file writer removes its
// temporaries.
void removeAbandonedScratchFolders(const fs::path& outputDir) {
    const int folder = ::open(outputDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;
    std::error_code error;
    for (fs::directory_iterator it(outputDir, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!isAbandonedScratchFolder(folder, name)) continue;
        std::error_code ignored;
        fs::remove_all(it->path(), ignored);
    }
    ::close(folder);
}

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

// Each finished result goes into the result folder through the file writer, which replaces only
// what it would replace for any other command (a regular file the process may write; a link's
// target) and refuses devices, FIFOs and the like.
void moveInto(const fs::path& from, const fs::path& folder) {
    fs::create_directories(folder);
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
        const fs::path result = folder / entry.path().filename();
        writeFileAtomic(result.string(), readFileBytes(entry.path().string(), kMaxResultBytes));
        std::error_code ignored;
        fs::remove(entry.path(), ignored);
    }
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

using FileIdentity = std::pair<dev_t, ino_t>;

// The device and inode of an existing file, links followed.
std::optional<FileIdentity> identityOf(const fs::path& name) {
    struct stat info;
    if (::stat(name.c_str(), &info) != 0) return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino};
}

// Every file a run reads: the recipe, the region-grow template, and the photos or else the files
// the recipe opens.
std::vector<fs::path> filesRead(const ReplayRequest& request, const Recipe& recipe, const fs::path& growTemplate) {
    std::vector<fs::path> files{request.recipe, growTemplate};
    files.insert(files.end(), request.photos.begin(), request.photos.end());
    if (request.photos.empty())
        for (const RecipeStep& step : recipe.steps)
            if (step.kind == RecipeStep::Kind::Open && step.file) {
                const fs::path file(*step.file);
                files.push_back(file.is_absolute() ? file : fs::path(request.recipe).parent_path() / file);
            }
    return files;
}

// Every file a run may write into its result folder.
std::vector<fs::path> filesWritten(const Recipe& recipe, const fs::path& resultFolder) {
    std::vector<fs::path> files;
    for (const char* name : kResultFiles) files.push_back(resultFolder / name);
    for (const RecipeStep& step : recipe.steps)
        if ((step.kind == RecipeStep::Kind::Save || step.kind == RecipeStep::Kind::SaveSelection) && step.file)
            files.push_back(resultFolder / fs::path(*step.file).filename());
    return files;
}

// Without --in-place no result may replace a file that a run reads (the same file, also under
// another name or through a link), as for the other commands; checked before anything runs.
void checkOutputs(const ReplayRequest& request, const std::vector<ReplayInput>& inputs, const Recipe& recipe,
                  const fs::path& growTemplate) {
    if (request.inPlace) return;
    std::map<FileIdentity, std::string> inputOfIdentity;
    for (const fs::path& input : filesRead(request, recipe, growTemplate))
        if (const std::optional<FileIdentity> identity = identityOf(input)) inputOfIdentity.emplace(*identity, input);
    for (const ReplayInput& input : inputs)
        for (const fs::path& output : filesWritten(recipe, input.resultFolder)) {
            const std::optional<FileIdentity> identity = identityOf(output);
            const auto read = identity ? inputOfIdentity.find(*identity) : inputOfIdentity.end();
            if (read != inputOfIdentity.end())
                throw UsageError(output.string() + " is the input " + read->second + "; pass --in-place to replace it",
                                 "replay");
        }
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
        growTemplate = GrowTemplatePath();
    } catch (const std::exception& failure) {
        reportFailure(request.recipe, failure.what());
        return kSomeFailed;
    }
    checkOutputs(request, inputs, recipe, growTemplate);
    try {
        installDefaults();
        fs::create_directories(request.outputDir);
        removeAbandonedScratchFolders(request.outputDir);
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
        std::fprintf(stderr, "mien-cli: %s\nRun 'mien-cli replay --help' for help.\n", printable(error.what()).c_str());
        return kUsageError;
    }
}

}  // namespace mien::cli
