#pragma once
#include <optional>
#include <string>
#include <vector>

namespace mien::cli {

// The bash completion script for mien-cli, built from the command table that --help lists.
std::string bashCompletionScript();

// Answers --version and the hidden --bash-completion, which the build runs to install the
// script; nothing for any other command line.
std::optional<int> runInformationOption(const std::vector<std::string>& arguments);

}  // namespace mien::cli
