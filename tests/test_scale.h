#pragma once
// The exhaustive tests (every colour, random region runs, replay tables) run whole in the normal
// build. Under the sanitizers, where every step costs many times as much and the vector paths
// are the same code, scripts/test sets MIEN_SAMPLED_TESTS=1 and they take an evenly spread
// sample of their cases instead, the first and the last among them.
#include <cstdlib>
#include <cstring>

namespace mien::test_support {

inline bool sampledTests() {
    const char* value = std::getenv("MIEN_SAMPLED_TESTS");
    return value && std::strcmp(value, "1") == 0;
}

// 1 in a whole run: every case; `sampledStep` in a sampled one.
inline int caseStep(int sampledStep) { return sampledTests() ? sampledStep : 1; }

}  // namespace mien::test_support
