#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "raster/failure.h"
#include "workbench/workbench.h"

namespace mien {

// One command of the main window as a recipe holds it. Only the fields of its kind are used.
struct RecipeStep {
    enum class Kind {
        Open, Recall, Save, SaveSelection, Reverse, Grayscale, LowPass, SkinHsv, SkinYCbCr, Sobel,
        Threshold, Click, Edit, Bezier, Clear, RegionGrow, Undo, Redo,
        // The commands of the added menus: Import photo, Detect features.
        Import, Detect
    };

    Kind kind = Kind::Recall;
    // open, import, save, save-selection; an open without a file is an open dialog that was
    // cancelled.
    std::optional<std::string> file;
    int value = 0;  // threshold
    // click: source (a box corner), selection (a landmark) or binarization (the seed)
    PaneId pane = PaneId::Source;
    int x = 0;
    int y = 0;
    MouseButton button = MouseButton::Left;
    int control = 0;  // edit: 2 ... 7 for Edit2 ... Edit7
    std::string text;  // edit

    static RecipeStep plain(Kind kind) {
        RecipeStep step;
        step.kind = kind;
        return step;
    }
    static RecipeStep withFile(Kind kind, std::optional<std::string> file) {
        RecipeStep step = plain(kind);
        step.file = std::move(file);
        return step;
    }
    static RecipeStep threshold(int value) {
        RecipeStep step = plain(Kind::Threshold);
        step.value = value;
        return step;
    }
    static RecipeStep click(PaneId pane, int x, int y, MouseButton button = MouseButton::Left) {
        RecipeStep step = plain(Kind::Click);
        step.pane = pane;
        step.x = x;
        step.y = y;
        step.button = button;
        return step;
    }
    static RecipeStep edit(int control, std::string text) {
        RecipeStep step = plain(Kind::Edit);
        step.control = control;
        step.text = std::move(text);
        return step;
    }

    // Open and Import photo bring a photo in; the steps after make the marks on it.
    bool bringsInPhoto() const { return (kind == Kind::Open || kind == Kind::Import) && file.has_value(); }

    friend bool operator==(const RecipeStep&, const RecipeStep&) = default;
};

struct Recipe {
    std::vector<RecipeStep> steps;
    friend bool operator==(const Recipe&, const Recipe&) = default;
};

// A recipe file that cannot be run; nothing of it has run. The message names the step
// (counted from 1) when one step is at fault.
class RecipeError : public Failure {
public:
    using Failure::Failure;
};

// The recipe's name for a kind of step: "open", "save-selection", "region-grow" ...
std::string_view stepName(RecipeStep::Kind kind);
// What the Edit menu calls the step: "Threshold 120", "Click on the selection pane" ...
std::string stepLabel(const RecipeStep& step);

// Reads a recipe in its JSON form: {"mien-recipe": 1, "steps": [{"do": ...}, ...]}. Unknown keys
// are ignored; an unknown "do", a missing field or a field of the wrong type is a RecipeError, and so
// is text that nests lists or objects more than 64 levels deep ("the recipe nests deeper than 64
// levels"), refused as it is read.
Recipe parseRecipe(std::string_view json);
// Reads and parses a recipe file; "Cannot open file %s" when it cannot be read, a RecipeError
// ("the recipe is larger than 64 MiB") for a file over that size.
Recipe loadRecipe(const std::string& fileName);

// The recipe in its JSON form, one step a line, UTF-8.
std::string recipeJson(const Recipe& recipe);
void saveRecipe(const Recipe& recipe, const std::string& fileName);

}  // namespace mien
