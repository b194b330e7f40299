#pragma once
// The vector levels the pixel kernels are written for, without the intrinsics: what an
// operation's header needs to say at which levels it has paths of its own (see simd.h).
#include <initializer_list>
#include <vector>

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

// The level the kernels use: the highest the processor and the operating system support, or
// lower while capped.
SimdLevel simdLevel();

// Every level the processor supports, Baseline first.
std::vector<SimdLevel> supportedSimdLevels();

// For tests: makes simdLevel() return at most `highest`, so each path can be compared with the
// scalar reference on one machine. Capping at the top level lifts the cap.
void capSimdLevel(SimdLevel highest);

const char* simdLevelName(SimdLevel level);

// Some of the levels: those at which an operation has a path of its own.
class SimdLevels {
public:
    constexpr SimdLevels(std::initializer_list<SimdLevel> levels) {
        for (SimdLevel level : levels) bits_ |= bit(level);
    }
    constexpr SimdLevels operator|(SimdLevels other) const { return SimdLevels(bits_ | other.bits_); }
    constexpr bool has(SimdLevel level) const { return (bits_ & bit(level)) != 0; }

private:
    constexpr explicit SimdLevels(unsigned bits) : bits_(bits) {}
    static constexpr unsigned bit(SimdLevel level) { return 1u << unsigned(level); }
    unsigned bits_ = 0;
};

// Of the levels, those this processor supports, Baseline first: the levels at which a test meets
// each distinct path of an operation once.
std::vector<SimdLevel> supportedSimdLevels(SimdLevels levels);

}  // namespace mien
