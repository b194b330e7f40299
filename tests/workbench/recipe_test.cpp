/*
 * Checks how recipes, lists of workbench steps, are turned into JSON text by recipeJson and read
 * back by parseRecipe or, from a file, by loadRecipe. The first tests compare whole Recipe values
 * or the exact text, so reader and writer are held both to each other and to a fixed form. The
 * later ones cover input that must be refused: failureOf runs the reader and returns the failure's
 * message, which is compared in full. Changing the wording of a message therefore means changing
 * it here too.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "failure_text.h"
#include "test_files.h"
#include "workbench/recipe.h"

namespace mien {
namespace {

using test_support::failureOf;
using Kind = RecipeStep::Kind;

// Holds every step name that the reader lists as known, with awkward values among them: an Open
// without a file, a file name outside ASCII, a negative and a large coordinate, and quotes inside
// a text. A new kind of step has to be added by hand, or the round trip will not cover it.
Recipe everyKindOfStep() {
    return {{
        RecipeStep::withFile(Kind::Open, "portraits/anna.bmp"),
        RecipeStep::withFile(Kind::Open, std::nullopt),
        RecipeStep::plain(Kind::Recall),
        RecipeStep::withFile(Kind::Save, "mask.bmp"),
        RecipeStep::withFile(Kind::SaveSelection, "選取.bmp"),
        RecipeStep::plain(Kind::Reverse),
        RecipeStep::plain(Kind::Grayscale),
        RecipeStep::plain(Kind::LowPass),
        RecipeStep::plain(Kind::SkinHsv),
        RecipeStep::plain(Kind::SkinYCbCr),
        RecipeStep::plain(Kind::Sobel),
        RecipeStep::threshold(255),
        RecipeStep::click(PaneId::Source, -3, 70000, MouseButton::Middle),
        RecipeStep::click(PaneId::Selection, 0, 0, MouseButton::Right),
        RecipeStep::click(PaneId::Binarization, 120, 160),
        RecipeStep::edit(7, "12 \"quoted\""),
        RecipeStep::plain(Kind::Bezier),
        RecipeStep::plain(Kind::Clear),
        RecipeStep::plain(Kind::RegionGrow),
        RecipeStep::plain(Kind::Undo),
        RecipeStep::plain(Kind::Redo),
        RecipeStep::withFile(Kind::Import, "portrait.jpg"),
        RecipeStep::plain(Kind::Detect),
    }};
}

TEST(Recipe, EveryKindOfStepReadsBackAsWritten) {
    // Compares the steps and not the text, so any form that reader and writer agree on would pass.
    // The next test pins the form itself.
    const Recipe recipe = everyKindOfStep();
    EXPECT_EQ(parseRecipe(recipeJson(recipe)), recipe);
}

TEST(Recipe, WrittenOneStepALineInTheHandWrittenForm) {
    const Recipe recipe{{RecipeStep::withFile(Kind::Open, "portrait.bmp"), RecipeStep::threshold(100),
                         RecipeStep::click(PaneId::Binarization, 120, 160), RecipeStep::plain(Kind::RegionGrow)}};
    // The order of the keys, the spaces and the final newline all count here. A click writes its
    // button even though the step was built without naming one: left is the default.
    EXPECT_EQ(recipeJson(recipe),
              "{\"mien-recipe\": 1,\n"
              " \"steps\": [\n"
              "   {\"do\":\"open\",\"file\":\"portrait.bmp\"},\n"
              "   {\"do\":\"threshold\",\"value\":100},\n"
              "   {\"do\":\"click\",\"pane\":\"binarization\",\"x\":120,\"y\":160,\"button\":\"left\"},\n"
              "   {\"do\":\"region-grow\"}\n"
              " ]}\n");
    // Without steps the list closes on its own line instead of opening a block.
    EXPECT_EQ(recipeJson(Recipe{}), "{\"mien-recipe\": 1,\n \"steps\": []}\n");
}

// Unknown keys are skipped both beside "steps" and inside a step, and the layout differs from what
// recipeJson writes, so spacing and line breaks do not matter to the reader.
TEST(Recipe, ReadsTheHandWrittenExampleAndIgnoresUnknownKeys) {
    const Recipe recipe = parseRecipe(R"({"mien-recipe": 1, "author": "me",
      "steps": [
        {"do": "open", "file": "portrait.bmp", "note": "any photo"},
        {"do": "threshold", "value": 100},
        {"do": "click", "pane": "binarization", "x": 120, "y": 160, "button": "left"},
        {"do": "region-grow"},
        {"do": "grayscale"},
        {"do": "undo"}
      ]})");
    const Recipe expected{{RecipeStep::withFile(Kind::Open, "portrait.bmp"), RecipeStep::threshold(100),
                           RecipeStep::click(PaneId::Binarization, 120, 160), RecipeStep::plain(Kind::RegionGrow),
                           RecipeStep::plain(Kind::Grayscale), RecipeStep::plain(Kind::Undo)}};
    EXPECT_EQ(recipe, expected);
}

// Lists nested `depth` deep in a key the reader ignores.
std::string nestedInIgnoredKey(std::size_t depth) {
    // The outer object is a level of its own: 63 lists make 64 levels, which is still allowed, and
    // 64 lists make 65. The sobel step comes after the lists, so the reader must get past them to
    // return it.
    return R"({"mien-recipe": 1, "note": )" + std::string(depth, '[') + std::string(depth, ']') +
           R"(, "steps": [{"do": "sobel"}]})";
}

TEST(Recipe, NestingIsRefusedBeyondSixtyFourLevelsWhateverTheKey) {
    EXPECT_EQ(parseRecipe(nestedInIgnoredKey(63)), Recipe{{RecipeStep::plain(Kind::Sobel)}});
    // 64 is the first depth over the limit. The very deep ones could exhaust the stack of a reader
    // that called itself once per level before checking.
    for (const std::size_t depth : {64u, 100u, 60000u, 1000000u}) {
        SCOPED_TRACE(depth);
        EXPECT_EQ(failureOf([&] { parseRecipe(nestedInIgnoredKey(depth)); }),
                  "Cannot run the recipe: the recipe nests deeper than 64 levels");
    }
    // Unclosed: refused by depth before the reader finds the text cut off.
    EXPECT_EQ(failureOf([&] { parseRecipe(R"({"mien-recipe": 1, "x": )" + std::string(200000, '[')); }),
              "Cannot run the recipe: the recipe nests deeper than 64 levels");
}

// The limit is inclusive: 64 MiB, or 67108864 bytes, is still read, and one byte more is refused.
TEST(Recipe, AFileOverSixtyFourMebibytesIsRefusedAsTooLarge) {
    const test_support::ScratchDir scratch;
    const std::string file = scratch.file("huge.json");
    const std::string text = R"({"mien-recipe": 1, "steps": []})";
    test_support::writeBytes(file, test_support::Bytes(text.begin(), text.end()));
    // Growing a file with truncate fills it with zero bytes, so a short valid recipe reaches the
    // exact size without 64 MiB being written by the test.
    ASSERT_EQ(::truncate(file.c_str(), off_t(64) << 20), 0);  // the reader ends the text at the first zero
    EXPECT_EQ(loadRecipe(file), Recipe{});
    // The recipe's text is unchanged, so only the size can cause this refusal.
    ASSERT_EQ(::truncate(file.c_str(), (off_t(64) << 20) + 1), 0);
    EXPECT_EQ(failureOf([&] { loadRecipe(file); }), "Cannot run the recipe: the recipe is larger than 64 MiB");
}

// One row of the table below: an input and the complete message it must give.
struct Refusal {
    const char* steps;  // the "steps" list, or a whole file when it does not start with '['
    const char* message;
};

class RecipeRefusal : public ::testing::TestWithParam<Refusal> {};

// Runs once for each row of the table.
TEST_P(RecipeRefusal, NamesTheStepAndTheFault) {
    const std::string given = GetParam().steps;
    // Only a text that begins with '[' at its very first character is wrapped. The row " [1, 2]"
    // starts with a space, so it goes in unwrapped and tests a file whose outermost value is a
    // list.
    const std::string file = given.starts_with("[") ? R"({"mien-recipe": 1, "steps": )" + given + "}" : given;
    EXPECT_EQ(failureOf([&] { parseRecipe(file); }), GetParam().message);
}

// Faults inside a step are reported with its number, counted from 1; faults of the file as a whole
// begin with "Not a recipe". The numbers sit just outside their ranges: 256 and -1 for a
// threshold, and 4294967296, which is 2^32 and would become 0 if cut to 32 bits. In the row with
// the trailing comma, column 50 is the ']' right after it. A new kind of step also changes the
// list of known steps in the first row.
INSTANTIATE_TEST_SUITE_P(
    Recipe, RecipeRefusal,
    ::testing::Values(
        Refusal{R"([{"do": "grayscale"}, {"do": "blur"}])",
                "Step 2: unknown step \"blur\"; known steps are open, recall, save, save-selection, reverse, "
                "grayscale, low-pass, skin-hsv, skin-ycbcr, sobel, threshold, click, edit, bezier, clear, "
                "region-grow, undo, redo, import, detect"},
        Refusal{R"([{"file": "a.bmp"}])", "Step 1: \"do\" is missing"},
        Refusal{R"([{"do": 3}])", "Step 1: \"do\" must be a text"},
        Refusal{R"(["grayscale"])", "Step 1: a step must be an object such as {\"do\": \"grayscale\"}"},
        Refusal{R"([{"do": "threshold"}])", "Step 1: \"value\" is missing"},
        Refusal{R"([{"do": "threshold", "value": "100"}])", "Step 1: \"value\" must be a whole number"},
        Refusal{R"([{"do": "threshold", "value": 100.5}])", "Step 1: \"value\" must be a whole number"},
        Refusal{R"([{"do": "threshold", "value": 256}])", "Step 1: \"value\" must be 0 to 255"},
        Refusal{R"([{"do": "threshold", "value": -1}])", "Step 1: \"value\" must be 0 to 255"},
        Refusal{R"([{"do": "open"}])", "Step 1: \"file\" is missing"},
        Refusal{R"([{"do": "import", "file": null}])", "Step 1: \"file\" must be a text"},
        Refusal{R"([{"do": "save", "file": null}])", "Step 1: \"file\" must be a text"},
        Refusal{R"([{"do": "click", "pane": "result", "x": 1, "y": 2, "button": "left"}])",
                "Step 1: \"pane\" must be one of source, selection, binarization, not \"result\""},
        Refusal{R"([{"do": "click", "pane": "source", "x": 1, "y": 2}])", "Step 1: \"button\" is missing"},
        Refusal{R"([{"do": "click", "pane": "source", "x": 1, "y": 2, "button": "back"}])",
                "Step 1: \"button\" must be one of left, right, middle, not \"back\""},
        Refusal{R"([{"do": "click", "pane": "source", "x": 1, "y": 4294967296, "button": "left"}])",
                "Step 1: \"y\" is out of range"},
        Refusal{R"([{"do": "edit", "control": "Edit1", "text": "5"}])",
                "Step 1: \"control\" must be one of Edit2 ... Edit7, not \"Edit1\""},
        Refusal{R"([{"do": "edit", "control": "Edit6", "text": 5}])", "Step 1: \"text\" must be a text"},
        Refusal{R"({"mien-recipe": 1, "steps": [{"do": "grayscale"},]})",
                "Not a recipe: parse error at line 1, column 50: syntax error while parsing value - "
                "unexpected ']'; expected '[', '{', or a literal"},
        Refusal{R"( [1, 2])", "Not a recipe: the file must hold one JSON object"},
        Refusal{R"({"steps": []})", "Not a recipe: \"mien-recipe\" is missing"},
        Refusal{R"({"mien-recipe": 2, "steps": []})", "Not a recipe of version 1: \"mien-recipe\" must be 1"},
        Refusal{R"({"mien-recipe": 1, "steps": {"do": "grayscale"}})",
                "Not a recipe: \"steps\" must be a list of steps"}));

}  // namespace
}  // namespace mien
