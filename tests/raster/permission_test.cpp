// Files the user may not read or write. Permissions do not bind root, so the checks run in a
// child process that gives up root first.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "failure_text.h"
#include "raster/failure.h"
#include "raster/picture_io.h"
#include "test_files.h"

namespace mien {
namespace {

using test_support::failureOf;

using test_support::ScratchDir;

// Runs check as an unprivileged user; true when it returned true.
bool asUnprivilegedUser(const std::function<bool()>& check) {
    // Assertions that fail in the child would not reach the parent's test result, so the check
    // returns a bool that travels back as the exit status. The child leaves through _exit, which
    // skips the exit handlers and buffered output it inherited from the parent.
    const pid_t child = ::fork();
    if (child == 0) {
        // The group goes first, because after setuid the process may no longer change it. If
        // either call fails the child exits with 2, so the check never runs as root by mistake.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by a signal did not exit normally and counts as false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(FilePermissions, UnreadablePictureAndUnwritableFolderGiveThePlatformMessages) {
    // Mode 0755 lets another user enter the folder and look up files, but not create any.
    ScratchDir dir;
    ::chmod(dir.path().c_str(), 0755);
    const std::string locked = dir.file("locked.bmp");
    Picture original;
    original.set(Bitmap(4, 3));
    savePicture(original, locked);
    ::chmod(locked.c_str(), 0000);

    EXPECT_TRUE(asUnprivilegedUser([&] {
        Picture picture;
        // The locked file is 4 pixels wide, so a width of 2 afterwards shows that the failed load
        // left the picture alone.
        picture.set(Bitmap(2, 2));
        const bool message = failureOf([&] { loadPicture(picture, locked); }) == msg::cannotOpen(locked);
        return message && picture.width() == 2;
    }));

    const std::string target = dir.file("new.bmp");
    EXPECT_TRUE(asUnprivilegedUser([&] {
        return failureOf([&] { savePicture(original, target); }) == msg::cannotCreate(target);
    }));
    EXPECT_FALSE(std::filesystem::exists(target));
}

// Lists the whole folder, so that a temporary file left behind shows up.
std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

constexpr uid_t kUser = 65534;

// An existing file is replaced only when the user could write it in place; where the folder
// allows no temporary, a writable file is rewritten where it lies.
TEST(FilePermissions, ExistingFilesAreWrittenExactlyWhenAPlainWriteWouldBe) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand files to another user";
    struct Case {
        const char* what;
        bool usersFolder;  // else root's, which the user may not write
        bool usersFile;
        mode_t fileMode;
        std::size_t newSize;
        bool written;
    };
    // Only the user's write permission on the file decides. The first case matters most: in a
    // folder of their own the user could rename a new file over the read-only one, and that must
    // still be refused.
    const Case cases[] = {
        {"own read-only file, writable folder", true, true, 0444, 70, false},
        {"root's read-only file, root's folder", false, false, 0444, 70, false},
        {"own writable file, root's folder, longer content", false, true, 0644, 70, true},
        {"own writable file, root's folder, shorter content", false, true, 0600, 10, true},
        {"own writable file, writable folder", true, true, 0640, 70, true},
    };
    // 40 old bytes against 70 or 10 new ones: a shorter rewrite in place must also cut the file,
    // or 30 old bytes would remain at its end.
    const std::vector<std::uint8_t> old(40, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        ::chmod(dir.path().c_str(), 0755);
        if (c.usersFolder) {
            ASSERT_EQ(::chown(dir.path().c_str(), kUser, kUser), 0);
        }
        const std::string file = dir.file("picture.bmp");
        test_support::writeBytes(file, old);
        if (c.usersFile) {
            ASSERT_EQ(::chown(file.c_str(), kUser, kUser), 0);
        }
        ::chmod(file.c_str(), c.fileMode);
        const std::vector<std::uint8_t> replacement(c.newSize, 2);

        EXPECT_TRUE(asUnprivilegedUser([&] {
            const std::string failure = failureOf([&] { writeFileAtomic(file, replacement); });
            return failure == (c.written ? "(no failure)" : msg::cannotCreate(file));
        }));

        EXPECT_EQ(test_support::readBytes(file), c.written ? replacement : old);
        // A file replaced through a temporary is a new file, so mode and owner have to be carried
        // over; the mask drops the file type bits from the mode.
        struct stat info;
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.fileMode);
        EXPECT_EQ(info.st_uid, c.usersFile ? kUser : 0u);
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"picture.bmp"});
    }
}

TEST(FilePermissions, DanglingLinkIsRefusedWhereItsTargetCannotBeCreated) {
    ScratchDir dir;
    ::chmod(dir.path().c_str(), 0755);
    std::filesystem::create_directory(dir.file("locked"));
    const std::string link = dir.file("link.bmp");
    // A relative target is resolved from the link's own folder, so this points into locked, which
    // the user may not write.
    std::filesystem::create_symlink("locked/new.bmp", link);
    EXPECT_TRUE(asUnprivilegedUser([&] {
        return failureOf([&] { writeFileAtomic(link, std::vector<std::uint8_t>(5, 1)); }) == msg::cannotCreate(link);
    }));
    // Refusing must neither replace the link by a plain file nor leave anything in the target's
    // folder.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("locked")));
}

}  // namespace
}  // namespace mien
