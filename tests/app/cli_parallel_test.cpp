// mien-cli batches on several threads (-j N) and in shares (--shard K/N): every output and every
// message must be what one thread writes for the same inputs.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cli_run.h"
#include "raster/picture_io.h"
#include "raster/safe_writer.h"
#include "test_files.h"

namespace mien {
namespace {

namespace fs = std::filesystem;
using test_support::Bytes;
using test_support::ScratchDir;

// Pictures of several sizes, so that the workers finish out of input order, with broken files
// among them.
std::vector<std::string> writeInputs(const ScratchDir& scratch) {
    fs::create_directories(scratch.file("in"));
    std::vector<std::string> inputs;
    for (int i = 0; i < 14; ++i) {
        // Counting from 10 gives every name two digits, so the names sort in input order. i = 2
        // gives p12.bmp, the name the first test looks for in the messages.
        const std::string name = scratch.file("in/p" + std::to_string(10 + i) + ".bmp");
        // True for i = 2, 7 and 12: a BMP signature with too few bytes after it for a header. The
        // shard test repeats this condition to know which inputs have no result, so the two must
        // change together.
        if (i % 5 == 2) {
            test_support::writeBytes(name, Bytes{'B', 'M', 1, 2, 3});
        } else {
            // i = 0, 3, 6 and 9 become 400 x 300 pictures, and the rest stay small, such as 18 x
            // 11 for i = 1. A small picture can therefore be done before a large one that stands
            // ahead of it.
            const int width = i % 3 == 0 ? 400 : 17 + i, height = i % 3 == 0 ? 300 : 9 + 2 * i;
            Bitmap picture(width, height);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) picture.setPixel(x, y, rgb(x * 7 + i, y * 3, (x ^ y) + 40 * i));
            test_support::writeBytes(name, encodeBmp24(picture));
        }
        // Broken files are listed too, so an input's index here equals its i above.
        inputs.push_back(name);
    }
    return inputs;
}

// Every file of the folder with its bytes.
std::map<std::string, Bytes> folderContents(const std::string& folder) {
    std::map<std::string, Bytes> contents;
    // A run that writes nothing may not make its folder. directory_iterator would throw on it, so
    // a missing folder counts as an empty one.
    if (!fs::exists(folder)) return contents;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        contents[entry.path().filename().string()] = test_support::readBytes(entry.path().string());
    return contents;
}

// GoogleTest builds a new fixture for each test, so every test has its own scratch folder and its
// own inputs, and folder names need to differ only within one test.
class CliParallelTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("MIEN_DRIVE_D", scratch.file("D").c_str(), 1);
        inputs = writeInputs(scratch);
    }
    void TearDown() override { unsetenv("MIEN_DRIVE_D"); }

    // Runs `command` over the inputs into a fresh folder with the extra arguments.
    CliRun runBatch(const std::vector<std::string>& command, const std::string& folder,
                    const std::vector<std::string>& extra) {
        std::vector<std::string> arguments = command;
        arguments.insert(arguments.end(), inputs.begin(), inputs.end());
        arguments.insert(arguments.end(), {"-o", scratch.file(folder)});
        // The extra arguments go last, so a lone "-j" ends the command line and has no value to
        // take.
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return runCli(scratch, arguments);
    }

    ScratchDir scratch;
    std::vector<std::string> inputs;
};

TEST_F(CliParallelTest, ThreadsWriteWhatOneThreadWritesAndReportInInputOrder) {
    const std::vector<std::vector<std::string>> commands = {
        {"gray"}, {"lpf"}, {"sobel"}, {"binarize", "--threshold", "90"}, {"thumb", "--tile", "75x65"}};
    for (const auto& command : commands) {
        SCOPED_TRACE(command[0]);
        const CliRun single = runBatch(command, command[0] + "-j1", {"-j", "1"});
        // The three broken inputs make the exit status 1 even though the other pictures are
        // written. Without this reference run the comparisons below would mean nothing, hence
        // ASSERT.
        ASSERT_EQ(single.exitCode, 1) << single.err;
        EXPECT_NE(single.err.find("p12.bmp: "), std::string::npos) << single.err;
        // Covers the separate and the joined spelling of the option. The last word goes into the
        // folder name, giving "gray-j4" and "gray-j-j3", both apart from "gray-j1".
        for (const std::vector<std::string>& workers : {std::vector<std::string>{"-j", "4"}, {"-j3"}}) {
            const std::string folder = command[0] + "-j" + workers.back();
            const CliRun several = runBatch(command, folder, workers);
            EXPECT_EQ(several.exitCode, single.exitCode);
            // The runs write to different folders, so equal text also requires that no message
            // depends on the output folder or on which worker finished first.
            EXPECT_EQ(several.err, single.err);
            EXPECT_TRUE(folderContents(scratch.file(folder)) == folderContents(scratch.file(command[0] + "-j1")))
                << folder << " differs from -j 1";
        }
    }
}

TEST_F(CliParallelTest, ShardsTakeEveryNthInputAndTogetherMakeTheWholeRun) {
    const CliRun whole = runBatch({"gray"}, "whole", {});
    std::map<std::string, Bytes> joined;
    std::string joinedErrors;
    for (int k = 1; k <= 3; ++k) {
        const std::string folder = "shard" + std::to_string(k);
        const CliRun share = runBatch({"gray"}, folder, {"--shard", std::to_string(k) + "/3"});
        const std::map<std::string, Bytes> written = folderContents(scratch.file(folder));
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            const std::string name = fs::path(inputs[i]).filename().string();
            const bool broken = i % 5 == 2;
            // Shard k of 3 takes the inputs with i % 3 == k - 1. Shard 1 has i = 0, 3, 6, 9 and
            // 12, but 12 is broken, so it writes p10, p13, p16 and p19.
            EXPECT_EQ(written.count(name), i % 3 == std::size_t(k - 1) && !broken ? 1u : 0u) << folder << " " << name;
        }
        joined.insert(written.begin(), written.end());
        // The messages are joined in shard order, which is not input order: input 12 falls to
        // shard 1, 7 to shard 2 and 2 to shard 3. So each is searched for by itself below instead
        // of comparing with the whole run's text.
        joinedErrors += share.err;
    }
    EXPECT_TRUE(joined == folderContents(scratch.file("whole")));
    for (std::size_t i : {2u, 7u, 12u})
        EXPECT_NE(joinedErrors.find(inputs[i] + ": "), std::string::npos) << joinedErrors;

    // There may be more shards than inputs. Shard 14 of 20 takes i = 13 alone, which is a good
    // picture, so one file is written and the exit status is 0.
    const CliRun beyond = runBatch({"gray"}, "beyond", {"--shard", "14/20"});
    EXPECT_EQ(beyond.exitCode, 0);
    EXPECT_EQ(folderContents(scratch.file("beyond")).size(), 1u);
}

// The writer's temporaries in a folder.
std::vector<std::string> temporariesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // The error_code forms do not throw: a run stopped before it made its folder gives an empty
    // list.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (isWriterTemporaryName(it->path().filename().string())) names.push_back(it->path().filename().string());
    return names;
}

// Interrupted at any moment of a batch on 8 workers (each with its waiting threads), a run leaves
// every output whole or absent and no temporary.
TEST_F(CliParallelTest, AnInterruptedBatchLeavesNoTemporaryAtEightWorkers) {
    std::vector<std::string> many;
    Bitmap picture(320, 240);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) picture.setPixel(x, y, rgb(x, y, x ^ y));
    const Bytes file = encodeBmp24(picture);
    fs::create_directories(scratch.file("many"));
    for (int i = 0; i < 160; ++i) {
        many.push_back(scratch.file("many/m" + std::to_string(i) + ".bmp"));
        test_support::writeBytes(many.back(), file);
    }
    int round = 0;
    for (const int signal : {SIGINT, SIGTERM})
        for (const long milliseconds : {15, 40, 80, 150}) {
            const std::string folder = scratch.file("interrupted" + std::to_string(++round));
            SCOPED_TRACE(folder + (signal == SIGINT ? " SIGINT" : " SIGTERM"));
            std::vector<std::string> arguments{"gray"};
            arguments.insert(arguments.end(), many.begin(), many.end());
            arguments.insert(arguments.end(), {"-o", folder, "-j", "8"});
            const pid_t child = startCli(scratch, arguments);
            // tv_nsec must stay below 1,000,000,000, so this works for delays under a second; 150
            // ms gives 150,000,000.
            const timespec pause{0, milliseconds * 1'000'000};
            ::nanosleep(&pause, nullptr);
            ::kill(child, signal);
            // The exit status is not compared, because a fast run may end before the signal
            // arrives. The folder is looked at only after the child has ended.
            finishCli(scratch, child);
            EXPECT_EQ(temporariesIn(folder), std::vector<std::string>{});
            // All inputs are the same picture, and gray keeps its dimensions and 24-bit form, so a
            // whole output is exactly as long as the input and a cut one is shorter.
            for (const auto& [name, bytes] : folderContents(folder)) EXPECT_EQ(bytes.size(), file.size()) << name;
        }
}

// Threads the system will not create (a limit on the user's processes): the batch runs on the
// workers that started, down to the main thread alone, with the results of -j 1.
TEST_F(CliParallelTest, ABatchRunsOnTheThreadsThatCouldStart) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the program as a user of its own";
    const CliRun single = runBatch({"gray"}, "j1", {"-j", "1"});
    ::chmod(scratch.path().c_str(), 0755);
    // On Linux this limit counts threads, the main one included. 1 leaves only the main thread; 3
    // leaves room for two more of the 14 jobs asked for.
    for (const rlim_t processes : {1, 3}) {
        const std::string folder = scratch.file("limited" + std::to_string(processes));
        SCOPED_TRACE(folder);
        fs::create_directory(folder);
        ::chmod(folder.c_str(), 0777);
        std::vector<std::string> arguments{"gray"};
        arguments.insert(arguments.end(), inputs.begin(), inputs.end());
        arguments.insert(arguments.end(), {"-o", folder, "-j", "14"});
        // A user that runs nothing else: this process is its one process.
        const pid_t child = startCli(scratch, arguments, [processes] {
            // The user must change first, because root is not held to RLIMIT_NPROC. Lowering one's
            // own limit needs no privilege, so it still works afterwards.
            becomeUser(54321);
            const rlimit limit{processes, processes};
            ::setrlimit(RLIMIT_NPROC, &limit);
        });
        const CliRun run = finishCli(scratch, child);
        EXPECT_EQ(run.exitCode, single.exitCode);
        // A thread that could not start must not add any message of its own.
        EXPECT_EQ(run.err, single.err);
        EXPECT_TRUE(folderContents(folder) == folderContents(scratch.file("j1"))) << "differs from -j 1";
    }
}

TEST_F(CliParallelTest, BadSpreadOptionsAreUsageErrorsAndWriteNothing) {
    // A job count must be a whole number of at least 1, and a share K/N needs 1 <= K <= N. Every
    // case names the same folder, which none of them may create.
    const std::vector<std::vector<std::string>> cases = {
        {"-j", "0"}, {"-j", "two"}, {"-j"}, {"--jobs=-3"}, {"--shard", "0/2"}, {"--shard", "3/2"}, {"--shard", "2"},
        {"--shard", "1/0"}};
    for (const auto& options : cases) {
        SCOPED_TRACE(options.front() + (options.size() > 1 ? " " + options.back() : ""));
        const CliRun run = runBatch({"gray"}, "bad", options);
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_FALSE(fs::exists(scratch.file("bad")));
    }
    // The value 2 is valid, but probe does not take the option at all.
    const CliRun probe = runCli(scratch, {"probe", inputs[0], "1", "1", "-j", "2"});
    EXPECT_EQ(probe.exitCode, 2);
}

}  // namespace
}  // namespace mien
