// mien-cli with photographs: inputs in the common formats, PNG results, and components cut by a
// box or a grown region.
#include <gtest/gtest.h>


#include <filesystem>
#include <string>
#include <vector>

#include "imaging/components.h"
#include "photo_samples.h"
#include "raster/photo_io.h"
#include "raster/picture_io.h"
#include "cli_run.h"
#include "test_files.h"

namespace mien {
namespace {

using test_support::Bytes;
using test_support::PhotoFile;
using test_support::ScratchDir;

// The same portrait in each format the program reads.
std::vector<PhotoFile> portraitFiles() {
    return test_support::portraitInEveryFormat({"portrait.jpg", "portrait.png", "portrait.tif", "portrait.webp", "portrait.gif"});
}

TEST(CliPhoto, EveryFormatGivesTheFrameOfTheSamePixelsAsBmp) {
    ScratchDir dir;
    for (const PhotoFile& photo : portraitFiles()) {
        SCOPED_TRACE(photo.name);
        test_support::writeBytes(dir.file(photo.name), photo.bytes);
        test_support::writeBytes(dir.file("same.bmp"), encodeBmp24(decodePhoto(photo.bytes.data(), photo.bytes.size())));
        ASSERT_EQ(runCli(dir, {"frame", dir.file(photo.name), dir.file("photo-frame.bmp")}).exitCode, 0);
        ASSERT_EQ(runCli(dir, {"frame", dir.file("same.bmp"), dir.file("bmp-frame.bmp")}).exitCode, 0);
        EXPECT_EQ(test_support::readBytes(dir.file("photo-frame.bmp")), test_support::readBytes(dir.file("bmp-frame.bmp")));
    }
}

TEST(CliPhoto, PngResultsHoldTheBmpResultsPixels) {
    ScratchDir dir;
    test_support::writeBytes(dir.file("a.jpg"), encodePhoto(test_support::photoPiece(), PhotoFormat::Jpeg));
    for (const char* command : {"frame", "gray", "sobel"}) {
        SCOPED_TRACE(command);
        ASSERT_EQ(runCli(dir, {command, dir.file("a.jpg"), dir.file("out.bmp")}).exitCode, 0);
        ASSERT_EQ(runCli(dir, {command, dir.file("a.jpg"), dir.file("out.png"), "--format", "png"}).exitCode, 0);
        const Bytes png = test_support::readBytes(dir.file("out.png"));
        ASSERT_GT(png.size(), 8u);
        EXPECT_EQ(png[1], 'P');
        EXPECT_EQ(encodeBmp24(decodePhoto(png.data(), png.size())), test_support::readBytes(dir.file("out.bmp")));
    }
    // In a batch the results keep their inputs' base names and take the extension of what they
    // hold: .png with --format png, .bmp otherwise, never the input's own.
    for (const char* format : {"", "--format=bmp", "--format=png"}) {
        SCOPED_TRACE(format);
        const std::string folder = dir.file(std::string("out") + format);
        std::vector<std::string> arguments{"gray", dir.file("a.jpg"), "-o", folder};
        if (*format) arguments.push_back(format);
        ASSERT_EQ(runCli(dir, arguments).exitCode, 0);
        const std::string extension = std::string(format) == "--format=png" ? ".png" : ".bmp";
        EXPECT_TRUE(std::filesystem::exists(folder + "/a" + extension));
        EXPECT_FALSE(std::filesystem::exists(folder + "/a.jpg"));
    }
    // Inputs that differ only in their extension would share a result: refused.
    test_support::writeBytes(dir.file("a.bmp"), encodeBmp24(test_support::photoPiece()));
    EXPECT_EQ(runCli(dir, {"gray", dir.file("a.jpg"), dir.file("a.bmp"), "-o", dir.file("both")}).exitCode, 2);
}

TEST(CliPhoto, WrongUseOfFormatIsAUsageError) {
    ScratchDir dir;
    const std::vector<std::vector<std::string>> lines = {
        {"gray", "a.jpg", "b.gif", "--format", "gif"},
        {"gray", "a.jpg", "b.png", "--format", "png", "--format", "png"},
        {"probe", "a.jpg", "1", "2", "--format", "png"},
        {"region-grow", "m.bmp", "r.png", "--seed", "1,2", "--format", "png"},
        {"component-from-box", "a.jpg", "c.bmp"},
        {"component-from-box", "a.jpg", "c.bmp", "--box", "1,2,3"},
        {"component-from-box", "a.jpg", "c.bmp", "--box", "1,2,x,4"},
        {"component-from-region", "f.bmp", "c.bmp"},
        {"component-from-box", dir.file("a.jpg"), dir.file("a.jpg"), "--box", "1,2,3,4"},  // would replace its input
    };
    test_support::writeBytes(dir.file("a.jpg"), encodePhoto(test_support::photoPiece(), PhotoFormat::Jpeg));
    for (const auto& line : lines) {
        SCOPED_TRACE(line[0] + " " + line.back());
        EXPECT_EQ(runCli(dir, line).exitCode, 2);
    }
}

// A file that no image reader takes has every reader's plugin loaded to look at it, on a worker
// thread. Once the worker has ended, the plugins are deleted on the way out of the process; that
// must not read the worker's freed memory. Valgrind reports any read of freed memory with its own
// exit status (a build with the address sanitizer cannot run under it).
TEST(CliPhoto, ReadersLoadedOnAWorkerEndWithoutTouchingFreedMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "valgrind cannot run a program built with the address sanitizer";
#else
    ScratchDir dir;
    test_support::writeBytes(dir.file("notes.jpg"), Bytes{'h', 'i'});
    const CliRun run = runCli(dir, {"frame", dir.file("notes.jpg"), dir.file("out.bmp")},
                              {"valgrind", "--quiet", "--error-exitcode=99"});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.err.find("Invalid read"), std::string::npos) << run.err;
#endif
}

TEST(CliPhoto, UnreadablePhotoIsReportedWithTheReadersReason) {
    ScratchDir dir;
    test_support::writeBytes(dir.file("notes.jpg"), Bytes{'h', 'i'});
    for (const char* command : {"frame", "gray"}) {
        const CliRun run = runCli(dir, {command, dir.file("notes.jpg"), dir.file("out.bmp")});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, dir.file("notes.jpg") + ": " + dir.file("notes.jpg") +
                               " is not a picture this program can read: the format is not one of PNG, JPEG, TIFF, "
                               "WebP, GIF and BMP.\n");
        EXPECT_FALSE(std::filesystem::exists(dir.file("out.bmp")));
    }
}

// The JPEG with its baseline frame header declaring another size.
[[maybe_unused]] Bytes jpegDeclaring(Bytes jpeg, int width, int height) {
    for (std::size_t at = 2; at + 8 < jpeg.size(); ++at)
        if (jpeg[at] == 0xFF && jpeg[at + 1] == 0xC0) {
            jpeg[at + 5] = std::uint8_t(height >> 8);
            jpeg[at + 6] = std::uint8_t(height);
            jpeg[at + 7] = std::uint8_t(width >> 8);
            jpeg[at + 8] = std::uint8_t(width);
            break;
        }
    return jpeg;
}

// A photo that is cut short, or too big for the memory the program may use (a limit set in the
// child that runs it), fails with a sentence and leaves the existing result as it was.
TEST(CliPhoto, PhotoNotReadWhollyIsAFailureAndWritesNothing) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#else
    ScratchDir dir;
    const Bytes jpeg = encodePhoto(test_support::photoPiece(), PhotoFormat::Jpeg);
    test_support::writeBytes(dir.file("cut.jpg"), Bytes(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(jpeg.size() / 2)));
    test_support::writeBytes(dir.file("huge.jpg"), jpegDeclaring(jpeg, 10000, 9000));
    const Bytes previous{'o', 'l', 'd'};
    struct Case {
        const char* input;
        const char* sentence;
    };
    const std::vector<std::string> limited{"/bin/sh", "-c", "ulimit -v 200000 && exec \"$0\" \"$@\""};
    for (const char* command : {"frame", "gray"})
        for (const Case& c : {Case{"cut.jpg", "is not a picture this program can read: the file ends early."},
                              Case{"huge.jpg", ""}}) {
            SCOPED_TRACE(std::string(command) + " " + c.input);
            test_support::writeBytes(dir.file("out.bmp"), previous);
            const std::string input = dir.file(c.input);
            const CliRun run = runCli(dir, {command, input, dir.file("out.bmp")}, limited);
            EXPECT_EQ(run.exitCode, 1);
            const std::string sentence = *c.sentence ? input + " " + c.sentence : "Not enough memory to open file " + input + ".";
            EXPECT_EQ(run.err, input + ": " + sentence + "\n");
            EXPECT_EQ(test_support::readBytes(dir.file("out.bmp")), previous);
        }
#endif
}

TEST(CliPhoto, ComponentFromBoxCutsThePhotoAsOpened) {
    ScratchDir dir;
    const Bytes png = encodePhoto(test_support::photoPiece(), PhotoFormat::Png);
    test_support::writeBytes(dir.file("portrait.png"), png);
    ASSERT_EQ(runCli(dir, {"component-from-box", dir.file("portrait.png"), dir.file("eye.bmp"), "--box", "50,40,10,20"})
                  .exitCode,
              0);
    EXPECT_EQ(test_support::readBytes(dir.file("eye.bmp")),
              encodeBmp24(cutBox(decodePhoto(png.data(), png.size()), 50, 40, 10, 20)));

    const CliRun empty = runCli(dir, {"component-from-box", dir.file("portrait.png"), dir.file("none.bmp"), "--box", "5,5,5,9"});
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_NE(empty.err.find("The marked box has no area"), std::string::npos) << empty.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("none.bmp")));
}

// A dark pixel of the binarized frame inside an 11 x 11 dark block, which the smoothing keeps.
TPoint darkSeed(const std::string& maskFile) {
    Picture mask;
    loadPicture(mask, maskFile);
    const Bitmap& bitmap = *mask.bitmap();
    const auto darkBlock = [&](int cx, int cy) {
        for (int y = cy - 5; y <= cy + 5; ++y)
            for (int x = cx - 5; x <= cx + 5; ++x)
                if (bitmap.pixel(x, y) != clBlack) return false;
        return true;
    };
    for (int y = 5; y < bitmap.height() - 5; ++y)
        for (int x = 5; x < bitmap.width() - 5; ++x)
            if (darkBlock(x, y)) return {x, y};
    ADD_FAILURE() << "no dark block in the binarized frame";
    return {};
}

TEST(CliPhoto, ComponentFromRegionCutsTheFrameByTheGrownRegion) {
    ScratchDir dir;
    test_support::writeBytes(dir.file("portrait.jpg"), encodePhoto(test_support::photoPiece(), PhotoFormat::Jpeg));
    ASSERT_EQ(runCli(dir, {"frame", dir.file("portrait.jpg"), dir.file("frame.bmp")}).exitCode, 0);
    ASSERT_EQ(runCli(dir, {"binarize", dir.file("frame.bmp"), dir.file("mask.bmp"), "--threshold", "200"}).exitCode, 0);
    const TPoint seed = darkSeed(dir.file("mask.bmp"));
    ASSERT_EQ(runCli(dir, {"region-grow", dir.file("mask.bmp"), dir.file("region.bmp"), "--seed",
                            std::to_string(seed.X) + "," + std::to_string(seed.Y)})
                  .exitCode,
              0);
    ASSERT_EQ(runCli(dir, {"component-from-region", dir.file("frame.bmp"), dir.file("region.bmp"), dir.file("feature.png"),
                            "--format", "png"})
                  .exitCode,
              0);
    Picture frame;
    loadPicture(frame, dir.file("frame.bmp"));
    const Bitmap expected = cutRegion(*frame.bitmap(), readGrowResult(dir.file("region.bmp")));
    EXPECT_TRUE(samePixels(loadPhoto(dir.file("feature.png")), expected));
    EXPECT_EQ(expected.transparentColor(), clWhite);
}

}  // namespace
}  // namespace mien
