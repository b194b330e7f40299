/*
 * Gives a test a directory of its own, moves whole files between disk and a byte vector, and lays
 * out binary data in memory with the lowest byte first. The put functions append, so the order of
 * their calls is the layout of the data, while get32 and set32 work at an offset inside bytes that
 * are already there. Neither of those two checks the offset: four bytes must exist from it
 * onwards.
 */
#pragma once
// Scratch directories, whole-file reads and writes, and little-endian byte building for the
// tests of every layer.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace mien::test_support {

using Bytes = std::vector<std::uint8_t>;

// A fresh directory removed with everything in it when the test ends.
class ScratchDir {
public:
    ScratchDir() {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a mutable
        // string, and afterwards it holds the real path.
        std::string pattern = (std::filesystem::temp_directory_path() / "mien-raster-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        // A test may have taken its own rights to the directory away, and without them the entries
        // could not be deleted. The error_code overloads keep the destructor from throwing.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline void writeBytes(const std::string& fileName, const Bytes& bytes) {
    std::ofstream out(fileName, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline Bytes readBytes(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void put16(Bytes& out, std::uint32_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}
inline void put32(Bytes& out, std::uint32_t v) {
    // The low half goes first: 0x12345678 becomes the bytes 78 56 34 12.
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
inline std::uint32_t get32(const Bytes& in, std::size_t at) {
    return std::uint32_t(in[at]) | std::uint32_t(in[at + 1]) << 8 | std::uint32_t(in[at + 2]) << 16 |
           std::uint32_t(in[at + 3]) << 24;
}
inline void set32(Bytes& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

}  // namespace mien::test_support
