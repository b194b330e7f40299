#include "raster/picture_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <new>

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

private:
    int fd_;
};

template <class Bytes>
Bytes readWholeFile(const std::string& fileName, std::size_t maxBytes) {
    const auto cannotOpen = [&]() { return Failure(msg::cannotOpen(fileName), fileName); };
    // Non-blocking, so that a FIFO or device under a picture's name cannot hang the open.
    FileDescriptor file(::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0) throw cannotOpen();
    struct stat info;
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) throw cannotOpen();
    if (std::uint64_t(info.st_size) > maxBytes) throw cannotOpen();
    Bytes bytes(std::size_t(info.st_size));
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

}  // namespace

std::vector<std::uint8_t> readFileBytes(const std::string& fileName, std::size_t maxBytes) {
    return readWholeFile<std::vector<std::uint8_t>>(fileName, maxBytes);
}

FileContent readFileContent(const std::string& fileName, std::size_t maxBytes) {
    return readWholeFile<FileContent>(fileName, maxBytes);
}

namespace {

void decodeInto(Picture& picture, FileKind kind, const std::string& fileName) {
    const FileContent bytes = readFileContent(fileName, kMaxPictureFileBytes);
    switch (kind) {
        case FileKind::Wmf:
        case FileKind::Emf: picture.set(decodeMetafile(bytes.data(), bytes.size())); break;
        case FileKind::Ico: picture.set(decodeIcon(bytes.data(), bytes.size())); break;
        case FileKind::Bmp: picture.set(decodeBmp(bytes.data(), bytes.size())); break;
    }
}

}  // namespace

void loadPicture(Picture& picture, const std::string& fileName) {
    const std::string extension = extensionOf(fileName);
    const RegisteredKind* registered = registeredKindOf(extension);
    if (!registered) throw Failure(msg::unknownExtension(extension));
    try {
        decodeInto(picture, registered->kind, fileName);
    } catch (const std::bad_alloc&) {
        throw Failure(msg::notEnoughMemoryToOpen(fileName), fileName);
    }
}

std::vector<std::uint8_t> pictureFileBytes(const Picture& picture) {
    if (const Bitmap* bitmap = picture.bitmap()) return encodeBmp24(*bitmap);
    if (const Icon* icon = picture.icon()) return icon->fileBytes;
    if (const Metafile* metafile = picture.metafile()) return metafile->fileBytes;
    return {};
}

void savePicture(const Picture& picture, const std::string& fileName, Durability durability,
                 const std::function<void()>& onBytesWritten) {
    if (picture.isEmpty()) return;
    if (const Bitmap* bitmap = picture.bitmap()) {
        const Bmp24Pieces file(*bitmap);
        writeFileAtomic(fileName, file.pieces(), durability, onBytesWritten);
    } else {
        writeFileAtomic(fileName, pictureFileBytes(picture), durability, onBytesWritten);
    }
}

}  // namespace mien
