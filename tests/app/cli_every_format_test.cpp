// Every mien-cli command over the same picture as BMP, PNG, JPEG, TIFF, WebP and GIF: each reads
// its inputs through the one loader, so a photo gives exactly what the BMP of its decoded pixels
// gives; the commands that read a file by its own rule refuse the others with a stated reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli_run.h"
#include "photo_samples.h"
#include "raster/photo_io.h"
#include "raster/picture_io.h"
#include "test_files.h"

namespace mien {
namespace {

using test_support::PhotoFile;
using test_support::ScratchDir;

// The picture in every format, named by its format.
std::vector<PhotoFile> pictureInEveryFormat() {
    std::vector<PhotoFile> files =
        test_support::portraitInEveryFormat({"photo.jpg", "photo.png", "photo.tif", "photo.webp", "photo.gif"});
    files.insert(files.begin(), PhotoFile{"photo.bmp", encodeBmp24(test_support::photoPiece())});
    return files;
}

// A command's arguments with IN, OUT and REGION standing for the files.
struct Command {
    std::vector<std::string> arguments;
    bool printsResult = false;  // the result is what it prints, not a file
};

std::vector<std::string> filled(const std::vector<std::string>& arguments, const std::string& in,
                                const std::string& out, const std::string& region) {
    std::vector<std::string> result;
    for (const std::string& argument : arguments)
        result.push_back(argument == "IN" ? in : argument == "OUT" ? out : argument == "REGION" ? region : argument);
    return result;
}

class CliEveryFormat : public ::testing::Test {
protected:
    // A grown region of the picture's frame, for component-from-region.
    void SetUp() override {
        test_support::writeBytes(dir_.file("piece.bmp"), encodeBmp24(test_support::photoPiece()));
        ASSERT_EQ(runCli(dir_, {"frame", dir_.file("piece.bmp"), dir_.file("frame.bmp")}).exitCode, 0);
        ASSERT_EQ(runCli(dir_, {"binarize", dir_.file("frame.bmp"), dir_.file("mask.bmp"), "--threshold", "250"}).exitCode, 0);
        const CliRun grown = runCli(dir_, {"region-grow", dir_.file("mask.bmp"), dir_.file("region.bmp"), "--seed", "120,160"});
        ASSERT_EQ(grown.exitCode, 0) << grown.err;
    }

    // The command's result for the input: what it printed or the file it wrote.
    std::string resultOf(const Command& command, const std::string& input, const std::string& output) {
        const CliRun run = runCli(dir_, filled(command.arguments, input, output, dir_.file("region.bmp")));
        EXPECT_EQ(run.exitCode, 0) << input << ": " << run.err;
        if (command.printsResult) return run.out;
        const test_support::Bytes bytes = test_support::readBytes(output);
        return std::string(bytes.begin(), bytes.end());
    }

    ScratchDir dir_;
};

TEST_F(CliEveryFormat, EveryCommandGivesForAPhotoWhatItGivesForTheBmpOfItsPixels) {
    const std::vector<Command> commands = {
        {{"frame", "IN", "OUT"}},
        {{"reverse", "IN", "OUT"}},
        {{"gray", "IN", "OUT"}},
        {{"lpf", "IN", "OUT"}},
        {{"skin-hsv", "IN", "OUT"}},
        {{"skin-ycbcr", "IN", "OUT"}},
        {{"sobel", "IN", "OUT"}},
        {{"binarize", "IN", "OUT", "--threshold", "100"}},
        {{"binarize", "IN", "OUT", "--threshold", "otsu"}},
        {{"gray", "IN", "OUT", "--format", "png"}},
        {{"component-from-box", "IN", "OUT", "--box", "5,6,60,50"}},
        {{"component-from-region", "IN", "REGION", "OUT"}},
        {{"probe", "IN", "10", "20"}, true},
        {{"otsu", "IN"}, true},
    };
    for (const PhotoFile& photo : pictureInEveryFormat()) {
        SCOPED_TRACE(photo.name);
        const std::string input = dir_.file(photo.name);
        test_support::writeBytes(input, photo.bytes);
        const std::string same = dir_.file("same-pixels.bmp");
        test_support::writeBytes(same, encodeBmp24(decodePhoto(photo.bytes.data(), photo.bytes.size())));
        for (const Command& command : commands) {
            SCOPED_TRACE(command.arguments[0] + " " + command.arguments.back());
            EXPECT_EQ(resultOf(command, input, dir_.file("from-photo")), resultOf(command, same, dir_.file("from-bmp")));
        }
    }
}

// The browsers' tile reads a BMP and shows a JPEG or GIF as a plain tile (they list those without
// reading them); thumb makes the browsers' tile, so it refuses the kinds they do not list.
TEST_F(CliEveryFormat, ThumbMakesTheBrowsersTileOfEachKind) {
    for (const PhotoFile& photo : pictureInEveryFormat()) {
        SCOPED_TRACE(photo.name);
        test_support::writeBytes(dir_.file(photo.name), photo.bytes);
        const CliRun run = runCli(dir_, {"thumb", dir_.file(photo.name), dir_.file("tile.bmp"), "--tile", "60x80"});
        const std::string extension = std::filesystem::path(photo.name).extension().string();
        if (extension == ".bmp" || extension == ".jpg" || extension == ".gif") {
            EXPECT_EQ(run.exitCode, 0) << run.err;
        } else {
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_NE(run.err.find("Unknown picture file extension (" + extension + ")"), std::string::npos) << run.err;
        }
    }
}

// Region grow reads its frame as the working frame file it stands for, a 240 x 320 BMP byte for
// byte; anything else is refused with the reason.
TEST_F(CliEveryFormat, RegionGrowReadsOnlyAWorkingFrameFile) {
    for (const PhotoFile& photo : test_support::portraitInEveryFormat({"f.jpg", "f.png", "f.tif", "f.webp", "f.gif"})) {
        SCOPED_TRACE(photo.name);
        test_support::writeBytes(dir_.file(photo.name), photo.bytes);
        const CliRun run = runCli(dir_, {"region-grow", dir_.file(photo.name), dir_.file("r.bmp"), "--seed", "1,2"});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_FALSE(run.err.empty());
        EXPECT_FALSE(std::filesystem::exists(dir_.file("r.bmp")));
    }
}

// Detect reads every format and finds the same in a photo as in the BMP of its pixels.
TEST_F(CliEveryFormat, DetectFindsTheSameInEveryFormat) {
    std::vector<std::string> arguments{"detect", "--json"};
    for (const PhotoFile& photo : pictureInEveryFormat()) {
        test_support::writeBytes(dir_.file(photo.name), photo.bytes);
        test_support::writeBytes(dir_.file(std::string(photo.name) + ".bmp"), encodeBmp24(decodePhoto(photo.bytes.data(), photo.bytes.size())));
        arguments.push_back(dir_.file(photo.name));
        arguments.push_back(dir_.file(std::string(photo.name) + ".bmp"));
    }
    const CliRun run = runCli(dir_, arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = run.out.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(run.out.substr(start, end - start));
    ASSERT_EQ(lines.size(), arguments.size() - 2);
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
        const std::string photo = lines[i].substr(lines[i].find("\"faces\""));
        const std::string bmp = lines[i + 1].substr(lines[i + 1].find("\"faces\""));
        EXPECT_EQ(photo, bmp) << arguments[i + 2];
    }
}

}  // namespace
}  // namespace mien
