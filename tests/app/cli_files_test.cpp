// mien-cli's promises about files: inputs are never replaced by accident, "-" is standard
// output, special files are refused, names are printed escaped, failures name the file.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "imaging/paths.h"
#include "photo_samples.h"
#include "raster/photo_io.h"
#include "raster/picture_io.h"
#include "cli_run.h"
#include "test_files.h"

namespace mien {
namespace {

namespace fs = std::filesystem;
using test_support::Bytes;
using test_support::readBytes;
using test_support::ScratchDir;

// A run whose standard output is a picture: its bytes as they came.
struct BinaryRun {
    int exitCode = -1;
    Bytes out;
    std::string err;
};

// The string is copied byte by byte with its length, so zero bytes in a picture survive and the
// result can be compared with a file's contents.
BinaryRun runForBytes(const ScratchDir& scratch, const std::vector<std::string>& arguments) {
    const CliRun run = runCli(scratch, arguments);
    return {run.exitCode, Bytes(run.out.begin(), run.out.end()), run.err};
}

// A small picture in which no two pixels are alike. The largest values are 11 * 20 = 220 and 8 *
// 25 = 200, so each fits a colour byte.
Bitmap sample() {
    Bitmap bitmap(12, 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x) bitmap.setPixel(x, y, rgb(x * 20, y * 25, 90));
    return bitmap;
}

// Gives each test a scratch folder with one BMP in it and keeps that file's bytes, so that a test
// can tell whether the input was touched.
class CliFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Keeps the program's data folder inside the scratch folder. It has to be set before a
        // command runs, because the child process inherits it, and the path functions called in
        // this process follow it too.
        setenv("MIEN_DRIVE_D", scratch.file("D").c_str(), 1);
        test_support::writeBytes(in, encodeBmp24(sample()));
        original = readBytes(in);
    }
    void TearDown() override { unsetenv("MIEN_DRIVE_D"); }

    // Must stay declared before the input's path, which is initialised from it.
    ScratchDir scratch;
    const std::string in = scratch.file("in.bmp");
    Bytes original;
};

TEST_F(CliFilesTest, AnOutputThatIsAnInputIsRefusedWithoutInPlace) {
    fs::create_directory(scratch.file("sub"));
    fs::create_hard_link(in, scratch.file("hard.bmp"));
    fs::create_symlink("in.bmp", scratch.file("link.bmp"));
    const std::string dotted = scratch.path().string() + "/./in.bmp";
    // The same file is reached by its own name, a dotted path, a hard link and a symbolic link.
    // With -o and the folder, the output would take the input's name and land on it. The files
    // given to --onto and --template count as inputs too. In the last case other.bmp does not
    // exist, yet the exit code must be 2, so the names are compared before that file is opened.
    const std::vector<std::vector<std::string>> cases = {
        {"gray", in, in},
        {"gray", in, dotted},
        {"gray", in, scratch.file("hard.bmp")},
        {"gray", in, scratch.file("link.bmp")},
        {"gray", scratch.file("link.bmp"), scratch.file("sub/../in.bmp")},
        {"gray", in, "-o", scratch.path().string()},
        {"skin-hsv", scratch.file("hard.bmp"), in, "--onto", scratch.file("link.bmp")},
        {"region-grow", in, in, "--seed", "1,1"},
        {"region-grow", scratch.file("other.bmp"), in, "--seed", "1,1", "--template", in},
    };
    for (const auto& arguments : cases) {
        std::string line;
        for (const std::string& a : arguments) line += a + " ";
        SCOPED_TRACE(line);
        const BinaryRun run = runForBytes(scratch, arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("--in-place"), std::string::npos) << run.err;
        EXPECT_EQ(readBytes(in), original);
        // Replacing the link by a new file would leave in.bmp intact, so the link itself is
        // checked as well.
        EXPECT_TRUE(fs::is_symlink(scratch.file("link.bmp")));
    }
    // With the option the same kind of command goes through; the sample is coloured, so its gray
    // version must differ from the original bytes.
    const BinaryRun inPlace = runForBytes(scratch, {"gray", in, scratch.file("hard.bmp"), "--in-place"});
    EXPECT_EQ(inPlace.exitCode, 0) << inPlace.err;
    EXPECT_NE(readBytes(scratch.file("hard.bmp")), original);
}

TEST_F(CliFilesTest, DashWritesTheResultToStandardOutput) {
    const std::string file = scratch.file("gray.bmp");
    // The result written to a file is the reference for the bytes that come through standard
    // output.
    ASSERT_EQ(runForBytes(scratch, {"gray", in, file}).exitCode, 0);
    const BinaryRun run = runForBytes(scratch, {"gray", in, "-"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, readBytes(file));
    EXPECT_FALSE(fs::exists(scratch.file("-")));
}

// Standard output sent to a file beyond the file size limit: the write fails with a sentence
// instead of the signal ending the process.
TEST_F(CliFilesTest, StandardOutputBeyondTheFileSizeLimitFailsWithASentence) {
    const std::string large = scratch.file("large.bmp");
    // The BMP holds 200 * 150 * 3 = 90000 bytes of pixels, far above the limit of 4096. The red
    // values are noise that PNG cannot compress well, so that output exceeds the limit too.
    Bitmap noise(200, 150);
    // The fixed start value makes the same noise in each run. The unsigned product wraps around,
    // and the shift by 24 keeps the top byte, 0 to 255.
    std::uint32_t state = 1;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x) noise.setPixel(x, y, rgb((state = state * 1103515245 + 12345) >> 24, x, y));
    test_support::writeBytes(large, encodeBmp24(noise));
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"gray", large, "-"}, {"gray", large, "-", "--format", "png"}}) {
        SCOPED_TRACE(arguments.back());
        const pid_t child = startCli(scratch, arguments, [] {
            // A write beyond this limit raises SIGXFSZ, whose default action ends the process, so
            // the exit code of 1 expected below requires the program to survive the signal.
            const rlimit limit{4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
        const CliRun run = finishCli(scratch, child);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, large + ": Cannot write to standard output.\n");
    }
}

// A warning of the image library's own (libpng's about a damaged text chunk, which it skips) is
// not printed as if it were the program's: the picture reads as it would without the chunk.
TEST_F(CliFilesTest, TheImageLibrarysOwnWarningsAreNotPrinted) {
    Bytes png = encodePhoto(test_support::photoPiece(), PhotoFormat::Png);
    // IHDR has to be the first chunk, so this is the earliest place for another one. Its 25 bytes
    // are 4 for the length, 4 for the type, 13 of data and 4 of checksum.
    const std::size_t afterHeader = 8 + 25;  // the signature, then the 13-byte IHDR chunk
    // The length of 13 counts "Comment" (7), a zero byte and "hello" (5), but not the chunk's type
    // or checksum.
    const Bytes text{0, 0, 0, 13, 't', 'E', 'X', 't', 'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'h', 'e', 'l', 'l', 'o',
                     0, 0, 0, 1};  // a wrong checksum
    // Copied before the insertion, so the two files differ only by the damaged chunk.
    const Bytes clean = png;
    png.insert(png.begin() + afterHeader, text.begin(), text.end());
    test_support::writeBytes(scratch.file("clean.png"), clean);
    test_support::writeBytes(scratch.file("damaged.png"), png);
    ASSERT_EQ(runForBytes(scratch, {"frame", scratch.file("clean.png"), scratch.file("clean.bmp")}).exitCode, 0);
    const BinaryRun run = runForBytes(scratch, {"frame", scratch.file("damaged.png"), scratch.file("damaged.bmp")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(readBytes(scratch.file("damaged.bmp")), readBytes(scratch.file("clean.bmp")));
}

TEST_F(CliFilesTest, SpecialFilesAsOutputsAreRefusedAndKept) {
    // An ordinary open of a fifo for writing waits for a reader, and there is none here, so a
    // command that tried it would hang.
    ASSERT_EQ(::mkfifo(scratch.file("fifo").c_str(), 0666), 0);
    fs::create_directory(scratch.file("folder"));
    for (const char* name : {"fifo", "folder"}) {
        SCOPED_TRACE(name);
        // symlink_status looks at the entry itself. Comparing the type before and after shows that
        // the fifo or folder was not replaced by an ordinary file.
        const fs::file_type type = fs::symlink_status(scratch.file(name)).type();
        const BinaryRun run = runForBytes(scratch, {"frame", in, scratch.file(name)});
        EXPECT_EQ(run.exitCode, 1);
        // The line starts with the input being worked on, while the sentence names the output that
        // could not be made.
        EXPECT_EQ(run.err, in + ": Cannot create file " + scratch.file(name) + ".\n");
        EXPECT_EQ(fs::symlink_status(scratch.file(name)).type(), type);
    }
}

TEST_F(CliFilesTest, ControlCharactersInNamesArePrintedEscaped) {
    // No such file is created, so the command fails on opening it and prints the name twice. An
    // unescaped newline would break the message into two lines.
    const std::string name = scratch.file("a\nb\x1b[31m\x9b.bmp");
    const std::string shown = scratch.file("a\\nb\\x1b[31m\\x9b.bmp");
    const BinaryRun run = runForBytes(scratch, {"gray", name, scratch.file("out.bmp")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, shown + ": Cannot open file " + shown + ".\n");
}

TEST_F(CliFilesTest, RegionGrowNamesTheFileThatFailedAndInstallsOnlyItsTemplate) {
    const std::string out = scratch.file("grown.bmp");
    const std::string missing = scratch.file("missing.bmp");
    const std::string frame = scratch.file("frame.bmp"), mask = scratch.file("mask.bmp");
    // Region grow takes only a 240 x 320 frame, so the small sample is first brought to that size
    // and then made into a mask.
    ASSERT_EQ(runForBytes(scratch, {"frame", in, frame}).exitCode, 0);
    ASSERT_EQ(runForBytes(scratch, {"binarize", frame, mask, "--threshold", "100"}).exitCode, 0);
    // The mask is readable here, so the message has to name the template and not the input.
    BinaryRun run = runForBytes(scratch, {"region-grow", mask, out, "--seed", "1,1", "--template", missing});
    EXPECT_EQ(run.err, missing + ": Cannot open file " + missing + ".\n");
    run = runForBytes(scratch, {"region-grow", missing, out, "--seed", "1,1"});
    EXPECT_EQ(run.err, missing + ": Cannot open file " + missing + ".\n");
    // No template was named in the last run, so the default one was put in place even though the
    // input was missing; the component folder was not created.
    EXPECT_TRUE(fs::exists(GrowTemplatePath()));
    EXPECT_FALSE(fs::exists(ComponentDir()));

    test_support::writeBytes(scratch.file("root"), Bytes(1, 0));  // a data root that cannot be a folder
    // Replaces the value from SetUp. The root is now an ordinary file of one byte, so no folder
    // can be created below it.
    setenv("MIEN_DRIVE_D", scratch.file("root").c_str(), 1);
    run = runForBytes(scratch, {"region-grow", mask, out, "--seed", "1,1"});
    const std::string folder = scratch.file("root/zelqora");
    EXPECT_EQ(run.err, folder + ": Cannot create folder " + folder + ".\n");
    // The failure over the data folder must leave no output behind, although the mask itself was
    // readable.
    EXPECT_FALSE(fs::exists(out));
}

}  // namespace
}  // namespace mien
