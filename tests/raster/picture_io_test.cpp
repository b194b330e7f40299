/*
 * Runs picture loading and saving against real files in scratch directories and compares the
 * results with what encodeBmp24 and decodeBmp give for the same pixels. Test bitmaps come from
 * gradient, whose pixels depend on their position, so swapped, shifted or flipped rows show up.
 * Failures are compared as text through failureOf, and the tests then check what must have
 * survived: the picture held before a load, or the file present before a save. Some tests change
 * process-wide state, namely the umask, the file size limit and a signal handler, and put it back;
 * the memory limit is set only in a forked child, since it would starve the tests that follow.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "failure_text.h"
#include "raster/failure.h"
#include "raster/pane.h"
#include "raster/picture_io.h"
#include "test_files.h"
#include "pixel_compare.h"

namespace mien {
namespace {

using test_support::failureOf;

using test_support::Bytes;
using test_support::ScratchDir;

// The third channel, x ^ y, ties both coordinates together. Coordinates above 255 keep only their
// low byte in the file: row 319 is expected as 63, which is 319 - 256.
Bitmap gradient(int width, int height) {
    Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) bitmap.setPixel(x, y, rgb(x, y, x ^ y));
    return bitmap;
}

// A picture holding a 2 x 1 bitmap, to see that failed loads leave it alone.
Picture heldPicture() {
    Picture picture;
    picture.set(gradient(2, 1));
    return picture;
}

// The fatal check on the kind returns before the bitmap is dereferenced. It leaves only this
// helper, so the calling test carries on with its next case.
void expectStillHeld(const Picture& picture) {
    ASSERT_EQ(picture.kind(), Picture::Kind::Bitmap);
    EXPECT_TRUE(test_support::samePixelsAs(*picture.bitmap(), gradient(2, 1)));
}

TEST(LoadPicture, FailuresNameTheCauseAndKeepThePicture) {
    ScratchDir dir;
    // The bytes here and in "noext" are a valid BMP, so these loads can fail only because of the
    // name, not the content.
    test_support::writeBytes(dir.file("photo.JPG"), encodeBmp24(gradient(3, 3)));
    test_support::writeBytes(dir.file("garbage.bmp"), Bytes(100, 0x5A));
    test_support::writeBytes(dir.file("empty.bmp"), {});
    test_support::writeBytes(dir.file("noext"), encodeBmp24(gradient(3, 3)));
    std::filesystem::create_directory(dir.file("folder.bmp"));
    // Opening a pipe for reading normally waits until a writer appears. No writer ever comes here,
    // so a load that opened it plainly would hang the test.
    ASSERT_EQ(::mkfifo(dir.file("pipe.bmp").c_str(), 0600), 0);
    std::filesystem::create_directory(dir.file("dir.v2"));

    struct Case {
        std::string fileName;
        std::string message;
    };
    // Several of these files are never created. For "dir.v2/noext" and "trailingdot." the
    // extension message shows that the name is judged before the file is opened. For "garbage.ico"
    // the open error shows the reverse: .ico passes the extension check and the load gets as far
    // as the missing file.
    const Case cases[] = {
        {dir.file("photo.JPG"), "Unknown picture file extension (.JPG)"},
        {dir.file("noext"), "Unknown picture file extension (.)"},
        {dir.file("dir.v2/noext"), "Unknown picture file extension (.)"},  // dot in a folder name
        {dir.file("trailingdot."), "Unknown picture file extension (.)"},
        {dir.file("missing.bmp"), "Cannot open file " + dir.file("missing.bmp")},
        {dir.file("folder.bmp"), "Cannot open file " + dir.file("folder.bmp")},
        {dir.file("pipe.bmp"), "Cannot open file " + dir.file("pipe.bmp")},  // must not block
        {dir.file("garbage.bmp"), "Bitmap image is not valid"},
        {dir.file("empty.bmp"), "Bitmap image is not valid"},
        {dir.file("garbage.ico"), "Cannot open file " + dir.file("garbage.ico")},
    };
    for (const Case& c : cases) {
        // A fresh picture for each case, so damage done by one failed load cannot carry over into
        // the next check.
        Picture picture = heldPicture();
        EXPECT_EQ(failureOf([&] { loadPicture(picture, c.fileName); }), c.message) << c.fileName;
        expectStillHeld(picture);
    }
}

TEST(ReadFileBytes, RefusesFilesOverTheLimit) {
    ScratchDir dir;
    test_support::writeBytes(dir.file("ten"), Bytes(10, 1));
    // The limit is inclusive: 10 bytes pass a limit of 10 and are refused by a limit of 9, with
    // the same message as a file that cannot be opened.
    EXPECT_EQ(readFileBytes(dir.file("ten"), 10), Bytes(10, 1));
    EXPECT_EQ(failureOf([&] { readFileBytes(dir.file("ten"), 9); }), "Cannot open file " + dir.file("ten"));
}

TEST(LoadPicture, ExtensionIsMatchedWithoutRegardToCase) {
    ScratchDir dir;
    const Bitmap original = gradient(5, 4);
    // In "archive.tar.bmp" only the part after the last dot counts.
    for (const char* name : {"photo.BMP", "photo.bmp", "photo.Bmp", "archive.tar.bmp"}) {
        test_support::writeBytes(dir.file(name), encodeBmp24(original));
        Picture picture;
        loadPicture(picture, dir.file(name));
        ASSERT_EQ(picture.kind(), Picture::Kind::Bitmap) << name;
        EXPECT_TRUE(test_support::samePixelsAs(*picture.bitmap(), original)) << name;
    }
}

TEST(LoadPicture, PaneTakesTheLoadedSize) {
    ScratchDir dir;
    test_support::writeBytes(dir.file("p.bmp"), encodeBmp24(gradient(7, 9)));
    // The numbers given to the pane differ from 7 and 9, so the sizes checked below can only come
    // from the loaded file.
    ImagePane pane(0, 0, 119, 111);
    pane.load(dir.file("p.bmp"));
    EXPECT_EQ(pane.width, 7);
    EXPECT_EQ(pane.height, 9);
}

TEST(SavePicture, FrameFileLayoutWhateverTheExtension) {
    ScratchDir dir;
    Picture picture;
    picture.set(gradient(240, 320));
    savePicture(picture, dir.file("frame.jpg"));
    const Bytes bytes = test_support::readBytes(dir.file("frame.jpg"));
    // 240 pixels of 3 bytes make rows of 720 bytes, already a multiple of 4 and so without
    // padding: 54 + 720 * 320 = 230454.
    ASSERT_EQ(bytes.size(), 230454u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(test_support::get32(bytes, 10), 54u);
    // The bottom row comes first: pixels (0, 319) and (1, 319) as blue, green, red.
    EXPECT_EQ(Bytes(bytes.begin() + 54, bytes.begin() + 60), (Bytes{63, 63, 0, 62, 63, 1}));
    // Saving ignores the extension but loading goes by it, so the file needs a .bmp name before it
    // can be read back.
    std::filesystem::rename(dir.file("frame.jpg"), dir.file("frame.bmp"));
    Picture back;
    loadPicture(back, dir.file("frame.bmp"));
    ASSERT_EQ(back.kind(), Picture::Kind::Bitmap);
    EXPECT_TRUE(test_support::samePixelsAs(*back.bitmap(), *picture.bitmap()));
}

// A bitmap's rows go into the file from where they lie (short rows are copied together first):
// either way the file holds encodeBmp24's bytes, whatever the row length and padding, and with
// more rows than one gathered write takes.
TEST(SavePicture, WritesTheBytesOfEncodeBmp24ForEveryRowLengthAndPadding) {
    ScratchDir dir;
    // The widths cover each possible padding: 1 pixel gives 3 + 1 bytes, 2 give 6 + 2, 87 give 261
    // + 3 and 88 give 264 + 0. The same file is saved over each time, and a 2 x 1 picture follows
    // the 1 x 700 one, so bytes left from a longer file would break the comparison.
    for (const int width : {1, 2, 85, 86, 87, 88, 89, 640}) {
        for (const int height : {1, 3, 700}) {
            SCOPED_TRACE(::testing::Message() << width << " x " << height);
            Picture picture;
            picture.set(gradient(width, height));
            savePicture(picture, dir.file("p.bmp"));
            ASSERT_EQ(test_support::readBytes(dir.file("p.bmp")), encodeBmp24(*picture.bitmap()));
        }
    }
}

// Every byte of every row, the padding too.
bool sameRows(const Bitmap& a, const Bitmap& b) {
    // The strides must match before the loop, because a.stride() is the length compared in the
    // rows of both bitmaps.
    if (a.width() != b.width() || a.height() != b.height() || a.stride() != b.stride()) return false;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.row(y), b.row(y), a.stride()) != 0) return false;
    return true;
}

// A plain 24-bit BMP is read straight into the bitmap's rows, any other decoded from the whole
// file: loading gives what decoding the whole file gives, or fails with its message.
TEST(LoadPicture, BmpFilesLoadAsTheirWholeBytesDecode) {
    struct Case {
        std::string what;
        Bytes bytes;
    };
    std::vector<Case> cases;
    for (const int width : {1, 2, 3, 4, 86})
        for (const int height : {1, 3, 600})
            cases.push_back({std::to_string(width) + " x " + std::to_string(height), encodeBmp24(gradient(width, height))});
    // 54 header bytes and 7 rows of 16 make 166 bytes in all; the changes below count from this
    // layout.
    const Bytes plain = encodeBmp24(gradient(5, 7));  // rows of 15 bytes and 1 of padding
    // Each change is applied to its own copy of the plain file, so the cases do not add up.
    const auto changed = [&](const std::string& what, const std::function<void(Bytes&)>& change) {
        Bytes bytes = plain;
        change(bytes);
        cases.push_back({what, bytes});
    };
    // A negative height at offset 22 means the first row stored is the top one. The row bytes stay
    // as they are, so the picture comes out upside down compared with gradient.
    changed("top row first", [](Bytes& b) { test_support::set32(b, 22, std::uint32_t(-7)); });
    // 84 zero bytes lengthen the 40-byte info header to 124, which moves the rows from 54 to 138.
    // The size at offset 14 and the row offset at 10 must both follow.
    changed("124-byte header", [](Bytes& b) {
        b.insert(b.begin() + 54, 84, 0);
        test_support::set32(b, 14, 124);
        test_support::set32(b, 10, 138);
    });
    changed("gap before the rows", [](Bytes& b) {
        b.insert(b.begin() + 54, 6, 0xAB);
        test_support::set32(b, 10, 60);
    });
    changed("trailing bytes", [](Bytes& b) { b.insert(b.end(), 100, 0xCD); });
    // Leaves 165 bytes: the 15 pixel bytes of the last stored row are still there, only its
    // padding byte is gone.
    changed("last row's padding missing", [](Bytes& b) { b.pop_back(); });
    // Takes off the padding byte and the 3 bytes of one pixel.
    changed("last pixel missing", [](Bytes& b) { b.resize(b.size() - 4); });
    changed("rows start past the end", [](Bytes& b) { test_support::set32(b, 10, std::uint32_t(b.size())); });
    changed("rows start inside the header", [](Bytes& b) { test_support::set32(b, 10, 40); });
    changed("24 bits with bit fields", [](Bytes& b) { test_support::set32(b, 30, 3); });
    changed("unknown header size", [](Bytes& b) { test_support::set32(b, 14, 41); });
    changed("no width", [](Bytes& b) { test_support::set32(b, 18, 0); });
    changed("cut inside the header", [](Bytes& b) { b.resize(40); });
    changed("8 bits", [](Bytes& b) { b[28] = 8; });
    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::writeBytes(dir.file("p.bmp"), c.bytes);
        Picture loaded;
        const std::string loadFailure = failureOf([&] { loadPicture(loaded, dir.file("p.bmp")); });
        Bitmap decoded;
        const std::string decodeFailure = failureOf([&] { decoded = decodeBmp(c.bytes.data(), c.bytes.size()); });
        // The list does not say which cases must fail; decodeBmp decides. Comparing the texts also
        // catches a load that succeeds where decoding fails, or the other way round.
        EXPECT_EQ(loadFailure, decodeFailure);
        if (decodeFailure == "(no failure)") {
            ASSERT_NE(loaded.bitmap(), nullptr);
            EXPECT_TRUE(sameRows(*loaded.bitmap(), decoded));
        }
    }
}

// Lists the whole directory, so a temporary file left by a save shows up under whatever name it
// has. Sorted because directory iteration has no fixed order.
std::vector<std::string> namesIn(const ScratchDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SavePicture, EmptyPictureWritesNoFileAndEmptyBitmapAZeroByteFile) {
    ScratchDir dir;
    savePicture(Picture(), dir.file("none.bmp"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("none.bmp")));
    // A picture holding a bitmap without pixels is not the same as a picture holding nothing: the
    // first is saved as a file of 0 bytes, the second makes no file.
    Picture emptyBitmap;
    emptyBitmap.set(Bitmap());
    savePicture(emptyBitmap, dir.file("zero.bmp"));
    EXPECT_EQ(std::filesystem::file_size(dir.file("zero.bmp")), 0u);
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{"zero.bmp"});
}

TEST(SavePicture, ReplacesAnExistingFileAndKeepsItsPermissions) {
    ScratchDir dir;
    test_support::writeBytes(dir.file("old.bmp"), Bytes(10, 1));
    ::chmod(dir.file("old.bmp").c_str(), 0640);
    savePicture(heldPicture(), dir.file("old.bmp"));
    EXPECT_EQ(test_support::readBytes(dir.file("old.bmp")), encodeBmp24(gradient(2, 1)));
    struct stat info;
    ASSERT_EQ(::stat(dir.file("old.bmp").c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries. 0640 differs both from 0600 and
    // from the 0644 that a new file gets under the common umask 022, so the mode must have been
    // taken from the old file.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{"old.bmp"});
}

TEST(SavePicture, NewFileGetsTheUsualPermissions) {
    ScratchDir dir;
    // The expected mode follows from this mask: 0666 without the bits of 027 is 0640. The umask
    // belongs to the whole process, so it is put back right after the save.
    const mode_t saved = ::umask(027);
    savePicture(heldPicture(), dir.file("new.bmp"));
    ::umask(saved);
    struct stat info;
    ASSERT_EQ(::stat(dir.file("new.bmp").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(SavePicture, FailureLeavesThePreviousFileAndNoTemporary) {
    ScratchDir dir;
    // A directory stands where the file should go, and the file inside keeps it from being empty.
    // The save must fail and leave the directory in place.
    std::filesystem::create_directory(dir.file("taken.bmp"));
    test_support::writeBytes(dir.file("taken.bmp/inside"), Bytes(3, 3));
    const std::string missingDir = dir.file("no/such/dir/x.bmp");
    EXPECT_EQ(failureOf([&] { savePicture(heldPicture(), missingDir); }), "Cannot create file " + missingDir);
    EXPECT_EQ(failureOf([&] { savePicture(heldPicture(), dir.file("taken.bmp")); }),
              "Cannot create file " + dir.file("taken.bmp"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("taken.bmp")));
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{"taken.bmp"});
}

// A file size limit makes writes fail the way a full disk does.
class FileSizeLimit {
public:
    // By default SIGXFSZ ends the process when a write passes the limit; ignored, the write
    // returns an error instead. It is therefore ignored before the limit drops. Only the soft
    // limit is lowered, since an unprivileged process could not raise the hard one again.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    // Undone in the reverse order: the limit goes up first, so no write can meet the low limit
    // with the old handler back in place.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit saved_{};
    sighandler_t previousHandler_;
};

TEST(SavePicture, WriteErrorKeepsThePreviousFile) {
    ScratchDir dir;
    const Bytes previous(100, 7);
    test_support::writeBytes(dir.file("kept.bmp"), previous);
    Picture big;
    // The file would take 54 + 300 * 100 = 30054 bytes, far over the limit of 1000. The limit
    // still leaves room for the header and some rows, so writing can begin before it fails.
    big.set(gradient(100, 100));
    {
        FileSizeLimit limit(1000);
        EXPECT_EQ(failureOf([&] { savePicture(big, dir.file("kept.bmp")); }),
                  "Cannot create file " + dir.file("kept.bmp"));
    }
    EXPECT_EQ(test_support::readBytes(dir.file("kept.bmp")), previous);
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{"kept.bmp"});
}

}  // namespace
}  // namespace mien

namespace mien {
namespace {

// A picture too big for the memory the process may use: the load fails with a sentence and the
// picture keeps what it held. Runs in a child, whose address space is limited. One file is read
// whole (a 32-bit BMP followed by 350 MB); the other, a plain 24-bit BMP of 10000 x 9000
// pixels, is read straight into a bitmap too big to make.
TEST(LoadPicture, OutOfMemoryIsReportedAsASentence) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#else
    ScratchDir dir;
    // Two 24-bit pixels take 6 bytes and 2 of padding, and two 32-bit pixels take 8, so changing
    // the depth leaves the row length as it was.
    Bytes readWhole = encodeBmp24(gradient(2, 2));
    readWhole[28] = 32;  // the same rows as 32-bit pixels
    test_support::writeBytes(dir.file("whole.bmp"), readWhole);
    ASSERT_EQ(::truncate(dir.file("whole.bmp").c_str(), off_t(350) << 20), 0);  // sparse: takes no disk space
    Bytes plain = encodeBmp24(gradient(2, 2));
    // 10000 pixels make rows of 30000 bytes without padding, and 9000 rows make 270,000,000 bytes.
    // That is just above the child's limit of 256 MB, 268,435,456 bytes, so the bitmap cannot fit
    // whatever else is mapped.
    test_support::set32(plain, 18, 10000);
    test_support::set32(plain, 22, 9000);
    test_support::writeBytes(dir.file("plain.bmp"), plain);
    ASSERT_EQ(::truncate(dir.file("plain.bmp").c_str(), off_t(54) + off_t(30000) * 9000), 0);
    for (const std::string& file : {dir.file("whole.bmp"), dir.file("plain.bmp")}) {
        SCOPED_TRACE(file);
        // The address space limit ends with the child, and the parent goes on unrestricted.
        const pid_t child = ::fork();
        if (child == 0) {
            rlimit limit{off_t(256) << 20, off_t(256) << 20};
            ::setrlimit(RLIMIT_AS, &limit);
            // The child reports only through its exit status. It leaves with _exit, so it does not
            // run the exit handlers or flush the output buffers it shares with the parent's state
            // at the fork.
            Picture picture = heldPicture();
            const bool sentence = failureOf([&] { loadPicture(picture, file); }) == msg::notEnoughMemoryToOpen(file);
            ::_exit(sentence && picture.width() == 2 ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child killed by a signal has not exited normally, so a crash on lack of memory counts
        // as a failure too.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
#endif
}

}  // namespace
}  // namespace mien
