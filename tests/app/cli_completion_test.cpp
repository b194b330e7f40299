// The bash completion that mien-cli prints for itself: run in bash against typed command lines.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace mien {
namespace {

// `text` as one single-quoted shell word.
std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The words that completing the last word of `line` offers, space-separated; '' stands for an
// empty last word.
std::string completions(const std::string& line) {
    const std::string script = "source <(" + shellQuoted(MIEN_CLI_PATH) + " --bash-completion) && COMP_WORDS=(" + line +
                               ") && COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) && _mien_cli && echo ${COMPREPLY[@]}";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(("bash -c " + shellQuoted(script)).c_str(), "r"), pclose);
    std::string output;
    std::array<char, 256> buffer{};
    while (pipe && std::fgets(buffer.data(), int(buffer.size()), pipe.get())) output += buffer.data();
    if (!output.empty() && output.back() == '\n') output.pop_back();
    return output;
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
        {"mien-cli thumb in.bmp -", "-o --tile --help"},
        {"mien-cli probe in.bmp --t", ""},
        {"mien-cli --help re", "reverse region-grow replay"},
        {"mien-cli binarize in.bmp --threshold ''", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(completions(c.line), c.offered) << c.line;
}

}  // namespace
}  // namespace mien
