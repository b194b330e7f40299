#pragma once
#include <optional>
#include <string>
#include <vector>

namespace mien::cli {

// The completion scripts for mien-cli, built from the command table that --help lists: every
// command, its options, and their values (words, folder names, file names).
std::string bashCompletionScript();
std::string zshCompletionScript();
std::string fishCompletionScript();

// Answers --version and the hidden --bash-completion, --zsh-completion, --fish-completion and
// --man-page, which the build runs to install those files; nothing for any other command line.
std::optional<int> runInformationOption(const std::vector<std::string>& arguments);

}  // namespace mien::cli
