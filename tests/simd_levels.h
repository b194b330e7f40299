#pragma once
// Runs a test once at every vector level this processor supports, so that each path of a
// kernel meets the same exact expectations:
//   using GrayAtEveryLevel = EverySimdLevel;
//   TEST_P(GrayAtEveryLevel, ...) { ... }
//   MIEN_AT_EVERY_SIMD_LEVEL(GrayAtEveryLevel);
#include <gtest/gtest.h>

#include <string>

#include "raster/simd.h"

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

#define MIEN_AT_EVERY_SIMD_LEVEL(suite) \
    INSTANTIATE_TEST_SUITE_P(, suite, ::testing::ValuesIn(::mien::supportedSimdLevels()), ::mien::simdLevelTestName)
