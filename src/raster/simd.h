#pragma once
// Which vector instructions the pixel kernels use. A kernel with vector paths has one for each
// level where a wider register pays (the lower levels take the widest path below them), each
// marked with the level's attribute, listed in one KernelTable that the operation consults once
// per call; the plain scalar form of each kernel stays beside its vector paths and is the
// reference the tests compare them with, at every level the operation has a path for.
#include <array>
#include <cstddef>
#include <initializer_list>

#include "raster/simd_level.h"

// GCC 12 warns about its own AVX-512 intrinsics once they are inlined (its bug 105593).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

namespace mien {

#define MIEN_AVX2 __attribute__((target("avx2,fma,bmi,bmi2,lzcnt,movbe,f16c")))
#define MIEN_AVX512 \
    __attribute__((target("avx2,fma,bmi,bmi2,lzcnt,movbe,f16c,avx512f,avx512bw,avx512dq,avx512vl,avx512cd")))
#define MIEN_AVX512ICL                                                                                   \
    __attribute__((target("avx2,fma,bmi,bmi2,lzcnt,movbe,f16c,avx512f,avx512bw,avx512dq,avx512vl,avx512cd," \
                          "avx512vbmi,avx512vbmi2,avx512vnni")))

// The paths of one kernel: the Baseline path first, then one for each higher level where the
// kernel has a path of its own, in rising order. A path is a function pointer, or a struct of
// them where kernels go together. An operation chooses its paths once per call, before its loops:
//     using InvertKernel = void (*)(std::uint8_t*, std::size_t);
//     constexpr KernelTable<InvertKernel> kInvert{
//         {SimdLevel::Baseline, invertBaseline}, {SimdLevel::Avx2, invertAvx2}};
//     const InvertKernel invert = kInvert.chosen();
template <class Path>
class KernelTable {
public:
    struct Entry {
        SimdLevel level;
        Path path;
    };

    constexpr KernelTable(std::initializer_list<Entry> entries) {
        for (const Entry& entry : entries) entries_[count_++] = entry;
    }

    // The path of the highest level at most simdLevel().
    Path chosen() const {
        const SimdLevel level = simdLevel();
        std::size_t at = count_ - 1;
        while (at > 0 && entries_[at].level > level) --at;
        return entries_[at].path;
    }

    // The levels with a path of their own.
    constexpr SimdLevels levels() const {
        SimdLevels levels{};
        for (std::size_t at = 0; at < count_; ++at) levels = levels | SimdLevels{entries_[at].level};
        return levels;
    }

private:
    std::array<Entry, 4> entries_{};
    std::size_t count_ = 0;
};

}  // namespace mien
