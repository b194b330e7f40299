#pragma once
#include <optional>
#include <string>

class QAction;
class QWidget;

namespace mien::ui {

class EditMenu;
class TForm1;

// The file dialogs of the Recipe menu behind an interface that tests answer. Each returns the
// confirmed file name, or nothing when the user cancels.
class RecipeDialogs {
public:
    virtual ~RecipeDialogs() = default;
    virtual std::optional<std::string> saveRecipe(QWidget* parent) = 0;
    virtual std::optional<std::string> openRecipe(QWidget* parent) = 0;
    // marks.json, or the CSV when the name ends in .csv
    virtual std::optional<std::string> exportMarks(QWidget* parent) = 0;
};

RecipeDialogs& recipeDialogs();
// Replaces the dialogs (nullptr restores the real ones). Returns the previous replacement.
RecipeDialogs* setRecipeDialogs(RecipeDialogs* dialogs);

// The menus the main window appends after its five: "Edit" and "Recipe".
struct UndoAndRecipeMenus {
    EditMenu* edit;
    QAction* saveRecipe;
    QAction* runRecipe;
    QAction* exportMarks;
};

// Builds the two menus, bound to the window's handlers.
UndoAndRecipeMenus addUndoAndRecipeMenus(TForm1& window);

}  // namespace mien::ui
