#pragma once
#include <string>
#include <vector>

namespace mien::cli {

// mien-cli replay RECIPE.json -o DIR [--photo FILE...] [-j N]; the arguments after "replay".
// Returns the exit status.
int runReplay(const std::vector<std::string>& arguments);

}  // namespace mien::cli
