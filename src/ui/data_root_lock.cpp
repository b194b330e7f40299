/*
 * Holds an exclusive flock on a file in the data root, with the open descriptor as the lock:
 * closing it lets go. The constructor makes the file if missing, locks it without waiting and
 * checks that the name still leads to it. claimDataRoot() asks the user only when another process
 * holds the lock; other failures let the start go on unlocked.
 */
#include "ui/data_root_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cerrno>
#include <cstdint>
#include <exception>
#include <utility>
#include <vector>

#include "raster/safe_writer.h"
#include "ui/dialogs.h"

namespace mien::ui {

namespace {

constexpr char kLockFileName[] = "window.lock";

// Whether the open file is still the one the name leads to: a lock file that another process
// made at the same moment may have replaced the one opened.
bool stillNamed(int file, const std::filesystem::path& name) {
    struct stat opened, named;
    return ::fstat(file, &opened) == 0 && ::lstat(name.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

}  // namespace

DataRootLock::DataRootLock(const std::filesystem::path& root) {
    const std::filesystem::path name = root / kLockFileName;
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::error_code error;
        // symlink_status does not follow links, so a dangling link counts as present and
        // O_NOFOLLOW below refuses it.
        if (!std::filesystem::exists(std::filesystem::symlink_status(name, error))) {
            try {
                writeFileAtomic(name.string(), std::vector<std::uint8_t>{});
            } catch (const std::exception&) {
                return;
            }
        }
        const int file = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (file < 0) return;
        if (::flock(file, LOCK_EX | LOCK_NB) != 0) {
            // errno is read before close(), which may change it.
            heldByAnother_ = errno == EWOULDBLOCK;
            ::close(file);
            return;
        }
        // Two processes may both find no file and each write one. The first could then hold a lock
        // on a file the second has replaced, and both would succeed; so a replaced file is let go
        // and the name tried again.
        if (stillNamed(file, name)) {
            file_ = file;
            return;
        }
        ::close(file);
    }
}

DataRootLock::~DataRootLock() {
    if (file_ >= 0) ::close(file_);
}

// The source is left with -1, so its destructor does not close the descriptor and drop the lock.
DataRootLock::DataRootLock(DataRootLock&& other) noexcept
    : file_(std::exchange(other.file_, -1)), heldByAnother_(other.heldByAnother_) {}

std::optional<DataRootLock> claimDataRoot(const std::filesystem::path& root) {
    DataRootLock lock(root);
    if (!lock.heldByAnother()) return lock;
    const QString text =
        QCoreApplication::translate("DataRootLock",
                                    "Another window of this program is working on the data root %1.\n\n"
                                    "Both windows would share its working files, which have fixed names: "
                                    "the binarized frame that Region Grow reads, the template and the "
                                    "result. What one window does there changes what the other reads.\n\n"
                                    "Continue anyway?")
            .arg(QString::fromStdString(root.string()));
    if (!continueDialog().askToContinue(text)) return std::nullopt;
    return lock;
}

}  // namespace mien::ui
