// Files the user may not read or write. Permissions do not bind root, so the checks run in a
// child process that gives up root first.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "failure_text.h"
#include "raster/failure.h"
#include "raster/picture_io.h"
#include "test_files.h"

namespace mien {
namespace {

using test_support::failureOf;

using testing::ScratchDir;

// Runs check as an unprivileged user; true when it returned true.
bool asUnprivilegedUser(const std::function<bool()>& check) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(FilePermissions, UnreadablePictureAndUnwritableFolderGiveThePlatformMessages) {
    ScratchDir dir;
    ::chmod(dir.path().c_str(), 0755);
    const std::string locked = dir.file("locked.bmp");
    Picture original;
    original.set(Bitmap(4, 3));
    savePicture(original, locked);
    ::chmod(locked.c_str(), 0000);

    EXPECT_TRUE(asUnprivilegedUser([&] {
        Picture picture;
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

}  // namespace
}  // namespace mien
