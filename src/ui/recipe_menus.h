#pragma once
#include <optional>
#include <string>
#include <vector>

class QAction;
class QWidget;

namespace mien::ui {

class EditMenu;
class TForm1;

// The dialogs of the Recipe menu behind an interface that tests answer. The file dialogs return
// the confirmed file name, or nothing when the user cancels; those that write start at `start`
// (a folder ending in '/', or the name confirmed last) and ask before replacing a file.
class RecipeDialogs {
public:
    virtual ~RecipeDialogs() = default;
    virtual std::optional<std::string> saveRecipe(QWidget* parent, const std::string& start) = 0;
    virtual std::optional<std::string> openRecipe(QWidget* parent) = 0;
    // marks.json, or the CSV when the name ends in .csv
    virtual std::optional<std::string> exportMarks(QWidget* parent, const std::string& start) = 0;
    enum class RecipePhoto { Open, Own };
    // Whether a recipe that brings its own photo in runs on the photo open in the window instead;
    // nothing when the user cancels.
    virtual std::optional<RecipePhoto> choosePhoto(QWidget* parent, const std::string& openPhoto,
                                                   const std::string& recipePhoto) = 0;
    // Whether the recipe may replace these existing files.
    virtual bool confirmReplace(QWidget* parent, const std::vector<std::string>& files) = 0;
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
