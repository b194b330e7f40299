#pragma once
// What the completions and the manual say about each command's options: one list, taken from
// the command table, so that bash, zsh, fish and `man mien-cli` offer the same options.
#include <string_view>
#include <vector>

#include "cli_options.h"

namespace mien::cli {

// What an option's value is, for a shell to offer.
enum class ValueKind {
    None,       // a flag
    Words,      // one of `words`
    Directory,  // a folder name
    File,       // a file name
    Free,       // a number or numbers typed by hand
};

struct OptionReference {
    std::string_view name;         // as typed: -o, --threshold
    std::string_view longName;     // another spelling, or empty: --jobs for -j
    std::string_view value;        // as shown: DIR, T, WxH; empty for a flag
    ValueKind kind = ValueKind::None;
    std::vector<std::string_view> words;  // the values offered, for ValueKind::Words
    std::string_view description;  // one paragraph for the manual
};

// The options `command` takes, in the order its help lists them, --help last.
std::vector<OptionReference> optionsOf(const CommandInfo& command);

// Every option of every command once, in the manual's order.
std::vector<OptionReference> everyOption();

}  // namespace mien::cli
