/*
 * Runs commands directly on a Workbench and checks what they leave in its state, its edits and its
 * working files. The edits are plain texts that clicks write and later commands read back, so a
 * bad text fails when it is read, not when it is typed. With a data root a bench keeps working
 * files there; without one it works in memory. The last test joins these parts: an installed
 * template, a hand-made mask frame and a seed click lead to a result file that is decoded and
 * checked at its edges.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "imaging/paths.h"
#include "imaging/region_grow.h"
#include "raster/failure.h"
#include "raster/picture_io.h"
#include "test_files.h"
#include "test_pictures.h"
#include "workbench/workbench.h"

namespace mien {
namespace {

namespace fs = std::filesystem;
using test_support::readBytes;
using test_support::ScratchDir;

using test_support::patternBitmap;

TEST(Workbench, TwoWorkbenchesShareNoState) {
    ScratchDir scratch;
    const std::string photo = scratch.file("photo.bmp");
    test_support::writeBytes(photo, encodeBmp24(patternBitmap(60, 40)));
    fs::create_directories(scratch.path() / "zelqora");
    // Each command here leaves a trace in a different part of the state: grids, box phase,
    // landmarks, edits and working files.
    Workbench used(scratch.path());
    ASSERT_FALSE(used.open(photo));
    used.lowPass();
    used.click(PaneId::Source, 3, 4, MouseButton::Left);
    used.click(PaneId::Selection, 10, 20, MouseButton::Right);
    used.click(PaneId::Binarization, 7, 8, MouseButton::Middle);
    used.threshold(90);

    // Built after the other bench was used, and on the same data root. State kept in globals, or
    // read back from the working files, would show up here.
    const Workbench fresh(scratch.path());
    // A default state supplies the expected edit texts, so they need not be repeated here.
    const WorkbenchState startUp;
    EXPECT_EQ(fresh.state().workspace.BoxClickPhase, 1);
    EXPECT_EQ(fresh.state().workspace.LandmarkCount, 0);
    EXPECT_EQ(fresh.state().workspace.MaskWidth, 0);
    EXPECT_EQ(fresh.state().workspace.FilterGrid.at(5, 5), 0);
    EXPECT_EQ(fresh.state().workspace.MaskGrid.at(5, 5), 0);
    EXPECT_EQ(fresh.state().edits, startUp.edits);
    EXPECT_TRUE(fresh.state().landmarkLines.empty());
    EXPECT_TRUE(fresh.state().source.picture.isEmpty());
    EXPECT_TRUE(fresh.state().openFileName.empty());
    // ... while the used one holds what its commands left.
    EXPECT_EQ(used.state().workspace.BoxClickPhase, 0);
    // One landmark: the click on the source pane moves the box phase from 1 to 0 instead and adds
    // none.
    EXPECT_EQ(used.state().workspace.LandmarkCount, 1);
    EXPECT_EQ(used.state().landmarkLines, std::vector<std::string>{"X座標=>10, Y座標=>20"});
    EXPECT_EQ(used.edit(1), "90");
    EXPECT_EQ(used.edit(6), "7");
}

TEST(Workbench, WorkingFilesComeFromItsDataRootOrAreNotKept) {
    ScratchDir scratch;
    fs::create_directories(scratch.path() / "zelqora");
    Workbench rooted(scratch.path());
    EXPECT_EQ(rooted.files().maskFrame, scratch.path() / "zelqora" / "3.bmp");
    EXPECT_EQ(rooted.files().growTemplate, scratch.path() / "zelqora" / "1.bmp");
    EXPECT_EQ(rooted.files().growResult, scratch.path() / "zelqora" / "2.bmp");
    rooted.threshold(100);
    // A 24-bit BMP of the 240 by 320 frame: 240 * 320 * 3 = 230400 bytes of pixels plus 54 bytes
    // of headers. Rows of 720 bytes need no padding.
    EXPECT_EQ(readBytes(rooted.files().maskFrame.string()).size(), 230454u);

    // Without a data root the same command still has to fill the edit and the pane.
    Workbench headless;
    headless.threshold(100);
    EXPECT_EQ(headless.edit(1), "100");
    EXPECT_EQ(headless.state().binarization.picture.width(), 240);
}

TEST(Workbench, CommandsReadTheEditsAsTyped) {
    Workbench bench;
    bench.setEdit(2, "left");
    bench.click(PaneId::Source, 3, 4, MouseButton::Left);  // the first corner replaces the text
    EXPECT_EQ(bench.edit(2), "3");
    // Typed after the first click, which would have replaced it with 4. The second corner needs
    // this text to draw the box, and fails on it.
    bench.setEdit(3, "top");
    try {
        bench.click(PaneId::Source, 30, 40, MouseButton::Left);
        ADD_FAILURE() << "no failure";
    } catch (const Failure& failure) {
        EXPECT_EQ(std::string(failure.what()), "'top' is not a valid integer value");
    }
    EXPECT_EQ(bench.edit(4), "30") << "the second corner is stored before the box is drawn";
    // The edit number is checked, so 8 throws instead of writing past the last edit.
    EXPECT_THROW(bench.setEdit(8, "x"), std::out_of_range);
}

// The data root's installed template gives a grey region in a white result picture.
TEST(Workbench, InstalledTemplateGivesAGreyResultPicture) {
    ScratchDir scratch;
    const char* previous = std::getenv("MIEN_DRIVE_D");
    // Copied into a string before setenv, which may invalidate the pointer that getenv returned.
    // An unset variable is remembered as such, so it can be unset again rather than left empty.
    const std::optional<std::string> previousRoot = previous ? std::optional<std::string>(previous) : std::nullopt;
    // The install takes its target from the environment. The old value is put back right after it,
    // before an assertion could end the test early.
    setenv("MIEN_DRIVE_D", scratch.path().c_str(), 1);
    installDefaults();
    if (previousRoot) setenv("MIEN_DRIVE_D", previousRoot->c_str(), 1);
    else unsetenv("MIEN_DRIVE_D");
    // A binarized frame with one dark square, written as the 24-bit working frame.
    Bitmap frame(240, 320);
    // The square covers 100 to 109 in both directions; the checks at the end rely on these limits.
    for (int y = 100; y < 110; ++y)
        for (int x = 100; x < 110; ++x) frame.setPixel(x, y, clBlack);
    Workbench bench(scratch.path());
    // Stands in for a threshold command, which would write this file and set the mask size. Region
    // grow reads the frame from disk, so the size has to be set by hand to match it.
    writeFileAtomic(bench.files().maskFrame.string(), encodeBmp24(frame));
    bench.state().workspace.MaskWidth = 240;
    bench.state().workspace.MaskHeight = 320;
    bench.click(PaneId::Binarization, 105, 105, MouseButton::Left);

    bench.regionGrow();

    // The seed is used up: the text no longer reads as a number, so another run needs a new click.
    EXPECT_EQ(bench.edit(6), "GOGO");
    const auto bytes = readBytes(bench.files().growResult.string());
    const Bitmap result = decodeBmp(bytes.data(), bytes.size());
    ASSERT_EQ(result.width(), 240);
    ASSERT_EQ(result.height(), 320);
    // Two opposite corners of the square must be grey, and the pixels one step outside it, at x =
    // 110 and x = 99, white. A region one pixel too small or too wide at these points fails.
    EXPECT_EQ(result.pixel(100, 100), rgb(128, 128, 128));
    EXPECT_EQ(result.pixel(109, 109), rgb(128, 128, 128));
    EXPECT_EQ(result.pixel(110, 109), clWhite);
    EXPECT_EQ(result.pixel(99, 100), clWhite);
}

}  // namespace
}  // namespace mien
