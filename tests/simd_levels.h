#pragma once
// Runs a test once at each vector level where the operation has a path of its own and this
// processor supports it, so that each distinct path meets the same exact expectations once:
//   using GrayAtEveryLevel = EverySimdLevel;
//   TEST_P(GrayAtEveryLevel, ...) { ... }
//   MIEN_AT_EVERY_SIMD_LEVEL(GrayAtEveryLevel, reverseGraySimdLevels());
#include <gtest/gtest.h>

#include <string>

#include "raster/simd_level.h"

namespace mien {

class EverySimdLevel : public ::testing::TestWithParam<SimdLevel> {
protected:
    void SetUp() override { capSimdLevel(GetParam()); }
    void TearDown() override { capSimdLevel(SimdLevel::Avx512Icl); }
};

inline std::string simdLevelTestName(const ::testing::TestParamInfo<SimdLevel>& info) {
    return simdLevelName(info.param);
}

}  // namespace mien

#define MIEN_AT_EVERY_SIMD_LEVEL(suite, levels)                                                            \
    INSTANTIATE_TEST_SUITE_P(, suite, ::testing::ValuesIn(::mien::supportedSimdLevels(levels)), \
                             ::mien::simdLevelTestName)
