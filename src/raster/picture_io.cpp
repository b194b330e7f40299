#include "raster/picture_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <random>

#include "raster/failure.h"

namespace mien {

namespace {

// No picture file the program reads is larger: the biggest bitmap it holds, at 32 bits per
// pixel, plus headers.
constexpr std::size_t kMaxPictureFileBytes = std::size_t(kMaxBitmapPixels) * 4 + 65536;

enum class FileKind { Wmf, Emf, Ico, Bmp };

struct RegisteredKind {
    const char* extension;
    FileKind kind;
};

// In the order the kinds are registered.
constexpr RegisteredKind kRegisteredKinds[] = {
    {"wmf", FileKind::Wmf}, {"emf", FileKind::Emf}, {"ico", FileKind::Ico}, {"bmp", FileKind::Bmp}};

// The text after the last "." that follows the last "/"; empty when there is none.
std::string extensionOf(const std::string& fileName) {
    const std::size_t slash = fileName.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string::npos || dot < nameStart) return {};
    return fileName.substr(dot + 1);
}

bool sameIgnoringCase(const std::string& a, const char* b) {
    const std::string lowered(b);
    return a.size() == lowered.size() &&
           std::equal(a.begin(), a.end(), lowered.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

const RegisteredKind* registeredKindOf(const std::string& extension) {
    for (const RegisteredKind& k : kRegisteredKinds)
        if (sameIgnoringCase(extension, k.extension)) return &k;
    return nullptr;
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // Closes now and reports whether the close succeeded (a late write error shows here).
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool writeAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

// A new file beside `fileName` under a name nobody else uses, created with the permissions any
// new file gets (0666 less the umask); -1 when none can be created.
int createTemporaryBeside(const std::string& fileName, std::string& tempName) {
    thread_local std::minstd_rand names(std::random_device{}());  // batches save on several threads
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".%08x.tmp", unsigned(names()));
        tempName = fileName + suffix;
        const int fd = ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// A replaced file keeps its permissions.
bool keepPermissionsOf(const std::string& fileName, int fd) {
    struct stat existing;
    if (::stat(fileName.c_str(), &existing) != 0 || !S_ISREG(existing.st_mode)) return true;
    return ::fchmod(fd, existing.st_mode & 07777) == 0;
}

void syncDirectoryOf(const std::string& fileName) {
    const std::size_t slash = fileName.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : fileName.substr(0, slash);
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;  // the file itself is already durable; the rename will follow
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::vector<std::uint8_t> readFileBytes(const std::string& fileName, std::size_t maxBytes) {
    const auto cannotOpen = [&]() { return Failure(msg::cannotOpen(fileName)); };
    // Non-blocking, so that a FIFO or device under a picture's name cannot hang the open.
    FileDescriptor file(::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0) throw cannotOpen();
    struct stat info;
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) throw cannotOpen();
    if (std::uint64_t(info.st_size) > maxBytes) throw cannotOpen();
    std::vector<std::uint8_t> bytes(std::size_t(info.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(file.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw cannotOpen();
        if (n == 0) break;  // shrank while being read
        done += std::size_t(n);
    }
    bytes.resize(done);
    return bytes;
}

void writeFileAtomic(const std::string& fileName, const std::vector<std::uint8_t>& bytes,
                     Durability durability) {
    const bool synced = durability == Durability::Synced;
    std::string tempName;
    FileDescriptor temp(createTemporaryBeside(fileName, tempName));
    if (temp.get() < 0) throw Failure(msg::cannotCreate(fileName));
    const bool written = keepPermissionsOf(fileName, temp.get()) && writeAll(temp.get(), bytes) &&
                         (!synced || ::fsync(temp.get()) == 0);
    const bool closed = temp.close();
    if (!written || !closed || ::rename(tempName.c_str(), fileName.c_str()) != 0) {
        ::unlink(tempName.c_str());
        throw Failure(msg::cannotCreate(fileName));
    }
    if (synced) syncDirectoryOf(fileName);
}

void loadPicture(Picture& picture, const std::string& fileName) {
    const std::string extension = extensionOf(fileName);
    const RegisteredKind* registered = registeredKindOf(extension);
    if (!registered) throw Failure(msg::unknownExtension(extension));
    const std::vector<std::uint8_t> bytes = readFileBytes(fileName, kMaxPictureFileBytes);
    switch (registered->kind) {
        case FileKind::Wmf: picture.set(decodeMetafile(bytes.data(), bytes.size(), false)); break;
        case FileKind::Emf: picture.set(decodeMetafile(bytes.data(), bytes.size(), true)); break;
        case FileKind::Ico: picture.set(decodeIcon(bytes.data(), bytes.size())); break;
        case FileKind::Bmp: picture.set(decodeBmp(bytes.data(), bytes.size())); break;
    }
}

void savePicture(const Picture& picture, const std::string& fileName, Durability durability) {
    if (const Bitmap* bitmap = picture.bitmap()) writeFileAtomic(fileName, encodeBmp24(*bitmap), durability);
    else if (const Icon* icon = picture.icon()) writeFileAtomic(fileName, icon->fileBytes, durability);
    else if (const Metafile* metafile = picture.metafile())
        writeFileAtomic(fileName, metafile->fileBytes, durability);
}

}  // namespace mien
