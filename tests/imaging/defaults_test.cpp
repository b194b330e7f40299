/*
 * Checks what installDefaults creates in an empty data folder and what it leaves alone in one that
 * already holds files. Before each test the fixture points MIEN_DRIVE_D at a fresh temporary
 * folder, below which GrowTemplatePath and ComponentDir then lie, and afterwards it restores the
 * variable. The tests run installDefaults and inspect the resulting files as raw bytes, decoded
 * pictures or write times. The variable belongs to the whole process, so tests in one process have
 * to run one after another.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "imaging/paths.h"
#include "raster/failure.h"
#include "raster/picture_io.h"

namespace mien {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> readBytes(const fs::path& file) {
    // A file that cannot be opened yields an empty vector rather than an error, so a missing file
    // shows up as a wrong size or content.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& file, const std::string& text) {
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // before the caller goes on. Earlier content is replaced.
    std::ofstream(file, std::ios::binary) << text;
}

std::uint32_t u32At(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    // Little-endian: 36 30 01 00 in hex reads as 0x13036 = 77878. The top byte is cast first
    // because shifting an int of 128 or more by 24 would not fit a signed int. The caller must
    // make sure that at + 3 is inside the vector.
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | std::uint32_t(bytes[at + 3]) << 24;
}

class InstallDefaults : public testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep test processes running side by side out of each
        // other's folders.
        root = fs::temp_directory_path() /
               ("mien_defaults_" + std::to_string(getpid()) + "_" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        // A crashed run whose process id has come round again may have left files here, which
        // would spoil the tests of a fresh root.
        fs::remove_all(root);
        fs::create_directories(root);
        // An unset variable leaves oldRoot empty, which TearDown takes as the sign to unset it
        // again.
        if (const char* old = std::getenv("MIEN_DRIVE_D")) oldRoot = old;
        setenv("MIEN_DRIVE_D", root.c_str(), 1);
    }
    void TearDown() override {
        if (oldRoot.empty()) unsetenv("MIEN_DRIVE_D");
        else setenv("MIEN_DRIVE_D", oldRoot.c_str(), 1);
        fs::remove_all(root);
    }

    std::vector<fs::path> components() const {
        std::vector<fs::path> files;
        // The folder must exist, as directory_iterator throws otherwise. The order of the files is
        // unspecified.
        for (const auto& entry : fs::directory_iterator(ComponentDir())) files.push_back(entry.path());
        return files;
    }

    fs::path root;
    std::string oldRoot;
};

TEST_F(InstallDefaults, FreshRootGetsAWhiteGreyTemplate) {
    installDefaults();
    ASSERT_EQ(GrowTemplatePath(), root / "zelqora" / "1.bmp");
    const auto bytes = readBytes(GrowTemplatePath());
    // 14 + 40 bytes of headers and 256 palette entries of 4 bytes make 1078; 240 * 320 pixels of
    // one byte add 76800. Rows of 240 bytes are already a multiple of four, so there is no
    // padding. The size is asserted first because the reads below index the bytes directly.
    ASSERT_EQ(bytes.size(), std::size_t(77878));
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(u32At(bytes, 2), 77878u);
    EXPECT_EQ(u32At(bytes, 10), 1078u);
    // Width and height of the BMP header; a positive height means that the bottom row is stored
    // first.
    EXPECT_EQ(u32At(bytes, 18), 240u);
    EXPECT_EQ(u32At(bytes, 22), 320u);
    EXPECT_EQ(bytes[28], 8);
    EXPECT_EQ(u32At(bytes, 30), 0u);
    // Each palette entry is the grey of its own index, so a pixel byte is also its brightness.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(u32At(bytes, 54 + 4 * i), std::uint32_t(i | i << 8 | i << 16)) << i;
    for (std::size_t i = 1078; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], 255) << i;
    EXPECT_TRUE(fs::is_directory(ComponentDir()));
}

TEST_F(InstallDefaults, FreshRootGetsDrawnComponentPictures) {
    installDefaults();
    const auto files = components();
    EXPECT_GE(files.size(), std::size_t(12));
    for (const char* name : {"eye1.bmp", "brow1.bmp", "mouth1.bmp"})
        EXPECT_TRUE(fs::exists(ComponentDir() / name)) << name;
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        const auto bytes = readBytes(file);
        // Anything longer than the 54 header bytes makes the read at offset 28, the bits per
        // pixel, valid.
        ASSERT_GT(bytes.size(), std::size_t(54));
        EXPECT_EQ(bytes[28], 24);
        const Bitmap picture = decodeBmp(bytes.data(), bytes.size());
        EXPECT_GE(picture.width(), 40);
        EXPECT_LE(picture.width(), 120);
        EXPECT_GE(picture.height(), 40);
        EXPECT_LE(picture.height(), 120);
        // White background, left out when stamped: the bottom-left pixel decides it.
        EXPECT_EQ(picture.transparentColor(), clWhite);
        int drawn = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) drawn += picture.pixel(x, y) != clWhite;
        // More than a twentieth of the area must be drawn: a 40 x 40 picture needs at least 81
        // pixels that are not white.
        EXPECT_GT(drawn, picture.width() * picture.height() / 20);
    }
}

TEST_F(InstallDefaults, LeavesTheUsersFilesAlone) {
    // Opening a file for writing creates no folders, so both have to be there before the two files
    // are written.
    fs::create_directories(root / "zelqora");
    fs::create_directories(root / "eyebrow100");
    writeBytes(GrowTemplatePath(), "my template");
    writeBytes(ComponentDir() / "eye1.bmp", "my eye");
    installDefaults();
    EXPECT_EQ(readBytes(GrowTemplatePath()), std::vector<std::uint8_t>({'m', 'y', ' ', 't', 'e', 'm', 'p', 'l', 'a', 't', 'e'}));
    EXPECT_EQ(readBytes(ComponentDir() / "eye1.bmp"), std::vector<std::uint8_t>({'m', 'y', ' ', 'e', 'y', 'e'}));
    // A folder that already holds one of the samples gets none of the others.
    EXPECT_EQ(components().size(), std::size_t(1));
}

TEST_F(InstallDefaults, SecondStartRewritesNothing) {
    installDefaults();
    std::vector<std::pair<fs::path, fs::file_time_type>> before;
    for (const auto& file : components()) before.emplace_back(file, fs::last_write_time(file));
    before.emplace_back(GrowTemplatePath(), fs::last_write_time(GrowTemplatePath()));
    // One sample is deleted while others remain, so the second start finds the folder in use and
    // must not bring the deleted one back.
    fs::remove(ComponentDir() / "brow1.bmp");
    installDefaults();
    for (const auto& [file, time] : before) {
        if (file.filename() == "brow1.bmp") {
            EXPECT_FALSE(fs::exists(file));
            continue;
        }
        EXPECT_EQ(fs::last_write_time(file), time) << file;
    }
}

TEST_F(InstallDefaults, UnusableRootIsReported) {
    fs::remove_all(root);
    // A regular file at the root's path makes creating a folder below it fail whatever the user's
    // permissions are.
    writeBytes(root, "a file where the data folder should be");
    try {
        installDefaults();
        // Without this line a call that throws nothing would let the test pass.
        ADD_FAILURE() << "no failure";
    } catch (const Failure& failure) {
        EXPECT_EQ(std::string(failure.what()), "Cannot create folder " + (root / "zelqora").string());
    }
    fs::remove(root);
}

}  // namespace
}  // namespace mien
