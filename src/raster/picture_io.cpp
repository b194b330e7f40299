#include "raster/picture_io.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <new>
#include <optional>
#include <span>
#include <utility>
#include <vector>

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
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

Failure cannotOpen(const std::string& fileName) { return Failure(msg::cannotOpen(fileName), fileName); }

struct OpenedFile {
    FileDescriptor file;
    std::uint64_t size;
};

// A regular file of at most maxBytes, opened for reading; "Cannot open file %s" for anything else.
OpenedFile openRegularFile(const std::string& fileName, std::size_t maxBytes) {
    // Non-blocking, so that a FIFO or device under a picture's name cannot hang the open.
    FileDescriptor file(::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0) throw cannotOpen(fileName);
    struct stat info;
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) throw cannotOpen(fileName);
    if (std::uint64_t(info.st_size) > maxBytes) throw cannotOpen(fileName);
    return {std::move(file), std::uint64_t(info.st_size)};
}

// The whole of a file just opened, read from its start.
template <class Bytes>
Bytes readOpenedFile(const OpenedFile& opened, const std::string& fileName) {
    Bytes bytes(std::size_t(opened.size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(opened.file.get(), bytes.data() + done, bytes.size() - done, off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw cannotOpen(fileName);
        if (n == 0) break;  // shrank while being read
        done += std::size_t(n);
    }
    bytes.resize(done);
    return bytes;
}

template <class Bytes>
Bytes readWholeFile(const std::string& fileName, std::size_t maxBytes) {
    return readOpenedFile<Bytes>(openRegularFile(fileName, maxBytes), fileName);
}

// Reads `size` bytes at `offset` into the places `parts` give, one after another; false when the
// file has fewer or cannot be read.
bool readExactlyAt(int fd, std::span<const iovec> parts, std::size_t size, off_t offset) {
    for (;;) {
        const ssize_t n = ::preadv(fd, parts.data(), int(parts.size()), offset);
        if (n < 0 && errno == EINTR) continue;  // nothing was read
        return n >= 0 && std::size_t(n) == size;
    }
}

// Reads a plain 24-bit BMP's rows straight into a bitmap's, a few hundred rows to a read (each row
// and its padding, which goes to a scratch place so that the bitmap's own stays as it is).
// Nothing for any other BMP, or when the file comes up short, as one changed while being read
// may: the caller then reads the file whole and decodes it.
std::optional<Bitmap> readPlainBmp24(const OpenedFile& opened) {
    std::array<std::uint8_t, kBmpHeadBytes> head;
    const iovec headPart{head.data(), head.size()};
    if (!readExactlyAt(opened.file.get(), {&headPart, 1}, head.size(), 0)) return std::nullopt;
    const std::optional<PlainBmp24> layout = plainBmp24Layout(head, opened.size);
    if (!layout) return std::nullopt;
    Bitmap bitmap = Bitmap::forOverwrite(layout->width, layout->height);
    constexpr int kRowsPerRead = IOV_MAX / 2;  // two parts a row
    const std::size_t pixelBytes = std::size_t(layout->width) * 3, padding = bitmap.stride() - pixelBytes;
    std::uint8_t paddingScratch[3];
    std::vector<iovec> parts;
    off_t offset = off_t(layout->dataOffset);
    for (int first = 0; first < layout->height; first += kRowsPerRead) {
        const int end = std::min(layout->height, first + kRowsPerRead);
        parts.clear();
        for (int fileRow = first; fileRow < end; ++fileRow) {
            parts.push_back({bitmap.row(layout->topDown ? fileRow : layout->height - 1 - fileRow), pixelBytes});
            if (padding) parts.push_back({paddingScratch, padding});
        }
        const std::size_t bytes = bitmap.stride() * std::size_t(end - first);
        if (!readExactlyAt(opened.file.get(), parts, bytes, offset)) return std::nullopt;
        offset += off_t(bytes);
    }
    return bitmap;
}

void decodeInto(Picture& picture, FileKind kind, const std::string& fileName) {
    const OpenedFile opened = openRegularFile(fileName, kMaxPictureFileBytes);
    if (kind == FileKind::Bmp) {
        if (std::optional<Bitmap> bitmap = readPlainBmp24(opened)) {
            picture.set(std::move(*bitmap));
            return;
        }
    }
    const FileContent bytes = readOpenedFile<FileContent>(opened, fileName);
    switch (kind) {
        case FileKind::Wmf:
        case FileKind::Emf: picture.set(decodeMetafile(bytes.data(), bytes.size())); break;
        case FileKind::Ico: picture.set(decodeIcon(bytes.data(), bytes.size())); break;
        case FileKind::Bmp: picture.set(decodeBmp(bytes.data(), bytes.size())); break;
    }
}

}  // namespace

std::vector<std::uint8_t> readFileBytes(const std::string& fileName, std::size_t maxBytes) {
    return readWholeFile<std::vector<std::uint8_t>>(fileName, maxBytes);
}

FileContent readFileContent(const std::string& fileName, std::size_t maxBytes) {
    return readWholeFile<FileContent>(fileName, maxBytes);
}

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
    if (const Bitmap* bitmap = picture.bitmap()) return saveBmp24(*bitmap, fileName, durability, onBytesWritten);
    writeFileAtomic(fileName, pictureFileBytes(picture), durability, onBytesWritten);
}

void saveBmp24(const Bitmap& bitmap, const std::string& fileName, Durability durability,
               const std::function<void()>& onBytesWritten) {
    const Bmp24Pieces file(bitmap);
    writeFileAtomic(fileName, file.pieces(), durability, onBytesWritten);
}

}  // namespace mien
