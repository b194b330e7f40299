#pragma once
#include <cstddef>
#include <cstdint>

#include "raster/failure.h"

namespace mien {

// Little-endian reads from a file held in memory. Every read is bounds-checked and fails with
// the message of the kind being decoded; offsets are 64-bit so header arithmetic cannot wrap.
class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size, const char* invalidMessage)
        : data_(data), size_(size), invalidMessage_(invalidMessage) {}

    std::uint64_t size() const { return size_; }
    const std::uint8_t* data() const { return data_; }
    bool has(std::uint64_t offset, std::uint64_t count) const {
        return offset <= size_ && count <= size_ - offset;
    }
    void require(std::uint64_t offset, std::uint64_t count) const {
        if (!has(offset, count)) fail();
    }
    [[noreturn]] void fail() const { throw Failure(invalidMessage_); }

    std::uint8_t u8(std::uint64_t offset) const {
        require(offset, 1);
        return data_[offset];
    }
    std::uint16_t u16(std::uint64_t offset) const {
        require(offset, 2);
        return std::uint16_t(data_[offset] | data_[offset + 1] << 8);
    }
    std::uint32_t u32(std::uint64_t offset) const {
        require(offset, 4);
        return std::uint32_t(data_[offset]) | std::uint32_t(data_[offset + 1]) << 8 |
               std::uint32_t(data_[offset + 2]) << 16 | std::uint32_t(data_[offset + 3]) << 24;
    }
    std::int16_t i16(std::uint64_t offset) const { return std::int16_t(u16(offset)); }
    std::int32_t i32(std::uint64_t offset) const { return std::int32_t(u32(offset)); }

private:
    const std::uint8_t* data_;
    std::uint64_t size_;
    const char* invalidMessage_;
};

}  // namespace mien
