/*
 * Finds the highest vector level the machine can run and hands out the level in force. The machine
 * is probed once and the result kept; simdLevel() takes the lower of that result and an adjustable
 * cap, while the lists of supported levels ignore the cap.
 */
#include "raster/simd.h"

#include <algorithm>
#include <atomic>

namespace mien {

namespace {

// __builtin_cpu_supports also checks that the operating system saves the wider registers.
SimdLevel detectedLevel() {
    __builtin_cpu_init();
    const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") &&
                      __builtin_cpu_supports("bmi2");
    // Each level is tested only once the one below has passed, so a result implies all lower
    // levels: with avx512f but without bmi2 the answer is Baseline.
    if (!avx2) return SimdLevel::Baseline;
    const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                        __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl") &&
                        __builtin_cpu_supports("avx512cd");
    if (!avx512) return SimdLevel::Avx2;
    const bool icl = __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2") &&
                     __builtin_cpu_supports("avx512vnni");
    return icl ? SimdLevel::Avx512Icl : SimdLevel::Avx512;
}

SimdLevel supportedLevel() {
    static const SimdLevel level = detectedLevel();
    return level;
}

// At the top level the cap changes nothing, since std::min then returns the supported level.
// Relaxed order is enough because no other data is published through it.
std::atomic<SimdLevel> cap{SimdLevel::Avx512Icl};

}  // namespace

SimdLevel simdLevel() { return std::min(supportedLevel(), cap.load(std::memory_order_relaxed)); }

std::vector<SimdLevel> supportedSimdLevels() {
    std::vector<SimdLevel> levels;
    for (SimdLevel level : {SimdLevel::Baseline, SimdLevel::Avx2, SimdLevel::Avx512, SimdLevel::Avx512Icl})
        if (level <= supportedLevel()) levels.push_back(level);
    return levels;
}

std::vector<SimdLevel> supportedSimdLevels(SimdLevels levels) {
    std::vector<SimdLevel> supported;
    for (SimdLevel level : supportedSimdLevels())
        if (levels.has(level)) supported.push_back(level);
    return supported;
}

void capSimdLevel(SimdLevel highest) { cap.store(highest, std::memory_order_relaxed); }

const char* simdLevelName(SimdLevel level) {
    switch (level) {
    case SimdLevel::Baseline: return "Baseline";
    case SimdLevel::Avx2: return "Avx2";
    case SimdLevel::Avx512: return "Avx512";
    case SimdLevel::Avx512Icl: return "Avx512Icl";
    }
    return "?";
}

}  // namespace mien
