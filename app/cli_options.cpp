/*
 * Turns the argument list into a Request, driven by a table that holds each command's help text,
 * operand count, and allowed and required options. Parsing finds the command first, then walks the
 * remaining arguments, storing operands and converting option values as they are met. Only after
 * that are the operand count and required options checked, and probe's coordinates converted. Bad
 * input ends in a UsageError, and one raised after the command is known is rethrown with the
 * command's name. The Request points into the table rather than copying the row.
 */
#include "cli_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "raster/bitmap.h"
#include "raster/convert.h"
#include "raster/failure.h"

namespace mien::cli {

namespace {

// The last four values of a row are the batch flag, the operand count without -o, the options
// allowed and the options required; a required option must be listed in both. The layout of the
// details text matters, since the manual page is built from it: lines without indent are running
// text, two spaces start an option entry, at least two spaces separate its tag from its text, and
// deeper lines continue it. The names "probe" and "region-grow" are also compared literally
// further down.
const std::vector<CommandInfo> kCommands = {
    {"frame", "IN OUT", "the 240 x 320 working frame that Open makes from a picture",
     "Loads IN as the Open command does and writes the 240 x 320 working frame that the selection\n"
     "and result panes then hold. An icon or metafile gives the frame of an empty picture of its\n"
     "size (white or within 1 of white).\n",
     "mien-cli frame portrait.bmp frame.bmp", true, 2, {}, {}},
    {"reverse", "IN OUT", "colour reverse (negative) of a picture",
     "Writes what the selection pane shows after Open of IN and the colour reverse command: the\n"
     "negative of IN at IN's own size.\n",
     "mien-cli reverse portrait.bmp negative.bmp", true, 2, {}, {}},
    {"gray", "IN OUT", "grayscale of a picture",
     "Writes what the selection pane shows after Open of IN and the grayscale command: IN's grey\n"
     "version at its own size (a grey pixel v comes out as v - 1).\n",
     "mien-cli gray portrait.bmp gray.bmp", true, 2, {}, {}},
    {"lpf", "IN OUT", "3 x 3 box low-pass filter of a picture's blue channel",
     "Writes what the source pane shows after Open of IN and the LPF command, run as the first\n"
     "filter after start-up (the filter grid holds zeros): a grey picture of IN's size.\n",
     "mien-cli lpf portrait.bmp smooth.bmp", true, 2, {}, {}},
    {"skin-hsv", "IN OUT [--onto FRAME]", "skin-colour pixels by the HSV rule",
     "Writes the selection pane after Open of IN and the HSV skin segmentation: white over IN's\n"
     "extent, IN's skin pixels on it.\n"
     "  --onto FRAME   draw over FRAME (what the selection pane holds, for example an earlier\n"
     "                 result) instead of the working frame that Open makes from IN\n",
     "mien-cli skin-hsv portrait.bmp skin.bmp", true, 2, {Option::Onto}, {}},
    {"skin-ycbcr", "IN OUT [--onto FRAME]", "skin-colour pixels by the YCbCr rule",
     "Writes the selection pane after Open of IN and the YCbCr skin segmentation: white over\n"
     "IN's extent, IN's skin pixels on it.\n"
     "  --onto FRAME   draw over FRAME (what the selection pane holds, for example an earlier\n"
     "                 result) instead of the working frame that Open makes from IN\n",
     "mien-cli skin-ycbcr portrait.bmp skin.bmp --onto frame.bmp", true, 2, {Option::Onto}, {}},
    {"sobel", "IN OUT [--onto FRAME]", "horizontal Sobel edge map of the red channel",
     "Writes the selection pane after Open of IN and the Sobel edge detection, drawn over the\n"
     "selection pane's picture; the scan covers X = 0 ... IN's height, Y = 0 ... 511.\n"
     "  --onto FRAME   draw over FRAME (what the selection pane holds, for example an earlier\n"
     "                 result) instead of the working frame that Open makes from IN\n",
     "mien-cli sobel portrait.bmp edges.bmp", true, 2, {Option::Onto}, {}},
    {"binarize", "IN OUT --threshold T", "black and white at a threshold",
     "Binarizes IN as the threshold slider binarizes the selection pane: white where the\n"
     "luminance is above T (0 ... 255, or otsu for the level that the otsu command prints). OUT is written as the working frame file: a 24-bit BMP of\n"
     "IN's size, which region-grow reads when IN is a 240 x 320 working frame.\n",
     "mien-cli binarize frame.bmp mask.bmp --threshold 100", true, 2, {Option::Threshold},
     {Option::Threshold}},
    {"region-grow", "FRAME OUT --seed X,Y [--bounds WxH] [--template FILE]",
     "grows the dark region around a seed of a binarized frame",
     "Reads FRAME, a binarized 240 x 320 working frame file as binarize writes it, marks the\n"
     "dark region around the seed (X, Y, pane pixel coordinates from the top left) and smooths\n"
     "it, and writes the 8-bit result: 0 dark, 128 region, 255 light. The fill stays within the\n"
     "bounds, by default FRAME's size (240 x 320). The result's header and palette come from the\n"
     "template, by default the one the program installs.\n"
     "  --seed X,Y       the click on the binarization pane\n"
     "  --bounds WxH     the size of the last binarized picture (MaskWidth x MaskHeight)\n"
     "  --template FILE  an 8-bit 240 x 320 BMP whose first 1078 bytes head the result\n",
     "mien-cli region-grow mask.bmp region.bmp --seed 120,160", false, 2,
     {Option::Seed, Option::Bounds, Option::Template}, {Option::Seed}},
    {"probe", "IN X Y", "prints what the pixel probe shows at a point",
     "Prints the probe labels for pixel (X, Y) of the source pane after Open of IN, one per\n"
     "line: Red, Green, Blue, Y, Cb, Cr and the point. A point outside the picture reads white.\n",
     "mien-cli probe portrait.bmp 10 20", false, 3, {}, {}},
    {"thumb", "IN OUT --tile WxH", "a component browser's thumbnail tile",
     "Writes the W x H silver tile that a component browser makes for IN: a .bmp file fitted by\n"
     "the browsers' fit rule, a .jpg, .jpeg or .gif file as a plain tile. The browsers use 75x65\n"
     "(the first) and 92x69.\n",
     "mien-cli thumb eyebrow1.bmp tile.bmp --tile 75x65", true, 2, {Option::Tile}, {Option::Tile}},
    {"replay", "RECIPE.json -o DIR [--photo FILE...] [-j N] [--shard K/N] [--in-place]",
     "runs a recipe saved in the main window on photos",
     "Runs a recipe (Recipe > Save recipe... in the main window, or written by hand) as the main\n"
     "window runs the same steps. With --photo each photo takes the place of the file the recipe\n"
     "opens and gets its own folder DIR/<photo name without extension>/; without, the recipe's own\n"
     "file is opened and the results go to DIR. A result folder holds source.bmp, selection.bmp,\n"
     "result.bmp and binarization.bmp (each pane as Save writes it; an empty pane is left out),\n"
     "marks.json, and region.bmp when the recipe grew a region; files the recipe saves go there too.\n"
     "Each run has a private copy of the region-grow template and writes its working files inside\n"
     "DIR only. A photo whose step fails is reported with the step's number and leaves nothing\n"
     "behind; the other photos still run. Exit status as for the batch commands.\n"
     "  --photo FILE...  the photos (several after one --photo, or --photo again)\n"
     "  -j N             photos run at a time (default: one per core); the results and messages\n"
     "                   are those of -j 1\n"
     "  --shard K/N      only photos K, K+N, K+2N, ... (for job arrays and machines)\n"
     "  --in-place       let a result replace a file the run reads (a photo, the recipe, a file\n"
     "                   it opens); without it such a run is refused before anything is written\n",
     "mien-cli replay eyes.json -o results --photo portraits/*.bmp", false, 1, {}, {}},
    {"component-from-box", "PHOTO OUT --box L,T,R,B", "a component cut from a picture by a marked box",
     "Cuts the box with corners (L, T) and (R, B), as the two clicks on the source pane mark it\n"
     "(right and bottom edges excluded), from PHOTO as opened, and writes it as a component.\n"
     "  --box L,T,R,B   the first and the second click\n",
     "mien-cli component-from-box portrait.jpg eye.bmp --box 60,90,120,130", false, 2, {Option::Box},
     {Option::Box}},
    {"component-from-region", "FRAME REGION OUT", "a component cut from the frame by a grown region",
     "Cuts the pixels of FRAME (a 240 x 320 working frame, as frame writes it) inside the region of\n"
     "REGION (a region-grow result) to the region's bounding box, every pixel outside the region\n"
     "white, with a one-pixel white border, and writes it as a component.\n",
     "mien-cli component-from-region frame.bmp region.bmp mouth.bmp", false, 3, {}, {}},
    {"otsu", "IN", "prints the threshold that Otsu's method finds",
     "Prints the threshold t (0 ... 254) that separates the luminance levels of IN, in the\n"
     "selection pane as binarize reads it, into black (L <= t) and white (L > t) with the largest\n"
     "between-class variance; ties go to the smallest t, a picture of one level gives that level.\n",
     "mien-cli otsu frame.bmp", false, 1, {}, {}},
    {"detect", "PHOTO... [--json]", "finds faces, eyes and mouths in photos",
     "Looks for frontal faces in each PHOTO as Open loads it into the source pane, and for the\n"
     "eyes and the mouth inside each face. Prints a table of boxes (left, top, width, height) in\n"
     "photo pixels and in the 240 x 320 working frame; a photo without a face says so.\n"
     "  --json   one JSON object a line per photo: {\"file\", \"faces\": [{\"box\", \"eyes\": [{\"box\"}],\n"
     "           \"mouth\": {\"box\"} or null, \"in_frame\": {the same in frame pixels}}]}, largest first\n"
     "Exit status 0 when every photo was read, found a face or not.\n",
     "mien-cli detect portrait.bmp --json", false, kOneOrMore, {Option::Json}, {}},
};

struct OptionName {
    Option option;
    std::string_view name;
};

// Serves lookups in both directions. An option without a row here cannot be recognized on the
// command line, and messages would show an empty name for it. Options handled before the table
// lookup, such as -o and --format, are not listed.
constexpr OptionName kOptionNames[] = {
    {Option::Onto, "--onto"},     {Option::Threshold, "--threshold"}, {Option::Seed, "--seed"},
    {Option::Bounds, "--bounds"}, {Option::Template, "--template"},   {Option::Tile, "--tile"},
    {Option::Box, "--box"},
    {Option::Json, "--json"},
};

std::string_view nameOf(Option option) {
    for (const OptionName& entry : kOptionNames)
        if (entry.option == option) return entry.name;
    return {};
}

// Matches the full spelling only, so an abbreviation such as "--thresh" gives nullopt.
std::optional<Option> optionNamed(std::string_view name) {
    for (const OptionName& entry : kOptionNames)
        if (entry.name == name) return entry.option;
    return std::nullopt;
}

// Lets coordinates such as the -1 in "probe portrait.bmp -1 20" pass as operands. Only the
// character after the hyphen is tested, so the number itself is checked later, when it is
// converted. The cast is needed because isdigit is undefined for negative char values.
bool isNegativeNumber(std::string_view argument) {
    return argument.size() > 1 && argument[0] == '-' &&
           std::isdigit(static_cast<unsigned char>(argument[1]));
}

// A lone "-" is too short to count and becomes an operand, which lets it stand for standard
// output.
bool looksLikeOption(std::string_view argument) {
    return argument.size() > 1 && argument[0] == '-' && !isNegativeNumber(argument);
}

// Demands that the number fill the whole text: "12a" stops early and is refused, as are an empty
// text, a leading space or plus sign, and a value that does not fit an int. A minus sign is
// accepted, so callers check the range themselves.
int decimal(std::string_view text, std::string_view what) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        throw UsageError(std::string(what) + ": '" + std::string(text) + "' is not a decimal number");
    return value;
}

// Leaves the accepted number syntax to strToInt, not to decimal(), and turns its Failure into a
// UsageError naming the option or operand, so that parseCommandLine can add the command to it.
int platformInteger(const std::string& text, std::string_view what) {
    try {
        return strToInt(text);
    } catch (const Failure& failure) {
        throw UsageError(std::string(what) + ": " + failure.what());
    }
}

// Splits at the first x of either case: "75x65" gives 75 and 65, while in "75x65x2" the second
// part is "65x2", which decimal() refuses. The smallest side allowed is the caller's choice: 0 for
// --bounds, 1 for --tile.
Size parseSize(const std::string& text, std::string_view what, int smallest) {
    const std::size_t cross = text.find_first_of("xX");
    if (cross == std::string::npos) throw UsageError(std::string(what) + " needs WxH, as in 75x65");
    const Size size{decimal(std::string_view(text).substr(0, cross), what),
                    decimal(std::string_view(text).substr(cross + 1), what)};
    if (size.width < smallest || size.height < smallest)
        throw UsageError(std::string(what) + ": each side must be at least " + std::to_string(smallest));
    return size;
}

Point parseSeed(const std::string& text) {
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) throw UsageError("--seed needs X,Y, as in 120,160");
    return {platformInteger(text.substr(0, comma), "--seed"),
            platformInteger(text.substr(comma + 1), "--seed")};
}

// The loop converts the pieces that end in a comma and the line after it the last one:
// 60,90,120,130 gives three values in the loop and 130 after it. The count is checked at the end,
// so a malformed number is reported before a wrong number of values. The first pair becomes the
// first corner, the second pair the other.
Box parseBox(const std::string& text) {
    std::vector<int> values;
    std::size_t start = 0;
    for (std::size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
        values.push_back(platformInteger(text.substr(start, comma - start), "--box"));
    values.push_back(platformInteger(text.substr(start), "--box"));
    if (values.size() != 4) throw UsageError("--box needs L,T,R,B, as in 60,90,120,130");
    return {{values[0], values[1]}, {values[2], values[3]}};
}

PhotoFormat parseFormat(const std::string& text) {
    if (text == "bmp") return PhotoFormat::Bmp;
    if (text == "png") return PhotoFormat::Png;
    throw UsageError("--format is png or bmp");
}

int parseThreshold(const std::string& text) {
    // The level depends on the picture, which is not loaded yet, so a marker value is stored and
    // returned ahead of the range check. chosenThreshold() puts the real level in its place.
    if (text == "otsu") return kOtsuThreshold;
    const int threshold = decimal(text, "--threshold");
    if (threshold < 0 || threshold > 255) throw UsageError("--threshold must lie in 0 ... 255");
    return threshold;
}

Size parseTile(const std::string& text) {
    const Size tile = parseSize(text, "--tile", 1);
    // The product is taken in 64 bits, since two sides that each pass their own limit could still
    // overflow an int when multiplied.
    if (tile.width > kMaxBitmapSide || tile.height > kMaxBitmapSide ||
        std::int64_t(tile.width) * tile.height > kMaxBitmapPixels)
        throw UsageError("--tile: the tile is larger than a picture may be");
    return tile;
}

// Converts the value before assigning it, so a bad value throws and leaves the field unset. Json
// carries no value and is set by readOption; its case only completes the switch.
void setOption(Request& request, Option option, const std::string& value) {
    switch (option) {
        case Option::Onto: request.onto = value; break;
        case Option::Threshold: request.threshold = parseThreshold(value); break;
        case Option::Seed: request.seed = parseSeed(value); break;
        case Option::Bounds: request.bounds = parseSize(value, "--bounds", 0); break;
        case Option::Template: request.templateFile = value; break;
        case Option::Tile: request.tile = parseTile(value); break;
        case Option::Box: request.box = parseBox(value); break;
        case Option::Json: break;
    }
}

// Tells whether an option has been given, from the presence of its value and not from the value
// itself, so a threshold of 0 counts as set. It serves both the "given twice" test and the check
// for required options, so a new option needs a case here as well as in setOption.
bool isSet(const Request& request, Option option) {
    switch (option) {
        case Option::Onto: return request.onto.has_value();
        case Option::Threshold: return request.threshold.has_value();
        case Option::Seed: return request.seed.has_value();
        case Option::Bounds: return request.bounds.has_value();
        case Option::Template: return request.templateFile.has_value();
        case Option::Tile: return request.tile.has_value();
        case Option::Box: return request.box.has_value();
        case Option::Json: return request.json;
    }
    return false;
}

// Splits "--name=value"; a bare "--name" takes the next argument.
struct OptionArgument {
    std::string name;
    std::optional<std::string> value;
};

// Cuts at the first equals sign, so "--onto=a=b.bmp" gives the value "a=b.bmp". "--onto=" gives an
// empty value, which differs from none: the next argument is then not consumed.
OptionArgument splitOption(const std::string& argument) {
    const std::size_t equals = argument.find('=');
    if (equals == std::string::npos) return {argument, std::nullopt};
    return {argument.substr(0, equals), argument.substr(equals + 1)};
}

// Walks the arguments once and fills the request. It keeps references to both, so they must
// outlive it, and request.command must already be set, because which options are accepted depends
// on it. index_ is shared between the loop and valueFor(), which is how an option takes the
// argument after it.
class ArgumentReader {
public:
    ArgumentReader(const std::vector<std::string>& arguments, Request& request)
        : arguments_(arguments), request_(request) {}

    void readAll() {
        bool operandsOnly = false;
        // Starts at 1 because argument 0 is the command. For "binarize frame.bmp mask.bmp
        // --threshold 100" the option is met at index 3, valueFor() moves index_ to 4, and the
        // loop goes on at 5, so 100 never becomes an operand.
        for (index_ = 1; index_ < arguments_.size(); ++index_) {
            const std::string& argument = arguments_[index_];
            // The first "--" is dropped and whatever follows is an operand, even with a leading
            // hyphen; a second "--" is then an operand too.
            if (!operandsOnly && argument == "--")
                operandsOnly = true;
            else if (!operandsOnly && looksLikeOption(argument))
                readOption(argument);
            else
                request_.operands.push_back(argument);
        }
    }

private:
    // Takes the next argument as it stands, without asking whether it looks like an option, so
    // "--seed -5,10" works. The result refers either to the caller's split option or to the
    // argument list, so callers copy it.
    const std::string& valueFor(const std::string& name, const std::optional<std::string>& inline_) {
        if (inline_) return *inline_;
        if (index_ + 1 >= arguments_.size()) throw UsageError(name + " needs a value");
        return arguments_[++index_];
    }

    // Tries the options handled by name first and the table last; each branch returns once it has
    // dealt with the argument. After --help the scan goes on, so a wrong option elsewhere on the
    // line is still an error.
    void readOption(const std::string& argument) {
        const OptionArgument split = splitOption(argument);
        if (split.name == "--help" || split.name == "-h") {
            request_.help = true;
            return;
        }
        if (split.name == "--in-place" && !split.value) {
            request_.inPlace = true;
            return;
        }
        if (split.name == "-o" || split.name == "--output") {
            if (!request_.command->batch)
                throw UsageError(std::string(request_.command->name) + " takes one input; -o DIR is for batch commands");
            if (request_.outputDir) throw UsageError("-o given twice");
            request_.outputDir = valueFor("-o", split.value);
            return;
        }
        // The value is passed as a callable so that index_ moves only if readSpreadOption asks for
        // it; fetching it up front would swallow the argument after an unrelated option. For a
        // command that is not batch the call is skipped.
        if (request_.command->batch &&
            readSpreadOption(split.name, [&] { return valueFor(split.name, split.value); }, request_.spread))
            return;
        if (split.name == "--format") {
            if (request_.format) throw UsageError("--format given twice");
            request_.format = parseFormat(valueFor("--format", split.value));
            return;
        }
        const std::optional<Option> option = optionNamed(split.name);
        const auto& allowed = request_.command->options;
        // An option that exists but belongs to another command gets the same message as an unknown
        // one.
        if (!option || std::find(allowed.begin(), allowed.end(), *option) == allowed.end())
            throw UsageError(std::string(request_.command->name) + " has no option " + split.name);
        if (isSet(request_, *option)) throw UsageError(split.name + " given twice");
        if (*option == Option::Json) {
            if (split.value) throw UsageError("--json takes no value");
            request_.json = true;
            return;
        }
        setOption(request_, *option, valueFor(split.name, split.value));
    }

    const std::vector<std::string>& arguments_;
    Request& request_;
    std::size_t index_ = 1;
};

// Runs after the whole line is read, because -o changes what the operands mean and may come after
// them. "gray a.bmp b.bmp -o out" has two inputs, while "gray a.bmp b.bmp" has an input and an
// output. With -o one operand is enough; without it the count must match the table, or be at least
// one for kOneOrMore.
void checkOperands(const Request& request) {
    const CommandInfo& command = *request.command;
    if (request.outputDir) {
        if (request.operands.empty()) throw UsageError("no input given before -o DIR");
    } else if (command.operandCount == kOneOrMore ? request.operands.empty()
                                                  : int(request.operands.size()) != command.operandCount) {
        throw UsageError(std::string(command.name) + " takes " + std::string(command.operands) +
                         (command.batch ? " (or several inputs and -o DIR)" : ""));
    }
    if (request.format && command.name == "probe") throw UsageError("probe writes no picture; --format is for the others");
    // An absent format does not compare equal to Png, so region-grow passes without --format and
    // with "--format bmp".
    if (request.format == PhotoFormat::Png && command.name == "region-grow")
        throw UsageError("region-grow writes the 8-bit result file with its template's header; it stays a BMP");
    for (Option option : command.required)
        if (!isSet(request, option))
            throw UsageError(std::string(command.name) + " needs " + std::string(nameOf(option)));
}

// Relies on checkOperands having run: probe is not a batch command, so exactly three operands are
// certain and indexing 1 and 2 stays in range. For "probe portrait.bmp 10 20" the point is (10,
// 20), and the operands keep their texts.
void readProbePoint(Request& request) {
    if (request.command->name != "probe") return;
    request.probePoint = Point{platformInteger(request.operands[1], "X"),
                               platformInteger(request.operands[2], "Y")};
}

}  // namespace

const std::vector<CommandInfo>& commands() { return kCommands; }

std::string_view optionName(Option option) { return nameOf(option); }

// Returns a pointer into the constant table, valid until the program ends and not to be freed, or
// null when no name matches exactly.
const CommandInfo* findCommand(std::string_view name) {
    for (const CommandInfo& command : kCommands)
        if (command.name == name) return &command;
    return nullptr;
}

// Expects the arguments without the program's name. On success request.command is set, except for
// a general help request such as "--help" alone, where it stays null; callers must look at help
// before using it.
Request parseCommandLine(const std::vector<std::string>& arguments) {
    Request request;
    if (arguments.empty()) throw UsageError("no command given");
    const std::string& first = arguments[0];
    if (first == "--help" || first == "-h" || first == "help") {
        request.help = true;
        // "help gray" asks for one command's help. Arguments after that name are ignored.
        if (arguments.size() > 1) request.command = findCommand(arguments[1]);
        if (arguments.size() > 1 && !request.command) throw UsageError("unknown command '" + arguments[1] + "'");
        return request;
    }
    request.command = findCommand(first);
    if (!request.command) throw UsageError("unknown command '" + first + "'");
    try {
        ArgumentReader(arguments, request).readAll();
        // Help is answered before the checks, so "binarize --help" needs neither files nor
        // --threshold.
        if (request.help) return request;
        checkOperands(request);
        readProbePoint(request);
    } catch (const UsageError& error) {
        // Rethrown with the command's name, which the helpers do not attach. Errors about a
        // missing or unknown command are thrown outside this block and carry none.
        throw UsageError(error.what(), request.command->name);
    }
    return request;
}

}  // namespace mien::cli
