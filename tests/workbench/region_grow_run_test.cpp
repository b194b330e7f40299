/*
 * Runs the region-grow command on real BMP files in a scratch directory and checks what it writes
 * and what it leaves in the workspace. The fixture creates a template and a Workbench that knows
 * the three file paths; a test writes a working frame, clicks a seed and runs the command, and the
 * result file is read back into a Frame for comparison. Files count rows from the bottom and the
 * pane counts from the top, so seeds are converted between the two. The later tests break one
 * input at a time and check that the earlier result and the grid survive.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "failure_text.h"
#include "imaging/region_grow.h"
#include "region_reference.h"
#include "workbench/workbench.h"

// The region-grow button run on files through the workbench: the working frame read, the seed
// clicked, the result written after the template's header.
namespace mien {
namespace {

using test_support::countValue;
using test_support::failureOf;
using test_support::kH;
using test_support::kW;
using test_support::referenceSmooth;
using test_support::sameCells;

namespace fs = std::filesystem;

// Builds the 14-byte file header and the 40-byte info header of a BMP. Fields that are not set
// stay zero, which for the compression field at byte 30 means uncompressed.
std::vector<std::uint8_t> bmpHeader(int width, int height, int bitsPerPixel, std::uint32_t dataOffset,
                                    std::uint32_t fileSize) {
    std::vector<std::uint8_t> header(54, 0);
    // Stores the low byte first, as BMP requires: 230454 is 0x00038436 and becomes 36 84 03 00.
    const auto put32 = [&](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) header[at + i] = std::uint8_t(v >> (8 * i));
    };
    header[0] = 'B';
    header[1] = 'M';
    put32(2, fileSize);
    put32(10, dataOffset);
    put32(14, 40);
    put32(18, std::uint32_t(width));
    put32(22, std::uint32_t(height));
    header[26] = 1;
    // The field is two bytes wide, but depths such as 8 and 24 fit in the lower one.
    header[28] = std::uint8_t(bitsPerPixel);
    return header;
}

// Opening the stream empties an existing file, so one case can overwrite another with shorter
// data. The stream closes on return, before the command reads the file.
void writeBytes(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Stream buffer iterators take each byte as it is, where formatted reading would skip those that
// look like spaces. A file that cannot be opened gives an empty vector.
std::vector<std::uint8_t> readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A binarized frame in file-row order: cells[x][r], light unless painted.
struct Frame {
    std::vector<std::uint8_t> cells = std::vector<std::uint8_t>(kW * kH, 255);
    // Cells are stored column by column, so (3, 0) is at 3 * 320 = 960. Nothing checks the range:
    // a row of 320 would fall into the next column.
    std::uint8_t& at(int x, int r) { return cells[std::size_t(x) * kH + r]; }
    // Right and upper ends are exclusive: paint(100, 150, 10, 10, 0) covers columns 100 to 109 and
    // rows 150 to 159. Later areas overwrite earlier ones.
    void paint(int left, int firstRow, int width, int height, std::uint8_t value) {
        for (int x = left; x < left + width; ++x)
            for (int r = firstRow; r < firstRow + height; ++r) at(x, r) = value;
    }
    std::vector<std::uint8_t> fileBytes() {
        // 230454 is 54 header bytes plus 240 * 320 * 3 of pixels. A row takes 720 bytes, a
        // multiple of four, so BMP needs no padding.
        auto bytes = bmpHeader(kW, kH, 24, 54, 230454);
        for (int r = 0; r < kH; ++r)
            for (int x = 0; x < kW; ++x) {
                bytes.push_back(std::uint8_t(x));  // blue and green are never read
                bytes.push_back(std::uint8_t(r));
                bytes.push_back(at(x, r));
            }
        return bytes;
    }
};

class RegionGrowFiles : public testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep tests that run at the same time out of each other's files.
        dir = fs::temp_directory_path() /
              ("mien_region_" + std::to_string(getpid()) + "_" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        frameFile = dir / "3.bmp";
        templateFile = dir / "1.bmp";
        resultFile = dir / "2.bmp";
        // 1078 is the 54 header bytes plus a palette of 256 entries of 4 bytes; 77878 adds one
        // byte for each of the 240 * 320 cells.
        templateBytes = bmpHeader(kW, kH, 8, 1078, 77878);
        // A varying pattern in the palette lets the comparison in grow() notice bytes that were
        // moved or left out.
        for (int i = 54; i < kGrowTemplateHeaderBytes; ++i) templateBytes.push_back(std::uint8_t(i * 7));
        // The filler is none of 0, 128 and 255, so template pixels that reached the result would
        // stand out.
        templateBytes.resize(77878, 0x5A);
        writeBytes(templateFile, templateBytes);
        bench = Workbench(WorkingFiles{frameFile, templateFile, resultFile});
        // Set after the assignment above, which replaces the workbench's whole state. These bounds
        // stand in for what binarizing would have left, as no test here runs it.
        workspace.MaskWidth = kW;
        workspace.MaskHeight = kH;
    }

    // The button after a seed click at pane pixel (x, y).
    void growFrom(int seedX, int seedY) {
        // The click sets the seed that regionGrow then uses, so the order matters. With both calls
        // in here, failureOf around growFrom catches a failure of either.
        bench.click(PaneId::Binarization, seedX, seedY, MouseButton::Left);
        bench.regionGrow();
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the command with the seed at cell (x, r) and returns the result's pixel bytes as
    // cells[x][r].
    Frame grow(Frame& frame, int seedX, int seedRow) {
        writeBytes(frameFile, frame.fileBytes());
        // Turns a file row into a pane row: row 155 becomes 320 - 1 - 155 = 164, the value the
        // refusal tests pass directly.
        growFrom(seedX, kH - 1 - seedRow);
        const auto bytes = readBytes(resultFile);
        EXPECT_EQ(bytes.size(), std::size_t(77878));
        EXPECT_TRUE(std::equal(templateBytes.begin(), templateBytes.begin() + 1078, bytes.begin()));
        Frame result;
        // The result has one byte per cell, row by row: cell (100, 150) is at 1078 + 150 * 240 +
        // 100 = 37178. The checked at() throws on a short result instead of reading past its end.
        for (int r = 0; r < kH; ++r)
            for (int x = 0; x < kW; ++x) result.at(x, r) = bytes.at(1078 + std::size_t(r) * kW + x);
        return result;
    }

    fs::path dir, frameFile, templateFile, resultFile;
    std::vector<std::uint8_t> templateBytes;
    Workbench bench;
    // Refers into bench, so it must be declared after it. Tests assign a new Workbench to bench
    // and go on using this reference.
    Workspace& workspace = bench.state().workspace;
};

int countCells(Frame& frame, std::uint8_t value) {
    return int(std::count(frame.cells.begin(), frame.cells.end(), value));
}

// The marked cells include the last column and row, so swapped axes or a reversed row order would
// be noticed.
TEST_F(RegionGrowFiles, ReadsTheRedByteOfEachPixelInFileRowOrder) {
    Frame frame;
    frame.at(3, 0) = 0;
    frame.at(239, 319) = 17;
    writeBytes(frameFile, frame.fileBytes());
    Grid mask;
    readWorkingFrame(frameFile, mask);
    EXPECT_EQ(mask.at(3, 0), 0);
    EXPECT_EQ(mask.at(239, 319), 17);
    EXPECT_EQ(mask.at(4, 0), 255);
    // Cells of the frame are light by default, so a 0 here shows that the reader stopped at column
    // 239 although the grid is wider.
    EXPECT_EQ(mask.at(240, 0), 0);  // outside the frame area: untouched
}

// Each scenario: the dark areas painted into a light frame, the seed cell, the mask bounds that
// binarizing left, and the areas the result shows grey (128) or still dark (0).
TEST_F(RegionGrowFiles, ScenariosGiveTheirExpectedFrames) {
    struct Area {
        int left, firstRow, width, height;
        std::uint8_t value;
    };
    struct Scenario {
        const char* name;
        std::vector<Area> dark;
        int seedX, seedRow;
        int boundWidth, boundHeight;
        std::vector<Area> expected;  // painted in order over a light frame
    };
    // In the margin case the marked light cells reach two columns to the right and two rows past
    // each end, rows 98 to 142 around 100 to 140. The two squares of the next case meet only
    // diagonally, at (69, 69) and (70, 70), which does not connect them. With zero bounds growth
    // runs from the seed at 100 back to 40, both included, which gives 61 cells each way.
    const Scenario scenarios[] = {
        {"a square well inside keeps its outline", {{100, 150, 10, 10, 0}}, 105, 155, kW, kH,
         {{100, 150, 10, 10, 128}}},
        {"a narrow bar vanishes", {{100, 50, 4, 200, 0}}, 101, 100, kW, kH, {}},
        {"a region in the left margin stays and marks the light cells beside it", {{0, 100, 2, 41, 0}}, 0, 120,
         kW, kH, {{0, 100, 2, 41, 128}, {2, 98, 2, 45, 128}}},
        {"a corner-touching region is not grown", {{50, 50, 20, 20, 0}, {70, 70, 20, 20, 0}}, 55, 55, kW, kH,
         {{50, 50, 20, 20, 128}, {70, 70, 20, 20, 0}}},
        {"zero mask size grows only left and down on the pane", {{40, 40, 100, 100, 0}}, 100, 100, 0, 0,
         {{40, 40, 100, 100, 0}, {40, 40, 61, 61, 128}}},
    };
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        // A fresh workbench keeps the grids and bounds of one scenario out of the next; the bounds
        // have to be set after it.
        bench = Workbench(WorkingFiles{frameFile, templateFile, resultFile});
        workspace.MaskWidth = scenario.boundWidth;
        workspace.MaskHeight = scenario.boundHeight;
        Frame frame;
        for (const Area& area : scenario.dark) frame.paint(area.left, area.firstRow, area.width, area.height, area.value);
        Frame expected;
        for (const Area& area : scenario.expected)
            expected.paint(area.left, area.firstRow, area.width, area.height, area.value);

        Frame result = grow(frame, scenario.seedX, scenario.seedRow);

        // The counts come first because they print numbers on failure, while the full comparison
        // reports only that the frames differ.
        EXPECT_EQ(countCells(result, 255), countCells(expected, 255));
        EXPECT_TRUE(result.cells == expected.cells);
    }
}

// Repeats the command's work with separate calls, using a reference version of the smoothing, and
// compares both grids it leaves behind and not just the file.
TEST_F(RegionGrowFiles, LeavesGridsAsThePlainStepsDo) {
    // A fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 random(99);
    Frame frame;
    // About two cells in three are dark, which gives ragged regions with many holes.
    for (auto& cell : frame.cells) cell = random() % 3 ? 0 : 255;
    // The solid block guarantees that the seed at (80, 80) is dark whatever the noise put there.
    frame.paint(60, 60, 50, 70, 0);
    grow(frame, 80, 80);
    Grid mask, snapshot;
    readWorkingFrame(frameFile, mask);
    // Takes the seed in file rows, the same (80, 80) that grow() converts for the click.
    fillRegion(mask, 80, 80, kW, kH);
    referenceSmooth(mask, snapshot);
    EXPECT_TRUE(sameCells(workspace.MaskGrid, mask));
    EXPECT_TRUE(sameCells(workspace.MaskSnapshot, snapshot));
}

// Each case spoils one property of the frame. The refusal must name the file, leave the grid as it
// was and write no result.
TEST_F(RegionGrowFiles, RefusesUnusableWorkingFramesAndTouchesNothing) {
    Frame frame;
    frame.paint(100, 150, 10, 10, 0);
    const auto good = frame.fileBytes();
    // 786486 is 54 + 512 * 512 * 3, so the file is complete and only its dimensions are wrong.
    auto wide = bmpHeader(512, 512, 24, 54, 786486);
    wide.resize(786486, 0);
    auto palette = bmpHeader(kW, kH, 8, 1078, 77878);
    palette.resize(77878, 0);
    auto compressed = good;
    compressed[30] = 1;
    auto topDown = good;
    // A negative height marks a BMP stored from the top row down. -320 is 0xFFFFFEC0, written as
    // C0 FE FF FF.
    for (int i = 22; i < 26; ++i) topDown[i] = std::uint8_t((-320 >> (8 * (i - 22))) & 0xFF);
    struct Case { const char* name; std::vector<std::uint8_t> bytes; const char* message; };
    const std::vector<Case> cases = {
        {"empty", {}, "is incomplete"},
        {"header only", std::vector<std::uint8_t>(good.begin(), good.begin() + 54), "is incomplete"},
        {"short pixel data", std::vector<std::uint8_t>(good.begin(), good.end() - 1), "is incomplete"},
        {"512 x 512", wide, "is not a 240 x 320 24-bit BMP"},
        {"8-bit", palette, "is not a 240 x 320 24-bit BMP"},
        {"compressed", compressed, "is not a 240 x 320 24-bit BMP"},
        {"top-down", topDown, "is not a 240 x 320 24-bit BMP"},
        {"not a BMP", std::vector<std::uint8_t>(230454, 'x'), "is not a 240 x 320 24-bit BMP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(frameFile, c.bytes);
        // Neither a frame cell nor a grown cell has this value here, so it is lost if any part of
        // the frame is copied into the grid before the refusal.
        workspace.MaskGrid.at(5, 5) = 42;
        const std::string message =
            failureOf([&] { growFrom(105, 164); });
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_NE(message.find(frameFile.string()), std::string::npos) << message;
        EXPECT_EQ(workspace.MaskGrid.at(5, 5), 42);
        EXPECT_FALSE(fs::exists(resultFile));
    }
    fs::remove(frameFile);
    EXPECT_EQ(failureOf([&] { growFrom(105, 164); }),
              "Cannot open file " + frameFile.string());
    // A directory under the frame's name must be reported just like a missing file.
    fs::create_directory(frameFile);
    EXPECT_EQ(failureOf([&] { growFrom(105, 164); }),
              "Cannot open file " + frameFile.string());
    EXPECT_FALSE(fs::exists(resultFile));
}

// The frame and seed are good here, so the template is the only cause of failure. It has to be
// checked before the result file is opened for writing, or the old contents would be gone.
TEST_F(RegionGrowFiles, MissingOrShortTemplateLeavesTheOldResult) {
    Frame frame;
    frame.paint(100, 150, 10, 10, 0);
    writeBytes(frameFile, frame.fileBytes());
    const std::vector<std::uint8_t> oldResult = {'o', 'l', 'd'};
    writeBytes(resultFile, oldResult);
    // 1077 bytes is one short of the part that is copied to the result.
    writeBytes(templateFile, std::vector<std::uint8_t>(templateBytes.begin(), templateBytes.begin() + 1077));
    EXPECT_NE(failureOf([&] { growFrom(105, 164); })
                  .find("template file " + templateFile.string() + " is shorter"),
              std::string::npos);
    fs::remove(templateFile);
    EXPECT_EQ(failureOf([&] { growFrom(105, 164); }),
              "Cannot open file " + templateFile.string());
    EXPECT_EQ(readBytes(resultFile), oldResult);
}

TEST_F(RegionGrowFiles, SeedOutsideTheFrameIsRefusedAfterTheFrameIsRead) {
    Frame frame;
    frame.at(7, 7) = 0;
    writeBytes(frameFile, frame.fileBytes());
    // Column 240 is one past the last, 239.
    const std::string message =
        failureOf([&] { growFrom(240, 10); });
    // The message gives the seed as it was clicked on the pane, not converted to a file row.
    EXPECT_EQ(message, "The seed (240, 10) is outside the 240 x 320 frame");
    EXPECT_EQ(workspace.MaskGrid.at(7, 7), 0);
    // No cell has turned grey, so filling never started.
    EXPECT_EQ(countValue(workspace.MaskGrid, 128), 0);
    EXPECT_FALSE(fs::exists(resultFile));
}

}  // namespace
}  // namespace mien
