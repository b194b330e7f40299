#pragma once
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cli_parallel.h"
#include "raster/photo_io.h"

namespace mien::cli {

// A command line that does not fit the command: reported with a hint, exit code 2.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const std::string& message, std::string_view helpCommand = {})
        : std::runtime_error(message), command(helpCommand) {}

    std::string command;  // the command whose help explains the fix, if known
};

enum class Option { Onto, Threshold, Seed, Bounds, Template, Tile, Box, Json };

// An operand count: one or more.
inline constexpr int kOneOrMore = -1;
// --threshold otsu: the level that Otsu's method finds for the picture.
inline constexpr int kOtsuThreshold = -1;

struct CommandInfo {
    std::string_view name;
    std::string_view operands;  // as shown in the usage line
    std::string_view summary;   // one line for the command list
    std::string_view details;
    std::string_view example;
    bool batch;                 // several inputs and -o DIR
    int operandCount;           // without -o DIR; a batch command takes IN OUT; or kOneOrMore
    std::vector<Option> options;
    std::vector<Option> required;
};

const std::vector<CommandInfo>& commands();
std::string_view optionName(Option option);
const CommandInfo* findCommand(std::string_view name);

struct Size {
    int width = 0;
    int height = 0;
};

struct Point {
    int x = 0;
    int y = 0;
};

// Two corners of a marked box, in the order they were clicked.
struct Box {
    Point first;
    Point second;
};

struct Request {
    const CommandInfo* command = nullptr;  // none: the general help
    bool help = false;
    bool inPlace = false;  // an output may be one of the inputs
    std::vector<std::string> operands;
    std::optional<std::string> outputDir;
    std::optional<std::string> onto;
    std::optional<std::string> templateFile;
    std::optional<int> threshold;
    std::optional<Point> seed;
    std::optional<Point> probePoint;  // probe's X and Y operands
    std::optional<Size> bounds;
    std::optional<Size> tile;
    Spread spread;  // -j N, --shard K/N
    std::optional<Box> box;
    std::optional<PhotoFormat> format;  // --format; results are BMP files without it
    bool json = false;
};

// Throws UsageError for anything that does not fit the command.
Request parseCommandLine(const std::vector<std::string>& arguments);

}  // namespace mien::cli
