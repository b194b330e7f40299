/*
 * Checks snapshots of grids, pictures and files that are taken against the previous snapshot.
 * Unchanged content must hand back the earlier handle, changed content a new one, and an older
 * snapshot must still hold its own state after later edits. Each test therefore chains snapshots
 * and then looks back at the first.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "imaging/shared_parts.h"
#include "raster/picture_io.h"

namespace mien {
namespace {

namespace fs = std::filesystem;

TEST(SharedParts, AnUnchangedGridIsSharedAndAChangedOneRestoredExactly) {
    Grid grid;
    grid.at(5, 7) = 255;
    const Shared<PackedGrid> first = shareGrid(grid, nullptr);
    // Compares handles, not contents: the same object must come back.
    EXPECT_EQ(shareGrid(grid, first), first);
    EXPECT_LT(heldBytes(*first), 64u * 1024);  // mostly zeros

    grid.ensure(700, 500);
    grid.at(699, 499) = -3;
    const Shared<PackedGrid> second = shareGrid(grid, first);
    EXPECT_NE(second, first);

    // One grid receives both snapshots in turn, so restoring must also set the size, 640 columns
    // first and then 700.
    Grid restored;
    restoreGrid(*first, restored);
    EXPECT_EQ(restored.columns(), 640);
    EXPECT_EQ(restored.at(5, 7), 255);
    restoreGrid(*second, restored);
    EXPECT_EQ(restored.columns(), 700);
    EXPECT_EQ(restored.at(699, 499), -3);
    EXPECT_EQ(restored.at(5, 7), 255);
}

TEST(SharedParts, APictureIsSharedUntilItsPixelsOrItsCanvasSettingsChange) {
    Picture picture;
    picture.set(Bitmap(4, 3));
    const Shared<Picture> first = sharePicture(picture, nullptr);
    EXPECT_EQ(sharePicture(picture, first), first);

    // Only the pen changes here and no pixel does, yet a new snapshot is due.
    picture.bitmap()->canvasState().pen.color = clRed;
    const Shared<Picture> penChanged = sharePicture(picture, first);
    EXPECT_NE(penChanged, first);

    picture.bitmap()->setPixel(1, 1, clBlack);
    EXPECT_NE(sharePicture(picture, penChanged), penChanged);
    // The pixel was painted black after this snapshot was taken, so it must still be white there.
    EXPECT_EQ(first->bitmap()->pixel(1, 1), clWhite);

    EXPECT_NE(sharePicture(Picture{}, first), first);
    EXPECT_TRUE(samePicture(Picture{}, Picture{}));
}

TEST(SharedParts, AWorkingFileComesBackAsItWasOrGoesWhenItWasNotThere) {
    // The process id keeps test runs in progress at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("mien-shared-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "3.bmp";

    // Absence is recorded as a state of its own, so that it can be restored later by deleting the
    // file.
    const Shared<FileImage> missing = shareFile(file, nullptr);
    EXPECT_FALSE(missing->exists);
    writeFileAtomic(file.string(), {'B', 'M', 1, 2, 3});
    const Shared<FileImage> written = shareFile(file, missing);
    EXPECT_TRUE(written->exists);
    EXPECT_EQ(shareFile(file, written), written);

    // Overwrites the file so that the restore has something to undo.
    writeFileAtomic(file.string(), {9});
    restoreFile(*written, file);
    EXPECT_EQ(readFileBytes(file.string(), 100), (std::vector<std::uint8_t>{'B', 'M', 1, 2, 3}));
    restoreFile(*missing, file);
    EXPECT_FALSE(fs::exists(file));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace mien
