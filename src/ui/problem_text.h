#pragma once
#include <exception>

#include <QString>

#include "workbench/problem.h"

namespace mien::ui {

// The problem in the windows' language; a quoted platform message word for word.
QString problemText(const Problem& problem);
// What the error box says for a failure: its problem worded, or its message as it stands.
QString failureText(const std::exception& failure);

}  // namespace mien::ui
