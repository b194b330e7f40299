/*
 * Converts recipes between RecipeStep lists and JSON text. Reading goes from loadRecipe through
 * parseRecipe and parseJson to readStep, which checks each step's fields through a StepReader;
 * writing goes from saveRecipe through recipeJson to stepJson. Both directions use the same name
 * tables, so a kind, pane or button is written under the name it is read by. A Recipe is returned
 * only after its last step has been read, so a refusal never leaves the caller with part of one.
 */
#include "workbench/recipe.h"

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <utility>

#include <nlohmann/json.hpp>

#include "raster/picture_io.h"

namespace mien {

namespace {

using Json = nlohmann::ordered_json;
using Kind = RecipeStep::Kind;

// 64 * 1048576 = 67108864 bytes; loadRecipe shifts it back by 20 to print "64 MiB".
constexpr std::size_t kMaxRecipeBytes = 64u << 20;
// A recipe needs three levels (the recipe, its list of steps, a step); keys it ignores may hold a
// little more. Deeper text is refused while it is read, so that nothing that walks the parsed
// value (freeing it among them) goes deeper than this.
constexpr int kMaxRecipeDepth = 64;
// Both bounds are inclusive. editControl's refusal spells them out as "Edit2 ... Edit7", so that
// text has to change with them.
constexpr int kFirstEdit = 2;
constexpr int kLastEdit = 7;
constexpr int kMaxThreshold = 255;

// The size has to match the number of entries. A larger one would leave value-initialized pairs at
// the end, Kind::Open with an empty name, and an empty "do" would then be read as an open. A new
// kind needs its entry here, a label in stepLabel and, if it has fields, a case in both readStep
// and stepJson.
constexpr std::array<std::pair<Kind, std::string_view>, 20> kStepNames{{
    {Kind::Open, "open"},          {Kind::Recall, "recall"},
    {Kind::Save, "save"},          {Kind::SaveSelection, "save-selection"},
    {Kind::Reverse, "reverse"},    {Kind::Grayscale, "grayscale"},
    {Kind::LowPass, "low-pass"},   {Kind::SkinHsv, "skin-hsv"},
    {Kind::SkinYCbCr, "skin-ycbcr"}, {Kind::Sobel, "sobel"},
    {Kind::Threshold, "threshold"}, {Kind::Click, "click"},
    {Kind::Edit, "edit"},          {Kind::Bezier, "bezier"},
    {Kind::Clear, "clear"},        {Kind::RegionGrow, "region-grow"},
    {Kind::Undo, "undo"},          {Kind::Redo, "redo"},
    {Kind::Import, "import"},      {Kind::Detect, "detect"},
}};

constexpr std::array<std::pair<PaneId, std::string_view>, 3> kPaneNames{{
    {PaneId::Source, "source"}, {PaneId::Selection, "selection"}, {PaneId::Binarization, "binarization"},
}};

constexpr std::array<std::pair<MouseButton, std::string_view>, 3> kButtonNames{{
    {MouseButton::Left, "left"}, {MouseButton::Right, "right"}, {MouseButton::Middle, "middle"},
}};

// Gives an empty view for a value that has no entry. The views point at string literals, so they
// stay valid after the call.
template <class Value, std::size_t N>
std::string_view nameOf(const std::array<std::pair<Value, std::string_view>, N>& names, Value value) {
    for (const auto& [candidate, name] : names)
        if (candidate == value) return name;
    return {};
}

// The match is exact and case-sensitive: "open" is found, "Open" is not.
template <class Value, std::size_t N>
std::optional<Value> valueNamed(const std::array<std::pair<Value, std::string_view>, N>& names,
                                std::string_view name) {
    for (const auto& [value, candidate] : names)
        if (candidate == name) return value;
    return std::nullopt;
}

template <class Value, std::size_t N>
std::string nameList(const std::array<std::pair<Value, std::string_view>, N>& names) {
    std::string list;
    // The separator goes before each name but the first, which gives "left, right, middle" for the
    // buttons.
    for (const auto& entry : names) list += (list.empty() ? "" : ", ") + std::string(entry.second);
    return list;
}

std::string inQuotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Reads the fields of one step, naming the step in every refusal.
class StepReader {
public:
    StepReader(const Json& step, std::size_t number) : step_(step), number_(number) {}

    // Being [[noreturn]], it lets oneOf and editControl end in a refusal without a return value.
    [[noreturn]] void refuse(const std::string& message) const {
        throw RecipeError("Step " + std::to_string(number_) + ": " + message);
    }

    const Json& field(const char* key) const {
        const auto found = step_.find(key);
        if (found == step_.end()) refuse(inQuotes(key) + " is missing");
        return *found;
    }

    std::string text(const char* key) const {
        const Json& value = field(key);
        if (!value.is_string()) refuse(inQuotes(key) + " must be a text");
        return value.get<std::string>();
    }

    // The key itself has to be present: "file": null gives no file, while a step without "file" is
    // refused by field().
    std::optional<std::string> fileOrNull(const char* key) const {
        if (field(key).is_null()) return std::nullopt;
        return text(key);
    }

    int integer(const char* key) const {
        const Json& value = field(key);
        // A number written with a fraction, such as 3.0, is parsed as floating point and refused
        // here although its value is whole.
        if (!value.is_number_integer()) refuse(inQuotes(key) + " must be a whole number");
        const auto number = value.get<std::int64_t>();
        if (number < INT32_MIN || number > INT32_MAX) refuse(inQuotes(key) + " is out of range");
        return int(number);
    }

    // Both bounds are allowed values: a threshold of 0 or 255 passes, 256 is refused.
    int integerWithin(const char* key, int low, int high) const {
        const int number = integer(key);
        if (number < low || number > high)
            refuse(inQuotes(key) + " must be " + std::to_string(low) + " to " + std::to_string(high));
        return number;
    }

    template <class Value, std::size_t N>
    Value oneOf(const char* key, const std::array<std::pair<Value, std::string_view>, N>& names) const {
        const std::string name = text(key);
        if (const std::optional<Value> value = valueNamed(names, name)) return *value;
        refuse(inQuotes(key) + " must be one of " + nameList(names) + ", not " + inQuotes(name));
    }

private:
    // Borrowed, not copied: the parsed JSON has to outlive the reader. In readStep the reader is a
    // local, so it does.
    const Json& step_;
    std::size_t number_;
};

int editControl(const StepReader& reader) {
    const std::string name = reader.text("control");
    // The whole name is compared, so "edit2", "Edit02" and "Edit8" are all refused.
    for (int control = kFirstEdit; control <= kLastEdit; ++control)
        if (name == "Edit" + std::to_string(control)) return control;
    reader.refuse("\"control\" must be one of Edit2 ... Edit7, not " + inQuotes(name));
}

RecipeStep readStep(const Json& json, std::size_t number) {
    // Made before the object check so that its refusal can already name the step; no field is read
    // until that check has passed.
    const StepReader reader(json, number);
    if (!json.is_object()) reader.refuse("a step must be an object such as {\"do\": \"grayscale\"}");
    const std::string name = reader.text("do");
    const std::optional<Kind> kind = valueNamed(kStepNames, name);
    if (!kind) reader.refuse("unknown step " + inQuotes(name) + "; known steps are " + nameList(kStepNames));
    switch (*kind) {
        // Only an open may have a null file. The other file steps insist on a text, because
        // Session::execute dereferences their file without looking.
        case Kind::Open: return RecipeStep::withFile(*kind, reader.fileOrNull("file"));
        case Kind::Import:
        case Kind::Save:
        case Kind::SaveSelection: return RecipeStep::withFile(*kind, reader.text("file"));
        case Kind::Threshold: return RecipeStep::threshold(reader.integerWithin("value", 0, kMaxThreshold));
        case Kind::Click: {
            // The fields are read in statements of their own because the order in which call
            // arguments are evaluated is unspecified. A step with several bad fields thus reports
            // the pane first, then x, then y, then the button.
            const PaneId pane = reader.oneOf("pane", kPaneNames);
            const int x = reader.integer("x");
            const int y = reader.integer("y");
            return RecipeStep::click(pane, x, y, reader.oneOf("button", kButtonNames));
        }
        case Kind::Edit: {
            // Read ahead of the text for the same reason: a bad control is reported before a bad
            // text.
            const int control = editControl(reader);
            return RecipeStep::edit(control, reader.text("text"));
        }
        // The remaining kinds carry no fields; further keys in such a step are ignored.
        default: return RecipeStep::plain(*kind);
    }
}

[[noreturn]] void refuseToRun(const std::string& reason) { throw RecipeError("Cannot run the recipe: " + reason); }

// Refuses a list or object that opens deeper than kMaxRecipeDepth levels, before it is built.
bool withinDepth(int depth, Json::parse_event_t event, Json&) {
    // The parser passes the number of levels already open, 0 for the outermost value. Depths 0 to
    // 63 are therefore accepted, which makes 64 levels, and the 65th opens at depth 64 and is
    // refused.
    if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
        depth >= kMaxRecipeDepth)
        refuseToRun("the recipe nests deeper than " + std::to_string(kMaxRecipeDepth) + " levels");
    // Returning false would make the parser silently drop the value instead of keeping it.
    return true;
}

Json parseJson(std::string_view text) {
    try {
        // A RecipeError thrown by withinDepth is no Json::exception, so it passes the handler
        // below with its own message.
        return Json::parse(text, withinDepth);
    } catch (const Json::exception& error) {
        // nlohmann prefixes its messages with "[json.exception.<kind>.<id>] ".
        const std::string message = error.what();
        // Cuts the prefix off: "[json.exception.parse_error.101] parse error at ..." is reported
        // as "Not a recipe: parse error at ...". A message without "] " is kept whole.
        const std::size_t bracket = message.find("] ");
        throw RecipeError("Not a recipe: " + (bracket == std::string::npos ? message : message.substr(bracket + 2)));
    }
}

Json stepJson(const RecipeStep& step) {
    Json json;
    // An ordered_json keeps its keys in the order of insertion, so "do" comes first in each
    // written step.
    json["do"] = std::string(stepName(step.kind));
    switch (step.kind) {
        case Kind::Open:
        case Kind::Import:
        case Kind::Save:
        case Kind::SaveSelection:
            // A cancelled open is written as null, which fileOrNull turns back into a step without
            // a file.
            json["file"] = step.file ? Json(*step.file) : Json(nullptr);
            break;
        case Kind::Threshold: json["value"] = step.value; break;
        case Kind::Click:
            json["pane"] = std::string(nameOf(kPaneNames, step.pane));
            json["x"] = step.x;
            json["y"] = step.y;
            json["button"] = std::string(nameOf(kButtonNames, step.button));
            break;
        case Kind::Edit:
            json["control"] = "Edit" + std::to_string(step.control);
            json["text"] = step.text;
            break;
        default: break;
    }
    return json;
}

}  // namespace

std::string_view stepName(Kind kind) { return nameOf(kStepNames, kind); }

std::string stepLabel(const RecipeStep& step) {
    switch (step.kind) {
        case Kind::Open: return "Open";
        case Kind::Recall: return "Recall";
        case Kind::Save: return "Save";
        case Kind::SaveSelection: return "Save selection range";
        case Kind::Reverse: return "Colour reverse";
        case Kind::Grayscale: return "Grayscale";
        case Kind::LowPass: return "LPF";
        case Kind::SkinHsv: return "HSV skin segmentation";
        case Kind::SkinYCbCr: return "YCbCr skin segmentation";
        case Kind::Sobel: return "Sobel edge detection";
        case Kind::Threshold: return "Threshold " + std::to_string(step.value);
        case Kind::Click: return "Click on the " + std::string(nameOf(kPaneNames, step.pane)) + " pane";
        case Kind::Edit: return "Typing in Edit" + std::to_string(step.control);
        case Kind::Bezier: return "Bezier curve";
        case Kind::Clear: return "Clear";
        case Kind::RegionGrow: return "Region Grow";
        case Kind::Undo: return "Undo";
        case Kind::Redo: return "Redo";
        case Kind::Import: return "Import photo";
        case Kind::Detect: return "Detect features";
    }
    // Each enumerator returns above, so only a value outside the enumeration gets here. With no
    // default case, the compiler can warn when a new kind has no label.
    return {};
}

Recipe parseRecipe(std::string_view text) {
    const Json json = parseJson(text);
    if (!json.is_object()) throw RecipeError("Not a recipe: the file must hold one JSON object");
    const auto version = json.find("mien-recipe");
    if (version == json.end()) throw RecipeError("Not a recipe: \"mien-recipe\" is missing");
    // The type is tested before the value is taken: get on a text or a list would throw nlohmann's
    // own exception, which is not caught here.
    if (!version->is_number_integer() || version->get<std::int64_t>() != 1)
        throw RecipeError("Not a recipe of version 1: \"mien-recipe\" must be 1");
    const auto steps = json.find("steps");
    if (steps == json.end() || !steps->is_array())
        throw RecipeError("Not a recipe: \"steps\" must be a list of steps");
    Recipe recipe;
    // Steps are numbered from 1 in messages, hence i + 1.
    for (std::size_t i = 0; i < steps->size(); ++i) recipe.steps.push_back(readStep((*steps)[i], i + 1));
    return recipe;
}

Recipe loadRecipe(const std::string& fileName) {
    struct stat info;
    // Looking at the size first gives an oversized file its own message before anything is read. A
    // failed stat, or something other than a regular file, whose st_size does not tell how much
    // can be read, goes on to readFileBytes, which gets the same limit.
    if (::stat(fileName.c_str(), &info) == 0 && S_ISREG(info.st_mode) && std::size_t(info.st_size) > kMaxRecipeBytes)
        refuseToRun("the recipe is larger than " + std::to_string(kMaxRecipeBytes >> 20) + " MiB");
    const std::vector<std::uint8_t> bytes = readFileBytes(fileName, kMaxRecipeBytes);
    // The view borrows the bytes only during the call; the Recipe keeps its texts in strings of
    // its own.
    return parseRecipe(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string recipeJson(const Recipe& recipe) {
    // The outer layout is put together by hand to get one step a line. dump() without an indent
    // writes no line breaks and escapes those inside texts, so a typed text cannot split a line.
    // An empty recipe closes its list at once, as "steps": [].
    std::string text = "{\"mien-recipe\": 1,\n \"steps\": [";
    for (std::size_t i = 0; i < recipe.steps.size(); ++i)
        text += (i ? ",\n   " : "\n   ") + stepJson(recipe.steps[i]).dump();
    text += recipe.steps.empty() ? "]}\n" : "\n ]}\n";
    return text;
}

void saveRecipe(const Recipe& recipe, const std::string& fileName) {
    // The whole text is built before the file is touched, so a failure while building it leaves an
    // existing file as it was.
    const std::string text = recipeJson(recipe);
    writeFileAtomic(fileName, std::vector<std::uint8_t>(text.begin(), text.end()));
}

}  // namespace mien
