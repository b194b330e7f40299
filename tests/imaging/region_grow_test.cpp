#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "failure_text.h"
#include "imaging/region_grow.h"
#include "raster/failure.h"

namespace mien {
namespace {

using test_support::failureOf;

namespace fs = std::filesystem;

constexpr int kW = kGrowFrameWidth;
constexpr int kH = kGrowFrameHeight;

// The smoothing exactly as described for the region-grow command: plain sweeps over the frame
// area, each pass reading the snapshot and writing the mask.
void referenceSmooth(Grid& mask, Grid& snapshot) {
    const auto copyFrame = [&] {
        for (int x = 0; x < kW; ++x)
            for (int r = 0; r < kH; ++r) snapshot.at(x, r) = mask.at(x, r);
    };
    const auto anyInBlock = [&](int x, int r, std::int32_t value) {
        for (int i = x - 2; i <= x + 2; ++i)
            for (int j = r - 2; j <= r + 2; ++j)
                if (snapshot.at(i, j) == value) return true;
        return false;
    };
    for (int iteration = 0; iteration < 20; ++iteration) {
        copyFrame();
        for (int x = 2; x <= 237; ++x)
            for (int r = 2; r <= 317; ++r)
                if (snapshot.at(x, r) == 128 && anyInBlock(x, r, 255)) mask.at(x, r) = 255;
        copyFrame();
        for (int x = 2; x <= 237; ++x)
            for (int r = 2; r <= 317; ++r)
                if (snapshot.at(x, r) == 255 && anyInBlock(x, r, 128)) mask.at(x, r) = 128;
    }
}

bool sameCells(const Grid& a, const Grid& b) {
    if (a.columns() != b.columns() || a.rows() != b.rows()) return false;
    for (int x = 0; x < a.columns(); ++x)
        for (int r = 0; r < a.rows(); ++r)
            if (a.at(x, r) != b.at(x, r)) return false;
    return true;
}

// The smoothing of `mask` must leave both grids exactly as the plain sweeps do.
void expectSmoothingMatchesReference(const Grid& mask, const Grid& snapshot) {
    Grid fastMask = mask, fastSnapshot = snapshot;
    Grid plainMask = mask, plainSnapshot = snapshot;
    smoothRegion(fastMask, fastSnapshot);
    referenceSmooth(plainMask, plainSnapshot);
    EXPECT_TRUE(sameCells(fastMask, plainMask));
    EXPECT_TRUE(sameCells(fastSnapshot, plainSnapshot));
}

Grid randomGrid(std::mt19937& random, const std::vector<std::int32_t>& values,
                const std::vector<double>& weights) {
    std::discrete_distribution<int> pick(weights.begin(), weights.end());
    Grid grid;
    for (int x = 0; x < grid.columns(); ++x)
        for (int r = 0; r < grid.rows(); ++r) grid.at(x, r) = values[pick(random)];
    return grid;
}

// Light frame with marked rectangles, dark specks and light holes: regions that survive,
// shrink and merge over many iterations.
Grid randomBlobs(std::mt19937& random) {
    Grid grid;
    for (int x = 0; x < kW; ++x)
        for (int r = 0; r < kH; ++r) grid.at(x, r) = 255;
    std::uniform_int_distribution<int> side(1, 40), px(-10, kW), pr(-10, kH), count(5, 40);
    const auto paint = [&](std::int32_t value, int maxSide) {
        const int left = px(random), top = pr(random);
        const int w = side(random) % maxSide + 1, h = side(random) % maxSide + 1;
        for (int x = std::max(left, 0); x < std::min(left + w, kW); ++x)
            for (int r = std::max(top, 0); r < std::min(top + h, kH); ++r) grid.at(x, r) = value;
    };
    for (int i = count(random); i > 0; --i) paint(128, 40);
    for (int i = count(random); i > 0; --i) paint(255, 4);
    for (int i = count(random); i > 0; --i) paint(0, 6);
    for (int i = count(random) / 5; i > 0; --i) paint(77, 3);
    return grid;
}

TEST(SmoothRegion, MatchesPlainSweepsOnRandomFrames) {
    std::mt19937 random(20261215);
    const std::vector<std::int32_t> values = {0, 128, 255, 1, -1, 383};
    const std::vector<std::vector<double>> mixes = {
        {1, 1, 1, 0, 0, 0}, {1, 20, 1, 0, 0, 0}, {0, 50, 1, 0, 0, 0},
        {1, 200, 2, 0.1, 0.1, 0.1}, {0, 1, 1, 0, 0, 0}, {5, 5, 1, 1, 1, 1}};
    for (const auto& mix : mixes) {
        SCOPED_TRACE(testing::Message() << "mix " << mix[1]);
        expectSmoothingMatchesReference(randomGrid(random, values, mix), randomGrid(random, values, mix));
    }
    for (int trial = 0; trial < 12; ++trial) {
        SCOPED_TRACE(testing::Message() << "blobs " << trial);
        expectSmoothingMatchesReference(randomBlobs(random), Grid());
    }
}

TEST(SmoothRegion, MatchesPlainSweepsOnStructuredFrames) {
    struct Case { const char* name; int left, top, width, height; std::int32_t background; };
    const Case cases[] = {
        {"whole frame marked", 0, 0, kW, kH, 128},
        {"whole frame light", 0, 0, 0, 0, 255},
        {"block in margin corner", 0, 0, 7, 7, 255},
        {"right edge strip", 236, 50, 4, 100, 255},
        {"top edge strip", 30, 316, 100, 4, 255},
        {"5x5 block", 100, 100, 5, 5, 255},
        {"4x4 block", 100, 100, 4, 4, 255},
        {"word boundary", 60, 10, 9, 300, 255},
        {"dark background", 20, 20, 50, 50, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Grid mask;
        for (int x = 0; x < kW; ++x)
            for (int r = 0; r < kH; ++r) mask.at(x, r) = c.background;
        for (int x = c.left; x < c.left + c.width; ++x)
            for (int r = c.top; r < c.top + c.height; ++r) mask.at(x, r) = 128;
        mask.at(100, 100) = 255;  // a hole where the blocks have one
        expectSmoothingMatchesReference(mask, Grid());
    }
}

TEST(SmoothRegion, WorksOnGridsGrownBeyondTheirStartSize) {
    std::mt19937 random(7);
    Grid mask = randomBlobs(random);
    mask.ensure(700, 500);
    mask.at(650, 490) = 128;
    Grid snapshot(100, 100);
    Grid plainMask = mask, plainSnapshot = snapshot;
    plainSnapshot.ensure(kW, kH);
    smoothRegion(mask, snapshot);
    referenceSmooth(plainMask, plainSnapshot);
    EXPECT_TRUE(sameCells(mask, plainMask));
    EXPECT_TRUE(sameCells(snapshot, plainSnapshot));
}

// ---- fill -----------------------------------------------------------------------------------

int countValue(const Grid& grid, std::int32_t value) {
    int count = 0;
    for (int x = 0; x < grid.columns(); ++x)
        for (int r = 0; r < grid.rows(); ++r) count += grid.at(x, r) == value;
    return count;
}

// The fill cell by cell: a step to smaller x or r needs x - 1 >= 0 or r - 1 >= 0, a step to
// larger x or r needs x + 1 <= width - 1 or r + 1 <= height - 1.
void referenceFill(Grid& mask, int seedX, int seedRow, int width, int height) {
    std::vector<std::pair<int, int>> pending{{seedX, seedRow}};
    mask.at(seedX, seedRow) = 128;
    const auto enter = [&](int x, int r) {
        if (x >= mask.columns() || r >= mask.rows() || mask.at(x, r) != 0) return;
        mask.at(x, r) = 128;
        pending.emplace_back(x, r);
    };
    while (!pending.empty()) {
        const auto [x, r] = pending.back();
        pending.pop_back();
        if (x - 1 >= 0) enter(x - 1, r);
        if (x + 1 <= width - 1) enter(x + 1, r);
        if (r - 1 >= 0) enter(x, r - 1);
        if (r + 1 <= height - 1) enter(x, r + 1);
    }
}

TEST(FillRegion, MatchesCellByCellFill) {
    std::mt19937 random(4242);
    const std::vector<std::int32_t> values = {0, 255, 128, 9};
    std::uniform_int_distribution<int> seedX(0, 639), seedRow(0, 479), bound(-5, 700);
    for (int trial = 0; trial < 40; ++trial) {
        const double dark = 1 + trial % 4;  // from sparse to percolating dark cells
        const Grid start = randomGrid(random, values, {dark, 1, 0.05, 0.05});
        const int x = seedX(random), r = seedRow(random);
        const int width = trial % 5 == 0 ? 0 : bound(random), height = trial % 7 == 0 ? 0 : bound(random);
        SCOPED_TRACE(testing::Message() << "seed " << x << "," << r << " bounds " << width << "x" << height);
        Grid fast = start, plain = start;
        fillRegion(fast, x, r, width, height);
        referenceFill(plain, x, r, width, height);
        ASSERT_TRUE(sameCells(fast, plain));
    }
}

TEST(FillRegion, ZeroBoundsStepOnlyTowardSmallerXAndRow) {
    Grid mask;
    fillRegion(mask, 10, 20, 0, 0);
    EXPECT_EQ(countValue(mask, 128), 11 * 21);
    EXPECT_EQ(mask.at(0, 0), 128);
    EXPECT_EQ(mask.at(10, 20), 128);
    EXPECT_EQ(mask.at(11, 20), 0);
    EXPECT_EQ(mask.at(10, 21), 0);
}

TEST(FillRegion, BoundsLimitOnlyStepsTowardLargerXAndRow) {
    Grid inside;
    fillRegion(inside, 100, 100, 240, 320);
    EXPECT_EQ(countValue(inside, 128), 240 * 320);
    EXPECT_EQ(inside.at(239, 319), 128);
    EXPECT_EQ(inside.at(240, 100), 0);
    EXPECT_EQ(inside.at(100, 320), 0);

    // From a seed beyond the bounds the fill still reaches every cell left of and below it.
    Grid beyond;
    fillRegion(beyond, 300, 400, 240, 320);
    EXPECT_EQ(countValue(beyond, 128), 301 * 401);
    EXPECT_EQ(beyond.at(301, 400), 0);
    EXPECT_EQ(beyond.at(300, 401), 0);
}

TEST(FillRegion, WholeGridRegionNeedsNoDeepStack) {
    Grid mask;
    fillRegion(mask, 320, 240, INT_MAX, INT_MAX);
    EXPECT_EQ(countValue(mask, 128), 640 * 480);

    Grid grown;
    grown.ensure(1000, 700);
    fillRegion(grown, 0, 0, INT_MAX, INT_MAX);
    EXPECT_EQ(countValue(grown, 128), 1000 * 700);
}

TEST(FillRegion, LightSeedIsMarkedAndSpreadsIntoDarkNeighboursOnly) {
    Grid mask;
    for (int x = 0; x < kW; ++x)
        for (int r = 0; r < kH; ++r) mask.at(x, r) = 255;
    mask.at(121, 160) = 0;  // right of the seed
    mask.at(122, 160) = 0;
    mask.at(119, 161) = 0;  // diagonal: not joined
    fillRegion(mask, 120, 160, kW, kH);
    EXPECT_EQ(mask.at(120, 160), 128);
    EXPECT_EQ(mask.at(121, 160), 128);
    EXPECT_EQ(mask.at(122, 160), 128);
    EXPECT_EQ(mask.at(119, 161), 0);
    EXPECT_EQ(countValue(mask, 128), 3);
}

TEST(FillRegion, CornerTouchingRegionsStaySeparateAndOtherValuesStopTheSpread) {
    Grid mask;
    for (int x = 0; x < kW; ++x)
        for (int r = 0; r < kH; ++r) mask.at(x, r) = 255;
    for (int x = 50; x < 60; ++x)
        for (int r = 50; r < 60; ++r) {
            mask.at(x, r) = 0;            // first square
            mask.at(x + 10, r + 10) = 0;  // second square, touching at (59,59)-(60,60)
        }
    mask.at(55, 55) = 7;
    fillRegion(mask, 50, 50, kW, kH);
    EXPECT_EQ(countValue(mask, 128), 99);
    EXPECT_EQ(mask.at(55, 55), 7);
    EXPECT_EQ(mask.at(60, 60), 0);
}

TEST(FillRegion, RefusesSeedOutsideTheGrid) {
    Grid mask(10, 10);
    for (auto [x, r] : {std::pair{-1, 0}, {0, -1}, {10, 0}, {0, 10}})
        EXPECT_THROW(fillRegion(mask, x, r, 10, 10), Failure);
    EXPECT_EQ(countValue(mask, 0), 100);
}

TEST(SeedCell, MapsPaneRowToFileRowAndRefusesSeedsOutsideTheFrame) {
    EXPECT_EQ(seedCell(0, 0), (TPoint{0, 319}));
    EXPECT_EQ(seedCell(239, 319), (TPoint{239, 0}));
    for (auto [x, y] : {std::pair{-1, 0}, {240, 0}, {0, -1}, {0, 320}, {INT_MIN, INT_MAX}}) {
        try {
            seedCell(x, y);
            ADD_FAILURE() << x << "," << y << " accepted";
        } catch (const Failure& failure) {
            EXPECT_NE(std::string(failure.what()).find("outside the 240 x 320 frame"), std::string::npos);
        }
    }
}

// ---- the whole command on files -------------------------------------------------------------

std::vector<std::uint8_t> bmpHeader(int width, int height, int bitsPerPixel, std::uint32_t dataOffset,
                                    std::uint32_t fileSize) {
    std::vector<std::uint8_t> header(54, 0);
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
    header[28] = std::uint8_t(bitsPerPixel);
    return header;
}

void writeBytes(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<std::uint8_t> readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A binarized frame in file-row order: cells[x][r], light unless painted.
struct Frame {
    std::vector<std::uint8_t> cells = std::vector<std::uint8_t>(kW * kH, 255);
    std::uint8_t& at(int x, int r) { return cells[std::size_t(x) * kH + r]; }
    void paint(int left, int firstRow, int width, int height, std::uint8_t value) {
        for (int x = left; x < left + width; ++x)
            for (int r = firstRow; r < firstRow + height; ++r) at(x, r) = value;
    }
    std::vector<std::uint8_t> fileBytes() {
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
        dir = fs::temp_directory_path() /
              ("mien_region_" + std::to_string(getpid()) + "_" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        frameFile = dir / "3.bmp";
        templateFile = dir / "1.bmp";
        resultFile = dir / "2.bmp";
        templateBytes = bmpHeader(kW, kH, 8, 1078, 77878);
        for (int i = 54; i < kGrowTemplateHeaderBytes; ++i) templateBytes.push_back(std::uint8_t(i * 7));
        templateBytes.resize(77878, 0x5A);
        writeBytes(templateFile, templateBytes);
        workspace.MaskWidth = kW;
        workspace.MaskHeight = kH;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the command with the seed at cell (x, r) and returns the result's pixel bytes as
    // cells[x][r].
    Frame grow(Frame& frame, int seedX, int seedRow) {
        writeBytes(frameFile, frame.fileBytes());
        regionGrow(frameFile, templateFile, resultFile, workspace, seedX, kH - 1 - seedRow);
        const auto bytes = readBytes(resultFile);
        EXPECT_EQ(bytes.size(), std::size_t(77878));
        EXPECT_TRUE(std::equal(templateBytes.begin(), templateBytes.begin() + 1078, bytes.begin()));
        Frame result;
        for (int r = 0; r < kH; ++r)
            for (int x = 0; x < kW; ++x) result.at(x, r) = bytes.at(1078 + std::size_t(r) * kW + x);
        return result;
    }

    fs::path dir, frameFile, templateFile, resultFile;
    std::vector<std::uint8_t> templateBytes;
    Workspace workspace;
};

int countCells(Frame& frame, std::uint8_t value) {
    return int(std::count(frame.cells.begin(), frame.cells.end(), value));
}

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
    EXPECT_EQ(mask.at(240, 0), 0);  // outside the frame area: untouched
}

TEST_F(RegionGrowFiles, SquareWellInsideKeepsItsOutline) {
    Frame frame;
    frame.paint(100, 150, 10, 10, 0);
    Frame result = grow(frame, 105, 155);
    Frame expected;
    expected.paint(100, 150, 10, 10, 128);
    EXPECT_TRUE(result.cells == expected.cells);
}

TEST_F(RegionGrowFiles, NarrowBarVanishes) {
    Frame frame;
    frame.paint(100, 50, 4, 200, 0);
    Frame result = grow(frame, 101, 100);
    EXPECT_EQ(countCells(result, 255), kW * kH);
}

TEST_F(RegionGrowFiles, RegionInTheLeftMarginStaysAndMarksTheLightCellsBesideIt) {
    Frame frame;
    frame.paint(0, 100, 2, 41, 0);
    Frame result = grow(frame, 0, 120);
    Frame expected;
    expected.paint(0, 100, 2, 41, 128);
    expected.paint(2, 98, 2, 45, 128);
    EXPECT_TRUE(result.cells == expected.cells);
}

TEST_F(RegionGrowFiles, CornerTouchingRegionIsNotGrown) {
    Frame frame;
    frame.paint(50, 50, 20, 20, 0);
    frame.paint(70, 70, 20, 20, 0);
    Frame result = grow(frame, 55, 55);
    Frame expected;
    expected.paint(50, 50, 20, 20, 128);
    expected.paint(70, 70, 20, 20, 0);
    EXPECT_TRUE(result.cells == expected.cells);
}

TEST_F(RegionGrowFiles, ZeroMaskSizeGrowsOnlyLeftAndDownOnThePane) {
    workspace.MaskWidth = 0;
    workspace.MaskHeight = 0;
    Frame frame;
    frame.paint(40, 40, 100, 100, 0);
    Frame result = grow(frame, 100, 100);
    Frame expected;
    expected.paint(40, 40, 100, 100, 0);
    expected.paint(40, 40, 61, 61, 128);
    EXPECT_TRUE(result.cells == expected.cells);
}

TEST_F(RegionGrowFiles, LeavesGridsAsThePlainStepsDo) {
    std::mt19937 random(99);
    Frame frame;
    for (auto& cell : frame.cells) cell = random() % 3 ? 0 : 255;
    frame.paint(60, 60, 50, 70, 0);
    grow(frame, 80, 80);
    Grid mask, snapshot;
    readWorkingFrame(frameFile, mask);
    fillRegion(mask, 80, 80, kW, kH);
    referenceSmooth(mask, snapshot);
    EXPECT_TRUE(sameCells(workspace.MaskGrid, mask));
    EXPECT_TRUE(sameCells(workspace.MaskSnapshot, snapshot));
}

TEST_F(RegionGrowFiles, RefusesUnusableWorkingFramesAndTouchesNothing) {
    Frame frame;
    frame.paint(100, 150, 10, 10, 0);
    const auto good = frame.fileBytes();
    auto wide = bmpHeader(512, 512, 24, 54, 786486);
    wide.resize(786486, 0);
    auto palette = bmpHeader(kW, kH, 8, 1078, 77878);
    palette.resize(77878, 0);
    auto compressed = good;
    compressed[30] = 1;
    auto topDown = good;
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
        workspace.MaskGrid.at(5, 5) = 42;
        const std::string message =
            failureOf([&] { regionGrow(frameFile, templateFile, resultFile, workspace, 105, 164); });
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_NE(message.find(frameFile.string()), std::string::npos) << message;
        EXPECT_EQ(workspace.MaskGrid.at(5, 5), 42);
        EXPECT_FALSE(fs::exists(resultFile));
    }
    fs::remove(frameFile);
    EXPECT_EQ(failureOf([&] { regionGrow(frameFile, templateFile, resultFile, workspace, 105, 164); }),
              "Cannot open file " + frameFile.string());
    fs::create_directory(frameFile);
    EXPECT_EQ(failureOf([&] { regionGrow(frameFile, templateFile, resultFile, workspace, 105, 164); }),
              "Cannot open file " + frameFile.string());
    EXPECT_FALSE(fs::exists(resultFile));
}

TEST_F(RegionGrowFiles, MissingOrShortTemplateLeavesTheOldResult) {
    Frame frame;
    frame.paint(100, 150, 10, 10, 0);
    writeBytes(frameFile, frame.fileBytes());
    const std::vector<std::uint8_t> oldResult = {'o', 'l', 'd'};
    writeBytes(resultFile, oldResult);
    writeBytes(templateFile, std::vector<std::uint8_t>(templateBytes.begin(), templateBytes.begin() + 1077));
    EXPECT_NE(failureOf([&] { regionGrow(frameFile, templateFile, resultFile, workspace, 105, 164); })
                  .find("template file " + templateFile.string() + " is shorter"),
              std::string::npos);
    fs::remove(templateFile);
    EXPECT_EQ(failureOf([&] { regionGrow(frameFile, templateFile, resultFile, workspace, 105, 164); }),
              "Cannot open file " + templateFile.string());
    EXPECT_EQ(readBytes(resultFile), oldResult);
}

TEST_F(RegionGrowFiles, SeedOutsideTheFrameIsRefusedAfterTheFrameIsRead) {
    Frame frame;
    frame.at(7, 7) = 0;
    writeBytes(frameFile, frame.fileBytes());
    const std::string message =
        failureOf([&] { regionGrow(frameFile, templateFile, resultFile, workspace, 240, 10); });
    EXPECT_EQ(message, "The seed (240, 10) is outside the 240 x 320 frame");
    EXPECT_EQ(workspace.MaskGrid.at(7, 7), 0);
    EXPECT_EQ(countValue(workspace.MaskGrid, 128), 0);
    EXPECT_FALSE(fs::exists(resultFile));
}

}  // namespace
}  // namespace mien
