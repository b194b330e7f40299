// The tile cache behind start-up's shared scan: a tile that comes from the cache is the tile the
// picture gives, a changed picture is read again, and a damaged cache or one that cannot be
// written costs only the head start.
#include <filesystem>
#include <fstream>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "pixel_compare.h"
#include "raster/picture_io.h"
#include "raster/safe_writer.h"
#include "test_pictures.h"
#include "ui/browser.h"
#include "ui/component_scan.h"

namespace mien::ui::compose_testing {
namespace {

namespace fs = std::filesystem;

// Holds listed entries only, so an index here matches names with tiles but not necessarily with
// the entries of the scan.
struct ScanResult {
    std::vector<std::string> names;
    std::vector<ComponentScan::Tiles> tiles;
    int fromCache = 0;
};

// The scan is given no directory and reads the current one, so the fixture moves the process into
// its component folder and the tests name their pictures relative to it.
class TileCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        components_ = fs::path(root_.path().toStdString()) / "components";
        cacheFolder_ = fs::path(root_.path().toStdString()) / "cache" / "mien";
        fs::create_directories(components_);
        // TearDown must go back here before root_ is destroyed, because the temporary directory
        // would otherwise be deleted while the process still stands in it.
        previousDirectory_ = fs::current_path();
        fs::current_path(components_);
        // These seven are the readable pictures behind every expected count of 7 below. The broken
        // bitmap and the JPG are listed too but never count as coming from the cache.
        const std::pair<int, int> sizes[] = {{640, 480}, {18, 78}, {75, 66}, {92, 69}, {50, 40}, {1000, 1}, {150, 130}};
        for (int n = 0; n < int(std::size(sizes)); ++n)
            writeBmp("pic" + std::to_string(n) + ".bmp", sizes[n].first, sizes[n].second, n);
        std::ofstream("broken.bmp") << "BM but nothing else";
        std::ofstream("photo.JPG") << "not decoded";
    }
    void TearDown() override { fs::current_path(previousDirectory_); }

    static void writeBmp(const std::string& name, int width, int height, int shade) {
        Picture picture;
        // The shades 0 to 6 give seven different colours, for example (30, 235, 7) for shade 1, so
        // a tile handed to the wrong picture shows up in the comparison.
        picture.assign(test_support::filledBitmap(width, height, rgb(30 * shade, 255 - 20 * shade, 7 * shade)));
        savePicture(picture, name);
    }

    // Makes a complete scan and asks for the tiles of each listed entry. The ComponentScan is gone
    // when this returns, so a following call can only share work with it through the cache folder.
    // With nullopt there is no cache at all.
    ScanResult scan(std::optional<fs::path> cacheFolder) const {
        ScanResult result;
        const ComponentScan made(browserTileSizes(), std::move(cacheFolder));
        for (std::size_t i = 0; i < made.entries().size(); ++i) {
            if (!made.entries()[i].listed) continue;
            result.names.push_back(made.entries()[i].name);
            result.tiles.push_back(made.tilesOf(i));
            result.fromCache += result.tiles.back().fromCache;
        }
        return result;
    }

    // The file name depends on the scanned directory, so this is right only while the current
    // directory is the component folder.
    fs::path cacheFile() const { return TileCache::fileFor(cacheFolder_, fs::current_path()); }

    // Every entry shows the tiles and the failure that a scan without any cache gives.
    void expectSameAsFresh(const ScanResult& seen) const {
        // The reference is made from the pictures as they are now, so call this before changing
        // them again.
        const ScanResult fresh = scan(std::nullopt);
        // The loop below indexes both results alike, so differing lists must stop the comparison
        // here.
        ASSERT_EQ(seen.names, fresh.names);
        for (std::size_t i = 0; i < seen.tiles.size(); ++i) {
            SCOPED_TRACE(seen.names[i]);
            EXPECT_EQ(seen.tiles[i].failure, fresh.tiles[i].failure);
            // Tiles are compared for failed entries too: a picture that cannot be read still has a
            // tile for each size.
            const TileCache::Tiles& seenTiles = seen.tiles[i].made->bySize();
            const TileCache::Tiles& freshTiles = fresh.tiles[i].made->bySize();
            ASSERT_EQ(seenTiles.size(), freshTiles.size());
            for (std::size_t s = 0; s < seenTiles.size(); ++s)
                EXPECT_TRUE(test_support::samePixelsAs(*seenTiles[s], *freshTiles[s]));
        }
    }

    QTemporaryDir root_;
    fs::path components_;
    fs::path cacheFolder_;
    fs::path previousDirectory_;
};

TEST_F(TileCacheTest, ASecondScanTakesEveryReadablePictureFromTheCacheUnchanged) {
    // Nothing is cached yet, so no tile can come from there, and the file has to be in place once
    // this scan is over.
    EXPECT_EQ(scan(cacheFolder_).fromCache, 0);
    ASSERT_TRUE(fs::is_regular_file(cacheFile()));
    const ScanResult second = scan(cacheFolder_);
    EXPECT_EQ(second.fromCache, 7);  // the broken picture is read (and reported) every time
    expectSameAsFresh(second);
}

TEST_F(TileCacheTest, AChangedPictureIsReadAgain) {
    scan(cacheFolder_);
    writeBmp("pic1.bmp", 18, 79, 9);  // new size
    writeBmp("pic2.bmp", 75, 66, 9);  // same size, new content and time
    // The rewritten picture has the same dimensions and so the same file length. Moving the time
    // on by five seconds keeps the test from depending on how finely the file system records
    // times.
    fs::last_write_time("pic2.bmp", fs::last_write_time("pic2.bmp") + std::chrono::seconds(5));
    const ScanResult second = scan(cacheFolder_);
    // Seven readable pictures less the two rewritten ones.
    EXPECT_EQ(second.fromCache, 5);
    expectSameAsFresh(second);
    EXPECT_EQ(scan(cacheFolder_).fromCache, 7);  // and the cache has caught up
}

TEST_F(TileCacheTest, ADamagedCacheFileCostsOnlyTheHeadStart) {
    scan(cacheFolder_);
    std::vector<std::uint8_t> good = readFileBytes(cacheFile().string(), std::size_t(1) << 30);
    std::size_t tileBytes = 0;
    // Adds up the bytes of one picture's tiles over all sizes. The stride of a one-row bitmap is
    // the length of a stored row, padding included.
    for (const QSize size : browserTileSizes()) tileBytes += Bitmap(size.width(), 1).stride() * size.height();
    // Counted back from the end of the file: the tiles of seven pictures come last, with eight
    // bytes of checksum before them. An offset of indexEnd - 12 therefore falls inside the index
    // and not in its checksum.
    const std::size_t indexEnd = good.size() - 7 * tileBytes - 8;  // where its checksum starts
    const auto withByteFlipped = [&](std::size_t at) {
        std::vector<std::uint8_t> bytes = good;
        // Exclusive or changes the byte whatever its value was, so the damage is real in each
        // case.
        bytes[at] ^= 0x10;
        return bytes;
    };
    struct Damage {
        const char* what;
        std::vector<std::uint8_t> bytes;
        int expectedFromCache;
    };
    // Damage to the header or the index loses all seven pictures. One byte missing at the end
    // costs only the picture whose tiles lie last, which leaves 7 - 1 = 6.
    const std::vector<Damage> damages = {
        {"empty", {}, 0},
        {"cut inside the header", {good.begin(), good.begin() + 20}, 0},
        {"cut inside the index", {good.begin(), good.begin() + 120}, 0},
        {"cut inside the tiles", {good.begin(), good.end() - 1}, 6},
        {"a byte of the header", withByteFlipped(9), 0},
        {"a byte of the index", withByteFlipped(indexEnd - 12), 0},
        // Listed by the intact index; the damage shows when the tile is first asked for, and the
        // tile is then made from the picture.
        {"a byte of the last tile", withByteFlipped(good.size() - 100), 7},
        {"foreign content", std::vector<std::uint8_t>(good.size(), 0x42), 0},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        // Each round puts its own damaged bytes in place, since the scan of the round before may
        // have written a good cache again.
        writeFileAtomic(cacheFile().string(), damage.bytes);
        const ScanResult seen = scan(cacheFolder_);
        EXPECT_EQ(seen.fromCache, damage.expectedFromCache);
        // This also reads the pixels of each tile, which is what brings the damage in the last
        // tile to light.
        expectSameAsFresh(seen);
    }
}

TEST_F(TileCacheTest, AMissingOrUnwritableCacheFolderStillScans) {
    // A plain file where a parent folder is needed makes creating the folder fail for any user,
    // which taking away write permission would not do for root.
    std::ofstream(fs::path(root_.path().toStdString()) / "a-file") << "not a folder";
    const fs::path unwritable = fs::path(root_.path().toStdString()) / "a-file" / "mien";
    // The second run shows that the first one left nothing behind that a later scan could trip
    // over or read.
    for (int run = 0; run < 2; ++run) {
        const ScanResult seen = scan(unwritable);
        EXPECT_EQ(seen.fromCache, 0);
        expectSameAsFresh(seen);
    }
    // SetUp makes only the component folder, so the scan below has to create the cache folder and
    // its parent itself.
    EXPECT_FALSE(fs::exists(cacheFolder_));
    scan(cacheFolder_);  // a missing folder is made
    EXPECT_TRUE(fs::is_regular_file(cacheFile()));
}

TEST_F(TileCacheTest, TheCacheFolderIsKeptWithinItsBudget) {
    fs::create_directories(cacheFolder_);
    const fs::path old = cacheFolder_ / "0000000000000000.tiles";
    std::ofstream(old).close();
    // This file alone uses up the whole budget, so any cache file written beside it takes the
    // folder over the limit.
    fs::resize_file(old, TileCache::kFolderBudget);
    // Makes it clearly the older of the two, so it is the one that has to go.
    fs::last_write_time(old, fs::last_write_time(old) - std::chrono::hours(1));
    const fs::path unrelated = cacheFolder_ / "notes.txt";
    std::ofstream(unrelated) << "kept";
    scan(cacheFolder_);
    EXPECT_FALSE(fs::exists(old));
    EXPECT_TRUE(fs::exists(unrelated));
    // The new cache must have survived the trimming that removed the old file.
    EXPECT_EQ(scan(cacheFolder_).fromCache, 7);
}

}  // namespace
}  // namespace mien::ui::compose_testing
