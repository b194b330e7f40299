// mien-cli against the library: each command's output file must hold the bytes that the window
// command it mirrors produces, computed here by the same calls in the window's order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "imaging/binarize.h"
#include "imaging/box_filter.h"
#include "imaging/paths.h"
#include "imaging/probe.h"
#include "imaging/region_grow.h"
#include "imaging/reverse_gray.h"
#include "imaging/skin.h"
#include "imaging/sobel.h"
#include "imaging/thumbnail.h"
#include "raster/convert.h"
#include "raster/failure.h"
#include "raster/picture_io.h"
#include "raster/resample.h"
#include "cli_run.h"
#include "test_files.h"
#include "workbench/workbench.h"

namespace mien {
namespace {

using test_support::Bytes;
using test_support::readBytes;
using test_support::ScratchDir;
using test_support::writeBytes;

// Gradients in every channel, skin tones, and dark and light areas.
Bitmap samplePicture(int width = 64, int height = 48) {
    // The colours are worked out from the position alone, so two calls with the same size give
    // equal pictures, and a test can build its input and its expected result separately.
    Bitmap picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.setPixel(x, y, rgb(x * 4 + y, y * 5, x * y));
    // This patch covers x and y from 10 to 29, cut off at the picture's edge: a 30 x 20 picture
    // gets rows 10 to 19 only. Two tones alternate by (x + y) % 3, so (10, 10) gives 20 % 3 = 2
    // and the darker tone, while (10, 11) gives 0 and the lighter one.
    for (int y = 10; y < 30 && y < height; ++y)
        for (int x = 10; x < 30 && x < width; ++x)
            picture.setPixel(x, y, (x + y) % 3 ? rgb(200, 150, 120) : rgb(220, 180, 140));
    return picture;
}

std::string writePicture(const ScratchDir& scratch, const std::string& name, const Bitmap& picture) {
    // The returned path goes straight into the program's arguments. The input is stored as a
    // 24-bit BMP, the same encoding that the expected results are compared in.
    const std::string fileName = scratch.file(name);
    writeBytes(fileName, encodeBmp24(picture));
    return fileName;
}

// Open: the loaded picture (an empty copy for an icon) resampled at the pane's new size.
Bitmap openFrame(const Bitmap& sourceCopy, int paneWidth, int paneHeight) {
    // The pane size is passed apart from the bitmap because the two differ for an icon: there the
    // bitmap is empty but the pane still has the icon's width and height.
    const std::optional<Bitmap> frame = ResampleToFrame(sourceCopy, paneWidth, paneHeight, kFrameWidth, kFrameHeight);
    EXPECT_TRUE(frame) << "refused: " << msg::kInvalidedParameter;
    // EXPECT_TRUE does not stop the test, so a refused resample must still return something. An
    // empty bitmap lets the comparison that follows run without reading an empty optional.
    return frame.value_or(Bitmap());
}

// For an ordinary picture the pane takes the picture's own size.
Bitmap openFrame(const Bitmap& picture) { return openFrame(picture, picture.width(), picture.height()); }

// A 32-bit icon of the given size (directory, one DIB image with its mask).
Bytes iconFile(int width, int height) {
    // Width and height are each stored in a single directory byte, so both must stay below 256.
    // The fields are appended in file order, which means that moving a line changes the format.
    Bytes out;
    for (std::uint32_t v : {0u, 1u, 1u}) test_support::put16(out, v);
    out.insert(out.end(), {std::uint8_t(width), std::uint8_t(height), 0, 0});
    test_support::put16(out, 1);
    test_support::put16(out, 32);
    // The mask has one bit per pixel and its rows are padded to 4 bytes. For 16 x 8 that is (16 +
    // 31) / 32 = 1 group of 4 bytes per row, 32 bytes in all.
    const std::size_t maskBytes = std::size_t((width + 31) / 32 * 4) * height;
    // The image size counts the info header, the 32-bit pixels and the mask: 40 + 4 * 16 * 8 + 32
    // = 584 bytes for a 16 x 8 icon.
    test_support::put32(out, std::uint32_t(40 + 4 * width * height + maskBytes));
    // The image begins after the 6-byte directory header and its one 16-byte entry, 6 + 16 = 22.
    test_support::put32(out, 22);
    test_support::put32(out, 40);
    test_support::put32(out, std::uint32_t(width));
    // An icon's info header states twice the height, since it counts the colour rows and the mask
    // rows together.
    test_support::put32(out, std::uint32_t(height * 2));
    test_support::put16(out, 1);
    test_support::put16(out, 32);
    // The info header fields written so far take 4 + 4 + 4 + 2 + 2 = 16 bytes, and 24 zero bytes
    // complete the 40.
    out.resize(out.size() + 24, 0);
    for (int i = 0; i < width * height; ++i) out.insert(out.end(), {10, 200, 30, 255});
    out.resize(out.size() + maskBytes, 0);
    return out;
}

// Gives each test its own scratch folder and points MIEN_DRIVE_D into it. runCli passes the
// environment on, so the library calls made here and the program under test see the same value.
class CliTest : public ::testing::Test {
protected:
    // The last argument 1 replaces a value already set in the surrounding environment, which would
    // otherwise lead the test to another folder.
    void SetUp() override { setenv("MIEN_DRIVE_D", scratch.file("D").c_str(), 1); }
    void TearDown() override { unsetenv("MIEN_DRIVE_D"); }

    // Runs the command and expects it to write exactly `expected`.
    void expectOutput(const std::vector<std::string>& arguments, const std::string& output,
                      const Bytes& expected) {
        // `output` must be the same path that `arguments` names, because the program alone decides
        // where it writes and this method only reads the file back.
        const CliRun run = runCli(scratch, arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // Even a successful run has to leave the error stream empty, so a stray warning fails the
        // test.
        EXPECT_EQ(run.err, "");
        const Bytes written = readBytes(output);
        // The sizes are compared on their own so that a failure shows the two numbers. The
        // contents go through EXPECT_TRUE, which keeps whole pictures out of the test log.
        EXPECT_EQ(written.size(), expected.size());
        EXPECT_TRUE(written == expected) << "output differs from the window's result";
    }

    // runCli also keeps cli.stdout and cli.stderr in this folder and truncates them on each run,
    // so tests must not use those two names for their own files.
    ScratchDir scratch;
};

TEST_F(CliTest, FrameIsWhatOpenPutsIntoTheSelectionPane) {
    const Bitmap picture = samplePicture();
    const std::string in = writePicture(scratch, "in.bmp", picture);
    // The result is a BMP whatever the name says.
    expectOutput({"frame", in, scratch.file("frame.jpg")}, scratch.file("frame.jpg"),
                 encodeBmp24(openFrame(picture)));
}

TEST_F(CliTest, FrameOfAnIconIsTheFrameOfAnEmptyPictureOfItsSize) {
    const std::string in = scratch.file("icon.ico");
    // The icon's pixels are opaque and coloured, yet the expected frame comes from an empty bitmap
    // with only the size 16 x 8. A program that decoded the icon's image would therefore give
    // other bytes.
    writeBytes(in, iconFile(16, 8));
    expectOutput({"frame", in, scratch.file("frame.bmp")}, scratch.file("frame.bmp"),
                 encodeBmp24(openFrame(Bitmap(), 16, 8)));
}

TEST_F(CliTest, ReverseGrayAndLpfMatchTheirMenuCommands) {
    const Bitmap picture = samplePicture();
    const std::string in = writePicture(scratch, "in.bmp", picture);
    struct Case {
        const char* command;
        void (*apply)(Bitmap&);
    };
    // The lambdas capture nothing, which is what lets them convert to the plain function pointer
    // in Case.
    const Case cases[] = {
        {"reverse", [](Bitmap& b) { colorReverse(b); }},
        {"gray", [](Bitmap& b) { grayscale(b); }},
        {"lpf", [](Bitmap& b) {
             // The filter works with a grid that belongs to the workspace. A new Workspace stands
             // for a window that has just started, with nothing left over from an earlier picture.
             Workspace startUp;
             boxFilter(startUp.FilterGrid, b);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Each command changes its bitmap in place, so each case begins with its own copy;
        // otherwise gray would be computed from the reversed picture.
        Bitmap workingCopy = picture.copy();
        c.apply(workingCopy);
        const std::string out = scratch.file(std::string(c.command) + ".bmp");
        expectOutput({c.command, in, out}, out, encodeBmp24(workingCopy));
    }
}

TEST_F(CliTest, LpfStartsFromClearGridsForEveryInputOfABatch) {
    // A larger picture first would leave its values right of and below the smaller one.
    const Bitmap large = samplePicture(90, 70), small = samplePicture(40, 30);
    const std::string first = writePicture(scratch, "a-large.bmp", large);
    const std::string second = writePicture(scratch, "b-small.bmp", small);
    // The order matters: the 90 x 70 picture has to be filtered before the 40 x 30 one for
    // leftovers to exist at all. With -o each result takes its input's file name inside the given
    // folder.
    const CliRun run = runCli(scratch, {"lpf", first, second, "-o", scratch.file("out")});
    // This has to be an ASSERT, since after a failed run there may be no output file to compare.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Bitmap expected = small.copy();
    // The expected result for the small picture uses a workspace that never saw the large one.
    Workspace startUp;
    boxFilter(startUp.FilterGrid, expected);
    EXPECT_TRUE(readBytes(scratch.file("out/b-small.bmp")) == encodeBmp24(expected));
}

TEST_F(CliTest, SkinAndSobelDrawOverTheFrameOrTheGivenPicture) {
    const Bitmap picture = samplePicture();
    // The target differs in size from both the 64 x 48 source and the frame, so drawing over the
    // wrong picture would show in the size of the output.
    const Bitmap onto = samplePicture(100, 90);
    const std::string in = writePicture(scratch, "in.bmp", picture);
    const std::string ontoFile = writePicture(scratch, "onto.bmp", onto);
    struct Case {
        const char* command;
        void (*draw)(const Bitmap& source, Bitmap& selection);
    };
    const Case cases[] = {
        {"skin-hsv", [](const Bitmap& s, Bitmap& t) { segmentSkin(s, t, SkinRule::Hsv); }},
        {"skin-ycbcr", [](const Bitmap& s, Bitmap& t) { segmentSkin(s, t, SkinRule::YCbCr); }},
        {"sobel", [](const Bitmap& s, Bitmap& t) { sobelEdgeMap(s, t); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Drawing changes the frame, so it is built again for each command and no case sees the
        // marks of the one before.
        Bitmap frame = openFrame(picture);
        c.draw(picture, frame);
        const std::string out = scratch.file(std::string(c.command) + ".bmp");
        expectOutput({c.command, in, out}, out, encodeBmp24(frame));

        // The second run writes to the same output path as the first and so also checks that an
        // existing file is replaced. Without --onto the target is the frame of the input; with it,
        // the given picture as it stands.
        Bitmap selection = onto.copy();
        c.draw(picture, selection);
        expectOutput({c.command, in, out, "--onto", ontoFile}, out, encodeBmp24(selection));
    }
}

TEST_F(CliTest, BinarizeWritesTheWorkingFrameFile) {
    // The command expects a picture that already has the frame's size, so the sample goes through
    // openFrame before it is written.
    const Bitmap frame = openFrame(samplePicture());
    const std::string in = writePicture(scratch, "frame.bmp", frame);
    for (int threshold : {0, 100, 254}) {
        SCOPED_TRACE(threshold);
        // binarize also takes the workspace, so each threshold gets a new one and the results do
        // not depend on the order of the loop.
        Workspace workspace;
        const Bytes expected = encodeBmp24(binarize(frame, threshold, workspace));
        // A 24-bit BMP of 240 x 320 has 54 header bytes and 320 rows of 240 * 3 = 720 bytes, which
        // need no padding: 54 + 230400 = 230454. This checks the expected value itself before the
        // program is measured against it.
        EXPECT_EQ(expected.size(), 230454u);
        const std::string out = scratch.file("mask.bmp");
        expectOutput({"binarize", in, out, "--threshold", std::to_string(threshold)}, out, expected);
    }
}

// A binarized frame file with a dark 10 x 10 square and a dark bar 2 pixels wide at the left edge.
std::string writeBinarizedFrame(const ScratchDir& scratch) {
    Bitmap frame(kFrameWidth, kFrameHeight);
    for (int y = 0; y < kFrameHeight; ++y)
        for (int x = 0; x < kFrameWidth; ++x) {
            // The seeds used by the tests depend on these ranges: 105,155 lies inside the square
            // (x 100 to 109, y 150 to 159), while 1,60 and 0,79 lie in the bar (x 0 to 1, y 40 to
            // 79), the latter on its bottom row at the picture's edge.
            const bool square = x >= 100 && x < 110 && y >= 150 && y < 160;
            const bool bar = x < 2 && y >= 40 && y < 80;
            if (square || bar) frame.setPixel(x, y, clBlack);
        }
    Workspace workspace;
    // The shapes go through binarize, so the file holds what the binarize step would leave for
    // region growing and not a hand-drawn mask.
    return writePicture(scratch, "mask.bmp", binarize(frame, 100, workspace));
}

// The region-grow button of a window whose working files are the given ones, after a seed click
// and with the mask bounds that binarizing left.
void pressRegionGrow(const WorkingFiles& files, int seedX, int seedY, int boundWidth, int boundHeight) {
    Workbench bench(files);
    // This workbench never runs its own binarize step, so the bounds that step would leave are set
    // by hand, before the click and the grow that follow.
    bench.state().workspace.MaskWidth = boundWidth;
    bench.state().workspace.MaskHeight = boundHeight;
    // The click places the seed, so it must come before regionGrow. The result lands in the third
    // path of `files`, which the callers read afterwards.
    bench.click(PaneId::Binarization, seedX, seedY, MouseButton::Left);
    bench.regionGrow();
}

TEST_F(CliTest, RegionGrowMatchesTheButtonWithTheInstalledTemplate) {
    const std::string frame = writeBinarizedFrame(scratch);
    // The defaults must be in place before either side runs: the button is given the installed
    // template's path, while the program gets no --template and has to find it by itself.
    installDefaults();
    struct Case {
        std::vector<std::string> options;
        int seedX, seedY, boundWidth, boundHeight;
    };
    // The first two cases leave out --bounds and expect the result for 240 x 320, which fixes the
    // whole frame as the program's default. The third gives 0x0 to both sides.
    const Case cases[] = {
        {{"--seed", "105,155"}, 105, 155, 240, 320},
        {{"--seed", "1,60"}, 1, 60, 240, 320},
        {{"--seed", "0,79", "--bounds", "0x0"}, 0, 79, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options[1]);
        const std::string expectedFile = scratch.file("expected.bmp");
        // Each case overwrites expected.bmp and grown.bmp, so the button has to run before the
        // comparison in the same round.
        pressRegionGrow(WorkingFiles{frame, GrowTemplatePath(), expectedFile}, c.seedX, c.seedY, c.boundWidth,
                        c.boundHeight);
        std::vector<std::string> arguments = {"region-grow", frame, scratch.file("grown.bmp")};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        expectOutput(arguments, scratch.file("grown.bmp"), readBytes(expectedFile));
    }
}

TEST_F(CliTest, RegionGrowCopiesTheGivenTemplatesHeader) {
    const std::string frame = writeBinarizedFrame(scratch);
    // The installed template's header with every byte of the palette and the reserved and
    // resolution fields changed, so that a copy of any other header would show.
    installGrowTemplate();
    Bytes header = readBytes(GrowTemplatePath().string());
    // The template is cut down to its header, so the test also shows that neither side needs pixel
    // bytes in it.
    header.resize(kGrowTemplateHeaderBytes);
    // The palette begins at byte 54. The values wrap at 256: byte 54 becomes 54 * 7 = 378 - 256 =
    // 122, and byte 55 becomes 129.
    for (std::size_t i = 54; i < header.size(); ++i) header[i] = std::uint8_t(i * 7);
    // Bytes 6 to 9 are the reserved fields; 38, 39, 42 and 43 are the low halves of the two
    // resolutions. Fields that describe the layout stay untouched, because a template that fails
    // those checks is refused.
    for (const std::size_t i : {6u, 7u, 8u, 9u, 38u, 39u, 42u, 43u}) header[i] = std::uint8_t(i * 11);
    const std::string templateFile = scratch.file("template.bmp");
    writeBytes(templateFile, header);
    pressRegionGrow(WorkingFiles{frame, templateFile, scratch.file("expected.bmp")}, 105, 155, kFrameWidth,
                    kFrameHeight);
    expectOutput({"region-grow", frame, scratch.file("grown.bmp"), "--seed", "105,155", "--template",
                  templateFile},
                 scratch.file("grown.bmp"), readBytes(scratch.file("expected.bmp")));
}

// A template whose header does not describe the result would give a file that claims another
// layout than its bytes have: it is refused with its name and the field at fault, and nothing is
// written.
TEST_F(CliTest, RegionGrowRefusesATemplateThatIsNotAnEightBitFrame) {
    const std::string frame = writeBinarizedFrame(scratch);
    installGrowTemplate();
    const Bytes good = readBytes(GrowTemplatePath().string());
    // Patches a copy of the good template from byte `at` on, so each case starts from a valid
    // file. at() throws if a patch would run past the end.
    const auto changed = [&](std::size_t at, const Bytes& bytes) {
        Bytes header = good;
        for (std::size_t i = 0; i < bytes.size(); ++i) header.at(at + i) = bytes[i];
        return header;
    };
    // The patched bytes are little-endian header fields: 0x37, 0x04 at byte 10 reads 0x0437 =
    // 1079, and C0 FE FF FF at byte 22 is -320, a top-down picture. The 24-bit file also has its
    // pixels at another offset, yet the depth is the fault named, so the order of the program's
    // checks is part of what is tested.
    const struct {
        const char* name;
        Bytes bytes;
        const char* fault;
    } cases[] = {
        {"colour.bmp", encodeBmp24(Bitmap(kFrameWidth, kFrameHeight)), "it has 24 bits per pixel"},
        {"four.bmp", changed(28, {4, 0}), "it has 4 bits per pixel"},
        {"packed.bmp", changed(30, {1}), "it is compressed"},
        {"small.bmp", changed(18, {100, 0, 0, 0}), "it is 100 x 320 pixels"},
        {"topdown.bmp", changed(22, {0xC0, 0xFE, 0xFF, 0xFF}), "it is 240 x -320 pixels"},
        {"offset.bmp", changed(10, {0x37, 0x04}), "its pixels start at byte 1079"},
        {"core.bmp", changed(14, {12}), "its info header is not the 40-byte one"},
        {"text.bmp", changed(0, {'M', 'B'}), "it is not a BMP file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string templateFile = scratch.file(c.name);
        writeBytes(templateFile, c.bytes);
        const CliRun run = runCli(scratch, {"region-grow", frame, scratch.file("grown.bmp"), "--seed", "105,155",
                                            "--template", templateFile});
        EXPECT_EQ(run.exitCode, 1);
        // The path appears twice: once as the prefix that names the file at fault, and once within
        // the message itself.
        EXPECT_EQ(run.err, templateFile + ": The template file " + templateFile +
                               " is not an 8-bit 240 x 320 BMP whose pixels start at byte 1078: " + c.fault + ".\n");
        // The cases share this output path, so a file left by one of them would fail the later
        // ones too.
        EXPECT_FALSE(std::filesystem::exists(scratch.file("grown.bmp")));
    }
}

TEST_F(CliTest, ProbePrintsTheLabelsOfTheSourcePane) {
    const Bitmap picture = samplePicture();
    const std::string in = writePicture(scratch, "in.bmp", picture);
    // The positions are a point in the skin patch, the last pixel of the 64 x 48 picture, and two
    // just outside it, left and right. Naming std::pair in the first element gives the other
    // braces their type.
    for (const auto& [x, y] : {std::pair{15, 12}, {63, 47}, {-1, 5}, {64, 0}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        const ProbeReading reading = probeColor(picture.pixel(x, y));
        const std::string expected =
            "Red=" + std::to_string(reading.red) + "\nGreen=" + std::to_string(reading.green) +
            "\nBlue=" + std::to_string(reading.blue) + "\nY=" + formatGeneral(reading.y) +
            "\nCb=" + formatGeneral(reading.cb) + "\nCr=" + formatGeneral(reading.cr) + "\n(X,Y)=(" +
            std::to_string(x) + "," + std::to_string(y) + ")\n";
        const CliRun run = runCli(scratch, {"probe", in, std::to_string(x), std::to_string(y)});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, expected);
    }
    // The loop takes its expected text from the library's own functions, so a mistake there would
    // go unnoticed. These fixed numbers tie down the reading outside the picture. The -1 also has
    // to be taken as a coordinate and not as an option.
    const CliRun outside = runCli(scratch, {"probe", in, "-1", "5"});
    EXPECT_NE(outside.out.find("Y=235.045\nCb=128\nCr=128\n"), std::string::npos) << outside.out;
}

TEST_F(CliTest, ThumbMakesTheBrowsersTile) {
    const Bitmap picture = samplePicture(150, 130);
    const std::string in = writePicture(scratch, "brow.BMP", picture);
    const std::string jpeg = scratch.file("brow.jpg");
    // Three bytes that form no JPEG: reading them as a picture could not work, and the expected
    // tile is the one made from an empty bitmap.
    writeBytes(jpeg, Bytes{1, 2, 3});  // never opened
    // 75 x 65 is exactly half of the 150 x 130 picture, while 92 x 69 has another aspect ratio, so
    // the fit inside the tile is tested as well.
    for (const auto& [width, height] : {std::pair{75, 65}, {92, 69}}) {
        const std::string tile = std::to_string(width) + "x" + std::to_string(height);
        SCOPED_TRACE(tile);
        const std::string out = scratch.file("tile.bmp");
        expectOutput({"thumb", in, out, "--tile", tile}, out,
                     encodeBmp24(makeThumbnailTile(picture, width, height)));
        expectOutput({"thumb", jpeg, out, "--tile", tile}, out,
                     encodeBmp24(makeThumbnailTile(Bitmap(), width, height)));
    }
}

TEST_F(CliTest, BatchWritesEveryGoodInputAndNamesTheBrokenOne) {
    std::filesystem::create_directories(scratch.file("in"));
    const Bitmap first = samplePicture(30, 20), second = samplePicture(50, 60);
    const std::string a = writePicture(scratch, "in/a.bmp", first);
    const std::string b = writePicture(scratch, "in/b.bmp", second);
    const std::string broken = scratch.file("in/broken.bmp");
    // The file starts with the BMP signature but ends after 5 bytes, so it is rejected for its
    // content and not for its name.
    writeBytes(broken, Bytes{'B', 'M', 0, 0, 0});
    // The broken file stands between the two good ones, so b.bmp is only written if the batch goes
    // on after a failure. The exit code is still 1.
    const CliRun run = runCli(scratch, {"gray", a, broken, b, "-o", scratch.file("out")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(broken + ": Bitmap image is not valid.\n"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(scratch.file("out/broken.bmp")));
    for (const auto& [name, picture] : {std::pair{"a.bmp", &first}, {"b.bmp", &second}}) {
        Bitmap gray = picture->copy();
        grayscale(gray);
        EXPECT_TRUE(readBytes(scratch.file(std::string("out/") + name)) == encodeBmp24(gray)) << name;
    }
}

TEST_F(CliTest, FailuresAreReportedAsTheErrorBoxWordsThem) {
    const std::string missing = scratch.file("missing.bmp");
    const std::string unknown = scratch.file("photo.TXT");
    // The file exists, so the refusal can only come from its extension and not from a failed open.
    writeBytes(unknown, Bytes{1});
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const Case cases[] = {
        {{"gray", missing, scratch.file("out.bmp")}, missing + ": Cannot open file " + missing + ".\n"},
        // No "." after a closing parenthesis.
        {{"frame", unknown, scratch.file("out.bmp")}, unknown + ": Unknown picture file extension (.TXT)\n"},
        {{"probe", missing, "1", "1"}, missing + ": Cannot open file " + missing + ".\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        const CliRun run = runCli(scratch, c.arguments);
        // A command that was understood but failed exits with 1, which keeps it apart from the 2
        // of a usage error.
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, c.message);
        EXPECT_FALSE(std::filesystem::exists(scratch.file("out.bmp")));
    }
}

TEST_F(CliTest, UsageErrorsExitWithTwoAndWriteNothing) {
    const std::string in = writePicture(scratch, "in.bmp", samplePicture());
    const std::string out = scratch.file("out.bmp");
    // The list covers a missing or unknown command, too few or too many arguments, an option of
    // another command, missing required options, and values out of range or malformed. Threshold
    // 256 is the first value above a byte's range.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"sharpen", in, out},
        {"gray", in},
        {"gray", in, out, "extra"},
        {"gray", in, out, "--threshold", "5"},
        {"binarize", in, out},
        {"binarize", in, out, "--threshold", "256"},
        {"binarize", in, out, "--threshold", "ten"},
        {"probe", in, "1", "-o", scratch.file("dir")},
        {"probe", in, "1", "x"},
        {"region-grow", in, out},
        {"region-grow", in, out, "--seed", "5"},
        {"region-grow", in, out, "--seed", "5,GOGO"},
        {"thumb", in, out},
        {"thumb", in, out, "--tile", "0x65"},
        {"gray", in, in, "-o", scratch.file("dir")},  // both would be written to dir/in.bmp
        {"gray", "-o", scratch.file("dir")},
    };
    for (const auto& arguments : cases) {
        // The whole command line is the trace, because many cases share the same first argument
        // and the first case has none.
        std::string line;
        for (const std::string& a : arguments) line += a + " ";
        SCOPED_TRACE(line);
        const CliRun run = runCli(scratch, arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("--help"), std::string::npos) << run.err;
        // Neither the output file nor the folder may appear, so the arguments have to be checked
        // in full before anything is created.
        EXPECT_FALSE(std::filesystem::exists(out));
        EXPECT_FALSE(std::filesystem::exists(scratch.file("dir")));
    }
}

TEST_F(CliTest, HelpExplainsEveryCommandWithAnExample) {
    const CliRun general = runCli(scratch, {"--help"});
    EXPECT_EQ(general.exitCode, 0);
    for (const char* command : {"frame", "reverse", "gray", "lpf", "skin-hsv", "skin-ycbcr", "sobel",
                                "binarize", "region-grow", "probe", "thumb"}) {
        SCOPED_TRACE(command);
        // The two spaces before the name and the one after it match an entry in the command list,
        // not the name inside a longer word or a sentence.
        EXPECT_NE(general.out.find(std::string("  ") + command + " "), std::string::npos);
        const CliRun help = runCli(scratch, {command, "--help"});
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_NE(help.out.find(std::string("Example:\n  mien-cli ") + command), std::string::npos)
            << help.out;
    }
}

}  // namespace
}  // namespace mien
