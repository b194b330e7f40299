#include "raster/safe_writer.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <thread>
#include <tuple>
#include <utility>

#include "raster/failure.h"

namespace mien {

namespace {

// Temporaries are named "." + the target's name (shortened to fit) + kTemporaryTail, where the
// eight x's are random hexadecimal digits.
constexpr char kTemporaryMarker[] = ".mien-";
constexpr std::size_t kTemporaryTailLength = 6 + 8 + 4;  // ".mien-" 8 hex digits ".tmp"
constexpr int kMaxLinkHops = 40;                          // as the system follows them
constexpr time_t kStaleSeconds = 60;
constexpr int kInterruptions[] = {SIGINT, SIGTERM, SIGHUP};

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { reset(-1); }
    int get() const { return fd_; }
    void reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    // Closes now and reports whether the close succeeded (a late write error shows here).
    bool close() {
        const int fd = std::exchange(fd_, -1);
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// ---- Temporaries that an interruption removes ----

// The temporaries being written, for the signal handler: a slot is claimed, then published by
// storing its folder once the temporary exists. A writer waits for a free slot, so that every
// temporary has one whatever the number of threads.
struct PendingTemporary {
    std::atomic<bool> claimed{false};
    std::atomic<int> folder{-1};
    char name[NAME_MAX + 1] = {};
};
PendingTemporary pendingTemporaries[64];

// Threads between creating a temporary and publishing it, and whether an interruption is being
// handled: the handler waits for the first to reach none, and after it is set no thread creates
// another temporary.
std::atomic<int> threadsCreating{0};
std::atomic<bool> interrupted{false};

extern "C" void removeTemporariesAndStop(int signal) {
    interrupted.store(true);
    const timespec pause{0, 100'000};
    while (threadsCreating.load() > 0) ::nanosleep(&pause, nullptr);
    for (PendingTemporary& pending : pendingTemporaries) {
        const int folder = pending.folder.load();
        if (folder >= 0) ::unlinkat(folder, pending.name, 0);
    }
    // The handler was reset on entry: the signal now ends the process as it would have.
    ::raise(signal);
}

// Signals that end the process by default remove our temporaries first; a program that handles
// or ignores them keeps its own arrangement.
void removeTemporariesOnInterruption() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (const int signal : kInterruptions) {
            struct sigaction current {};
            if (::sigaction(signal, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) ||
                current.sa_handler != SIG_DFL)
                continue;
            struct sigaction ours {};
            ours.sa_handler = removeTemporariesAndStop;
            sigemptyset(&ours.sa_mask);
            ours.sa_flags = SA_RESETHAND;
            ::sigaction(signal, &ours, nullptr);
        }
    });
}

// A slot for a temporary, held while the temporary may exist; it is claimed before the
// temporary is created and published once it is.
class PendingRegistration {
public:
    PendingRegistration() {
        for (;;) {
            for (PendingTemporary& pending : pendingTemporaries)
                if (!pending.claimed.exchange(true)) {
                    slot_ = &pending;
                    return;
                }
            std::this_thread::yield();
        }
    }
    PendingRegistration(const PendingRegistration&) = delete;
    PendingRegistration& operator=(const PendingRegistration&) = delete;
    ~PendingRegistration() {
        slot_->folder.store(-1);
        slot_->claimed.store(false);
    }
    // Called with the interruptions held; copies without allocating.
    void publish(int folder, const std::string& name) {
        const std::size_t length = std::min(name.size(), sizeof slot_->name - 1);
        std::memcpy(slot_->name, name.data(), length);
        slot_->name[length] = '\0';
        slot_->folder.store(folder);
    }

private:
    PendingTemporary* slot_ = nullptr;
};

// Marks the calling thread as creating a temporary (its interruptions held) for the handler to
// wait on; once an interruption is being handled the thread stops here for the short time left
// before the process ends, so that nothing it creates is left behind.
class CreationPass {
public:
    CreationPass() {
        threadsCreating.fetch_add(1);
        if (!interrupted.load()) return;
        threadsCreating.fetch_sub(1);
        for (;;) ::pause();
    }
    CreationPass(const CreationPass&) = delete;
    CreationPass& operator=(const CreationPass&) = delete;
    ~CreationPass() { threadsCreating.fetch_sub(1); }
};

// Holds the interruptions back for the calling thread while a file is not whole.
class InterruptionsHeld {
public:
    InterruptionsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (const int signal : kInterruptions) sigaddset(&held, signal);
        ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
    }
    InterruptionsHeld(const InterruptionsHeld&) = delete;
    InterruptionsHeld& operator=(const InterruptionsHeld&) = delete;
    ~InterruptionsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

private:
    sigset_t previous_;
};

// A write beyond the file size limit fails with EFBIG instead of ending the process.
void failOversizedWrites() {
    struct sigaction current {};
    if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
        current.sa_handler == SIG_DFL)
        ::signal(SIGXFSZ, SIG_IGN);
}

bool exceedsFileSizeLimit(std::size_t size) {
    rlimit limit{};
    return ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
           size > limit.rlim_cur;
}

// ---- Where the file goes ----

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string lastNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path that symbolic links from `path` finally lead to; nothing on a loop or an unreadable
// link.
std::optional<std::string> followLinks(std::string path) {
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat info;
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length <= 0 || std::size_t(length) >= target.size()) return std::nullopt;
        target.resize(std::size_t(length));
        path = target.front() == '/' ? target : folderOf(path) + "/" + target;
    }
    return std::nullopt;
}

enum class TargetState { Missing, Writable, Refused };

// The regular file named `name` in the folder, opened for writing without changing it, as a
// plain write would open it. Anything else under the name, or a file the process may not write,
// is refused.
TargetState openTarget(int folder, const std::string& name, FileDescriptor& file, struct stat& info) {
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? TargetState::Missing : TargetState::Refused;
    if (!S_ISREG(info.st_mode)) return TargetState::Refused;
    file.reset(::openat(folder, name.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return TargetState::Refused;
    return TargetState::Writable;
}

// ---- Temporaries ----

std::size_t nameLimit(int folder) {
    const long limit = ::fpathconf(folder, _PC_NAME_MAX);
    return limit > 0 ? std::min<std::size_t>(std::size_t(limit), NAME_MAX) : NAME_MAX;
}

std::string temporaryNameFor(const std::string& name, std::size_t limit) {
    static std::mutex guard;
    thread_local std::minstd_rand random(std::random_device{}());  // batches save on several threads
    unsigned value;
    {
        const std::lock_guard<std::mutex> lock(guard);
        value = unsigned(random());
    }
    std::size_t kept = std::min(name.size(), limit - 1 - kTemporaryTailLength);
    // Cut between characters, not inside one.
    while (kept > 0 && kept < name.size() && (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80) --kept;
    char tail[kTemporaryTailLength + 1];
    std::snprintf(tail, sizeof tail, "%s%08x.tmp", kTemporaryMarker, value);
    return "." + name.substr(0, kept) + tail;
}

// A new file in the folder under a name nobody else uses, with the permissions any new file
// gets (0666 less the umask), published in `pending` for the signal handler as it is created;
// -1 with errno set when none can be created. The names are made before the interruptions are
// held: between creating and publishing, nothing takes a lock or allocates that an interrupted
// thread may hold.
int createTemporary(int folder, const std::string& name, std::string& temporaryName, PendingRegistration& pending) {
    const std::size_t limit = nameLimit(folder);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryName = temporaryNameFor(name, limit);
        const InterruptionsHeld held;
        const CreationPass pass;
        const int fd = ::openat(folder, temporaryName.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) pending.publish(folder, temporaryName);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

bool isStaleTemporary(int folder, const char* name, time_t now) {
    struct stat info;
    return isWriterTemporaryName(name) && ::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && now - info.st_mtime > kStaleSeconds;
}

// Temporaries that a killed process left in the folder; each folder is looked through once per
// process, so that a batch into a large folder does not read it again for every file. A folder
// is known by its path as well, since a removed folder's number is given to new ones.
void removeStaleTemporaries(int folder, const std::string& folderPath) {
    static std::mutex guard;
    static std::set<std::tuple<dev_t, ino_t, std::string>> lookedThrough;
    struct stat info;
    if (::fstat(folder, &info) != 0) return;
    {
        const std::lock_guard<std::mutex> lock(guard);
        if (!lookedThrough.emplace(info.st_dev, info.st_ino, folderPath).second) return;
    }
    DIR* listing = ::fdopendir(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listing) return;
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(listing))
        if (isStaleTemporary(folder, entry->d_name, now)) ::unlinkat(folder, entry->d_name, 0);
    ::closedir(listing);
}

// ---- Writing ----

// The most pieces one gathered write takes.
constexpr std::size_t kPiecesPerWrite = IOV_MAX;

std::size_t totalSize(std::span<const BytePiece> pieces) {
    std::size_t total = 0;
    for (const BytePiece& piece : pieces) total += piece.size();
    return total;
}

// Writes the pieces one after another from the start of the file, as many at a time as one
// gathered write takes; a write that stops short goes on from where it stopped.
bool writeAllAt(int fd, std::span<const BytePiece> pieces) {
    std::vector<iovec> batch;
    batch.reserve(std::min(pieces.size(), kPiecesPerWrite));
    std::size_t next = 0, doneOfNext = 0;  // the first piece not wholly written, and its bytes that are
    off_t offset = 0;
    for (;;) {
        batch.clear();
        for (std::size_t i = next; i < pieces.size() && batch.size() < kPiecesPerWrite; ++i) {
            const std::size_t from = i == next ? doneOfNext : 0;
            if (pieces[i].size() > from)
                batch.push_back({const_cast<std::uint8_t*>(pieces[i].data() + from), pieces[i].size() - from});
        }
        if (batch.empty()) return true;
        const ssize_t n = ::pwritev(fd, batch.data(), int(batch.size()), offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        offset += n;
        for (std::size_t written = std::size_t(n); written > 0;) {
            const std::size_t step = std::min(written, pieces[next].size() - doneOfNext);
            written -= step;
            doneOfNext += step;
            if (doneOfNext == pieces[next].size()) {
                ++next;
                doneOfNext = 0;
            }
        }
    }
}

// The replaced file's owner, group and mode, as far as the process may set them; the owner is
// set first because a change of owner clears the set-user-ID bit.
bool keepOwnershipAndMode(int fd, const struct stat& replaced) {
    if (::fchown(fd, replaced.st_uid, replaced.st_gid) != 0) ::fchown(fd, uid_t(-1), replaced.st_gid);
    return ::fchmod(fd, replaced.st_mode & 07777) == 0;
}

struct WriteTarget {
    int folder;
    std::string name;
    const struct stat* replaced;  // the file being replaced, if there is one
    std::span<const BytePiece> pieces;
    std::size_t size;
    bool synced;
    const std::function<void()>& onBytesWritten;
};

enum class Replacement { Done, FolderRefused, Failed };

// The folder's permissions (or its sticky bit) keep the temporary from being made or renamed.
Replacement refusalOrFailure() {
    return errno == EACCES || errno == EPERM ? Replacement::FolderRefused : Replacement::Failed;
}

// Writes the temporary and renames it over the target.
Replacement replaceThroughTemporary(const WriteTarget& target) {
    std::string temporaryName;
    PendingRegistration pending;
    FileDescriptor temporary(createTemporary(target.folder, target.name, temporaryName, pending));
    if (temporary.get() < 0) return refusalOrFailure();
    bool written = (!target.replaced || keepOwnershipAndMode(temporary.get(), *target.replaced)) &&
                   writeAllAt(temporary.get(), target.pieces);
    if (written && target.onBytesWritten) target.onBytesWritten();
    written = written && (!target.synced || ::fsync(temporary.get()) == 0);
    written = temporary.close() && written;
    if (!written) {
        ::unlinkat(target.folder, temporaryName.c_str(), 0);
        return Replacement::Failed;
    }
    if (::renameat(target.folder, temporaryName.c_str(), target.folder, target.name.c_str()) != 0) {
        const Replacement outcome = refusalOrFailure();
        ::unlinkat(target.folder, temporaryName.c_str(), 0);
        return outcome;
    }
    if (target.synced) ::fsync(target.folder);
    return Replacement::Done;
}

// The file's current content when the process may read it.
std::optional<std::vector<std::uint8_t>> readableContent(int folder, const std::string& name, off_t size) {
    FileDescriptor file(::openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (file.get() < 0) return std::nullopt;
    std::vector<std::uint8_t> content(static_cast<std::size_t>(size));
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::pread(file.get(), content.data() + done, content.size() - done, off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        done += std::size_t(n);
    }
    return content;
}

bool setContent(int fd, std::span<const BytePiece> pieces, std::size_t size, bool synced) {
    return writeAllAt(fd, pieces) && ::ftruncate(fd, off_t(size)) == 0 && (!synced || ::fsync(fd) == 0);
}

// No temporary can be made beside the file, so it is rewritten where it lies. The space is
// reserved before the first byte changes (a full disk or quota then refuses the write with the
// file untouched); a write that fails later puts the old content back when the process could
// read it. Interruptions wait until the file is whole.
bool rewriteInPlace(int fd, const WriteTarget& target) {
    const InterruptionsHeld held;
    const std::size_t size = target.size;
    if (size > 0 && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(size)) != 0 && errno != EOPNOTSUPP &&
        errno != ENOSYS)
        return false;
    std::optional<std::vector<std::uint8_t>> previous;
    try {
        previous = readableContent(target.folder, target.name, target.replaced->st_size);
    } catch (const std::bad_alloc&) {
        return false;  // no room to keep the old content: the file is left as it is
    }
    if (setContent(fd, target.pieces, size, target.synced)) return true;
    if (previous) {
        const BytePiece whole(*previous);
        setContent(fd, {&whole, 1}, whole.size(), target.synced);
    }
    return false;
}

}  // namespace

bool isWriterTemporaryName(const std::string& name) {
    const std::size_t markerLength = sizeof kTemporaryMarker - 1;
    if (name.size() < 1 + kTemporaryTailLength || name.front() != '.') return false;
    const std::string tail = name.substr(name.size() - kTemporaryTailLength);
    return tail.compare(0, markerLength, kTemporaryMarker) == 0 &&
           tail.compare(kTemporaryTailLength - 4, 4, ".tmp") == 0 &&
           std::all_of(tail.begin() + markerLength, tail.end() - 4,
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) && !std::isupper(static_cast<unsigned char>(c)); });
}

void writeFileAtomic(const std::string& fileName, const std::vector<std::uint8_t>& bytes,
                     Durability durability, const std::function<void()>& onBytesWritten) {
    const BytePiece whole(bytes);
    writeFileAtomic(fileName, {&whole, 1}, durability, onBytesWritten);
}

void writeFileAtomic(const std::string& fileName, std::span<const BytePiece> pieces, Durability durability,
                     const std::function<void()>& onBytesWritten) {
    const auto cannotCreate = [&] { return Failure(msg::cannotCreate(fileName), fileName); };
    removeTemporariesOnInterruption();
    failOversizedWrites();
    const std::optional<std::string> path = followLinks(fileName);
    const std::size_t size = totalSize(pieces);
    if (!path || exceedsFileSizeLimit(size)) throw cannotCreate();
    const std::string name = lastNameOf(*path);
    if (name.empty() || name == "." || name == "..") throw cannotCreate();
    const std::string folderPath = folderOf(*path);
    const FileDescriptor folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) throw cannotCreate();
    FileDescriptor existing;
    struct stat replaced;
    const TargetState state = openTarget(folder.get(), name, existing, replaced);
    if (state == TargetState::Refused) throw cannotCreate();
    removeStaleTemporaries(folder.get(), folderPath);
    const WriteTarget target{folder.get(), name, state == TargetState::Writable ? &replaced : nullptr,
                             pieces, size, durability == Durability::Synced, onBytesWritten};
    const Replacement outcome = replaceThroughTemporary(target);
    if (outcome == Replacement::Done) return;
    if (outcome == Replacement::Failed || !target.replaced || !rewriteInPlace(existing.get(), target))
        throw cannotCreate();
}

}  // namespace mien
