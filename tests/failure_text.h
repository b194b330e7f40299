#pragma once
// The message of the failure an action raises, for tests that compare messages.
#include <functional>
#include <string>

#include "raster/failure.h"

namespace mien::test_support {

inline std::string failureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Failure& failure) {
        return failure.what();
    }
    return "(no failure)";
}

}  // namespace mien::test_support
