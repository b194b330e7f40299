#pragma once
// Which vector instructions the pixel kernels use. A kernel with vector paths has one for each
// level where a wider register pays (the lower levels take the widest path below them), each
// marked with the level's attribute, and picks its path at run time from simdLevel(); the plain
// scalar form of each kernel stays beside its vector paths and is the reference the tests
// compare them with.
#include <vector>

// GCC 12 warns about its own AVX-512 intrinsics once they are inlined (its bug 105593).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

namespace mien {

// Levels of the x86-64 psABI. The whole program is compiled for Baseline; the higher levels
// exist only inside functions marked MIEN_AVX2, MIEN_AVX512 or MIEN_AVX512ICL. A kernel without a
// path of its own for a level takes the path of the level below.
enum class SimdLevel {
    Baseline,  // x86-64-v2: SSE4.2, SSSE3 shuffles, SSE4.1 widening and packing
    Avx2,      // x86-64-v3: AVX2, FMA, BMI2
    Avx512,    // x86-64-v4: AVX-512 F, BW, DQ, VL, CD
    Avx512Icl, // x86-64-v4 with byte permutes and dot products: VBMI, VBMI2, VNNI (Ice Lake, Zen 4)
};

#define MIEN_AVX2 __attribute__((target("avx2,fma,bmi,bmi2,lzcnt,movbe,f16c")))
#define MIEN_AVX512 \
    __attribute__((target("avx2,fma,bmi,bmi2,lzcnt,movbe,f16c,avx512f,avx512bw,avx512dq,avx512vl,avx512cd")))
#define MIEN_AVX512ICL                                                                                   \
    __attribute__((target("avx2,fma,bmi,bmi2,lzcnt,movbe,f16c,avx512f,avx512bw,avx512dq,avx512vl,avx512cd," \
                          "avx512vbmi,avx512vbmi2,avx512vnni")))

// The level the kernels use: the highest the processor and the operating system support, or
// lower while capped.
SimdLevel simdLevel();

// Every level the processor supports, Baseline first.
std::vector<SimdLevel> supportedSimdLevels();

// For tests: makes simdLevel() return at most `highest`, so each path can be compared with the
// scalar reference on one machine. Capping at the top level lifts the cap.
void capSimdLevel(SimdLevel highest);

const char* simdLevelName(SimdLevel level);

}  // namespace mien
