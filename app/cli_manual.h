#pragma once
#include <string>

namespace mien::cli {

// The manual page mien-cli(1) in roff: the commands with the text of their --help, every option,
// the exit status, the environment, the files and examples. The build installs it.
std::string manualPage();

}  // namespace mien::cli
