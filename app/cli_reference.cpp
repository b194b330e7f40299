/*
 * Builds the ordered option lists that shell completions and the manual present for a command.
 * Options outside the Option enum are constants here, while commandOption makes the entries for
 * the enum's values. optionsOf joins both kinds for one command, and everyOption runs it over the
 * command table and merges the lists by option name. Results are returned by value, and their
 * string views point at literals, so they stay valid.
 */
#include "cli_reference.h"

#include <algorithm>

namespace mien::cli {

namespace {

const OptionReference kOutput{"-o", "--output", "DIR", ValueKind::Directory, {},
                              "Writes each result to DIR under its input's base name, creating DIR when needed; the "
                              "inputs are then any number of files. For replay, the folder of the results."};
// N limits the work slots, not the threads: for -j 2 and ten inputs WorkSlots::threads gives 8,
// but only 2 inputs are worked on at once.
const OptionReference kJobs{"-j", "--jobs", "N", ValueKind::Free, {},
                            "Works on N inputs at a time (default: one per core the process may use). Results and "
                            "messages, in input order, are those of -j 1."};
// With 2/8, shareOf starts at index 1 and steps by 8, which keeps inputs 2, 10, 18 and so on.
const OptionReference kShard{"--shard", "", "K/N", ValueKind::Free, {},
                             "Keeps inputs K, K+N, K+2N, ... of the command line only (counting from 1), so that N "
                             "jobs of a job array, or N machines, given the same list split it between them."};
const OptionReference kFormat{"--format", "", "FORMAT", ValueKind::Words, {"bmp", "png"},
                              "Writes picture results as bmp (the default, whatever the output's extension) or png "
                              "(the same pixels); with -o DIR the results then end in .png. region-grow writes bmp "
                              "only."};
const OptionReference kInPlace{"--in-place", "", "", ValueKind::None, {},
                               "Allows an output to be one of the inputs (the same file, also under another name or "
                               "through a link); without it such a command line is refused and nothing is written."};
// The recipe has to come before this option, because replay's parser takes each plain argument
// after --photo as a photo.
const OptionReference kPhoto{"--photo", "", "FILE...", ValueKind::File, {},
                             "replay: the photos that take the place of the file the recipe opens, each with a "
                             "result folder of its own (several after one --photo, or --photo again)."};
const OptionReference kHelp{"--help", "-h", "", ValueKind::None, {},
                            "Prints the command's arguments and an example (or, alone, the list of commands) and "
                            "exits."};

OptionReference commandOption(Option option) {
    switch (option) {
        case Option::Onto:
            return {"--onto", "", "FRAME", ValueKind::File, {},
                    "skin-hsv, skin-ycbcr, sobel: draw over FRAME (what the selection pane holds, for example an "
                    "earlier result) instead of the working frame that Open makes from the input."};
        case Option::Threshold:
            // The words are what a shell can offer, not the full range of values: a number is
            // accepted here too.
            return {"--threshold", "", "T", ValueKind::Words, {"otsu"},
                    "binarize: white where the luminance is above T, 0 ... 255, or otsu for the level that the "
                    "otsu command prints."};
        case Option::Seed:
            return {"--seed", "", "X,Y", ValueKind::Free, {},
                    "region-grow: the click on the binarization pane, in pane pixels from the top left."};
        case Option::Bounds:
            return {"--bounds", "", "WxH", ValueKind::Free, {},
                    "region-grow: the size of the last binarized picture; the fill stays within it (default: "
                    "the frame's size, 240x320)."};
        case Option::Template:
            return {"--template", "", "FILE", ValueKind::File, {},
                    "region-grow: an 8-bit 240 x 320 BMP whose first 1078 bytes head the result (default: the "
                    "template installed under the data root)."};
        case Option::Tile:
            return {"--tile", "", "WxH", ValueKind::Words, {"75x65", "92x69"},
                    "thumb: the tile's size; the component browsers use 75x65 (the first) and 92x69."};
        case Option::Box:
            return {"--box", "", "L,T,R,B", ValueKind::Free, {},
                    "component-from-box: the two clicks on the source pane that mark the box, (L, T) and (R, B)."};
        case Option::Json:
            return {"--json", "", "", ValueKind::None, {},
                    "detect: one JSON object a line per photo instead of a table."};
    }
    // Reached only for a value outside the enumerators. With no default case above, the compiler
    // can warn when a new Option has no entry.
    return {};
}

// Decides who gets --format and --in-place. A new command that writes pictures without being a
// batch command must be named here, or its list lacks both.
bool writesPictures(const CommandInfo& command) {
    return command.batch || command.name == "region-grow" || command.name.starts_with("component-from-");
}

}  // namespace

std::vector<OptionReference> optionsOf(const CommandInfo& command) {
    // The list for replay is fixed, so options added to its table entry do not show up here.
    if (command.name == "replay") return {kOutput, kPhoto, kJobs, kShard, kInPlace, kHelp};
    std::vector<OptionReference> options;
    if (command.batch) options.insert(options.end(), {kOutput, kJobs, kShard});
    for (Option option : command.options) options.push_back(commandOption(option));
    if (writesPictures(command)) {
        // Narrowed on a copy, since kFormat is shared with the other commands.
        OptionReference format = kFormat;
        if (command.name == "region-grow") format.words = {"bmp"};
        options.insert(options.end(), {format, kInPlace});
    }
    options.push_back(kHelp);
    return options;
}

std::vector<OptionReference> everyOption() {
    // The first entry with a name wins, so starting from these constants fixes their order and
    // keeps the full bmp and png choice for --format; region-grow's narrower entry is then skipped
    // as known. The rest follow in the order the command table first brings them up.
    std::vector<OptionReference> every = {kOutput, kJobs, kShard, kFormat, kInPlace};
    for (const CommandInfo& command : commands())
        for (const OptionReference& option : optionsOf(command))
            if (std::none_of(every.begin(), every.end(), [&](const OptionReference& known) { return known.name == option.name; }))
                every.push_back(option);
    return every;
}

}  // namespace mien::cli
