// The completions that mien-cli prints for itself: bash's and fish's run against typed command
// lines, zsh's loaded by zsh's completion system.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace mien {
namespace {

// `text` as one single-quoted shell word.
std::string shellQuoted(const std::string& text) {
    // A single quote cannot be escaped inside single quotes, so each one closes the word, adds a
    // backslashed quote and opens the word again: it's becomes 'it'\''s'.
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// What a shell command prints on standard output, without the last newline.
std::string commandOutput(const std::string& command) {
    // pclose runs on every return, and not at all when popen gave null; the output is then empty.
    // The exit status is dropped, so a failing command shows only through what it printed.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string output;
    // fgets takes at most 255 characters at a time here; a longer line arrives in pieces that are
    // joined again.
    std::array<char, 256> buffer{};
    while (pipe && std::fgets(buffer.data(), int(buffer.size()), pipe.get())) output += buffer.data();
    if (!output.empty() && output.back() == '\n') output.pop_back();
    return output;
}

// The words that completing the last word of `line` offers in bash, space-separated; '' stands
// for an empty last word.
std::string completions(const std::string& line) {
    // The line goes in unquoted so that bash splits it into words as if typed. COMP_CWORD is the
    // index of the last word: "mien-cli bin" makes two words and index 1. Each && stops the script
    // at the first step that fails, which leaves the output empty.
    const std::string script = "source <(" + shellQuoted(MIEN_CLI_PATH) + " --bash-completion) && COMP_WORDS=(" + line +
                               ") && COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) && _mien_cli && echo ${COMPREPLY[@]}";
    // popen hands the command to sh, so the whole script is quoted once more to reach bash as one
    // argument.
    return commandOutput("bash -c " + shellQuoted(script));
}

TEST(CliCompletion, OffersCommandsAndEachCommandsOwnOptions) {
    const struct {
        std::string line;
        std::string offered;
    } cases[] = {
        {"mien-cli bin", "binarize"},
        {"mien-cli sk", "skin-hsv skin-ycbcr"},
        {"mien-cli --v", "--version"},
        {"mien-cli binarize in.bmp --th", "--threshold"},
        {"mien-cli region-grow frame.bmp out.bmp --se", "--seed"},
        {"mien-cli thumb in.bmp -", "-o -j --shard --tile --format --in-place --help"},
        {"mien-cli probe in.bmp --t", ""},
        {"mien-cli probe in.bmp -", "--help"},
        {"mien-cli --help re", "reverse region-grow replay"},
        {"mien-cli replay r.json -", "-o --photo -j --shard --in-place --help"},
        {"mien-cli detect a.jpg --", "--json --help"},
        {"mien-cli gray a.bmp --in", "--in-place"},
    };
    for (const auto& c : cases) EXPECT_EQ(completions(c.line), c.offered) << c.line;
}

TEST(CliCompletion, OffersTheValuesAnOptionTakes) {
    // Cutting four characters turns ".../assets/" into ".../ass", which must complete to the
    // folder's name without its slash. The path stands unquoted in the typed line, so it must hold
    // no spaces.
    const std::string assets = std::string(MIEN_SOURCE_ROOT) + "/assets/";
    const struct {
        std::string line;
        std::string offered;
    } cases[] = {
        {"mien-cli binarize in.bmp out.bmp --threshold ''", "otsu"},
        {"mien-cli gray a.bmp -o out --format ''", "bmp png"},
        {"mien-cli gray a.bmp -o out --format p", "png"},
        {"mien-cli region-grow m.bmp r.bmp --format ''", "bmp"},
        {"mien-cli thumb in.bmp out.bmp --tile ''", "75x65 92x69"},
        {"mien-cli thumb in.bmp -o " + assets.substr(0, assets.size() - 4), assets.substr(0, assets.size() - 1)},
        {"mien-cli skin-hsv in.bmp out.bmp --onto " + assets + "bab", assets + "baboon.jpg"},
        {"mien-cli replay r.json -o out --photo " + assets + "bab", assets + "baboon.jpg"},
        {"mien-cli gray " + assets + "bab", assets + "baboon.jpg"},
        {"mien-cli gray a.bmp -o out -j ''", ""},
        {"mien-cli region-grow m.bmp r.bmp --seed ''", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(completions(c.line), c.offered) << c.line;
}

// What fish offers for `line`: the words, without their descriptions, space-separated.
std::string fishCompletions(const std::string& line) {
    // psub gives source a file name to read the completions from. fish prints each candidate with
    // a tab and its description, which the replace cuts off before the lines are joined.
    const std::string script = "source (" + shellQuoted(MIEN_CLI_PATH) +
                               " --fish-completion | psub); complete -C " + shellQuoted(line) +
                               " | string replace -r '\\t.*' '' | string join ' '";
    // Without --no-config the user's own fish settings could add to the answers.
    return commandOutput("fish --no-config -c " + shellQuoted(script));
}

TEST(CliCompletion, FishOffersCommandsOptionsAndValues) {
    // A trailing space starts a new empty word in fish, where the bash cases write ''.
    const struct {
        std::string line;
        std::string offered;
    } cases[] = {
        {"mien-cli bin", "binarize"},
        {"mien-cli binarize in.bmp --th", "--threshold"},
        {"mien-cli binarize in.bmp out.bmp --threshold ", "otsu"},
        {"mien-cli gray a.bmp -o out --format ", "bmp png"},
        {"mien-cli thumb in.bmp out.bmp --tile ", "75x65 92x69"},
        {"mien-cli replay r.json --ph", "--photo"},
        {"mien-cli detect a.jpg --j", "--json"},
    };
    for (const auto& c : cases) EXPECT_EQ(fishCompletions(c.line), c.offered) << c.line;
}

TEST(CliCompletion, ZshLoadsTheFunctionAndRegistersIt) {
    // compinit has to run first, since it sets up the _comps table that the sourced script
    // registers in. -D keeps it from writing a dump file and -u from asking about insecure
    // folders.
    const std::string script = "autoload -Uz compinit && compinit -u -D && source <(" +
                               shellQuoted(MIEN_CLI_PATH) + " --zsh-completion) && print -r -- $_comps[mien-cli]";
    // Errors are merged into the output, so a warning from zsh fails the comparison too.
    EXPECT_EQ(commandOutput("zsh -f -c " + shellQuoted(script) + " 2>&1"), "_mien-cli");
}

}  // namespace
}  // namespace mien
