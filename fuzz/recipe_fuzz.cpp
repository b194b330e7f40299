// The recipe reader on fuzzed text. Reading either refuses the text with a RecipeError or gives a
// recipe that its written form reads back as.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "workbench/recipe.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    mien::Recipe recipe;
    try {
        recipe = mien::parseRecipe(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const mien::RecipeError&) {
        return 0;
    }
    if (mien::parseRecipe(mien::recipeJson(recipe)) != recipe) std::abort();
    return 0;
}
