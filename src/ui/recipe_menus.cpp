#include "ui/recipe_menus.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>

#include "ui/dispatch.h"
#include "ui/edit_menu.h"
#include "ui/tform1.h"

namespace mien::ui {

namespace {

const QString kRecipeFilter = QStringLiteral("Recipes (*.json);;All files (*)");
const QString kMarksFilter = QStringLiteral("Marks as JSON (*.json);;Marks as CSV (*.csv)");

std::optional<std::string> confirmed(const QString& fileName) {
    if (fileName.isEmpty()) return std::nullopt;
    return fileName.toStdString();
}

class PlatformRecipeDialogs : public RecipeDialogs {
public:
    std::optional<std::string> saveRecipe(QWidget* parent) override {
        return confirmed(QFileDialog::getSaveFileName(parent, QStringLiteral("Save recipe"), {}, kRecipeFilter));
    }
    std::optional<std::string> openRecipe(QWidget* parent) override {
        return confirmed(QFileDialog::getOpenFileName(parent, QStringLiteral("Run recipe"), {}, kRecipeFilter));
    }
    std::optional<std::string> exportMarks(QWidget* parent) override {
        return confirmed(
            QFileDialog::getSaveFileName(parent, QStringLiteral("Export marks"), QStringLiteral("marks.json"), kMarksFilter));
    }
};

RecipeDialogs* replacement = nullptr;

QAction* addItem(QMenu& menu, const char* text, const char* name, TForm1& window, void (TForm1::*handler)()) {
    QAction* action = menu.addAction(QString::fromUtf8(text));
    action->setObjectName(QString::fromLatin1(name));
    QObject::connect(action, &QAction::triggered, &window,
                     [&window, handler] { dispatch([&window, handler] { (window.*handler)(); }); });
    return action;
}

}  // namespace

RecipeDialogs& recipeDialogs() {
    static PlatformRecipeDialogs platform;
    return replacement ? *replacement : platform;
}

RecipeDialogs* setRecipeDialogs(RecipeDialogs* dialogs) { return std::exchange(replacement, dialogs); }

UndoAndRecipeMenus addUndoAndRecipeMenus(TForm1& window) {
    auto* edit = new EditMenu(window, [&window] { window.EditUndoClick(); }, [&window] { window.EditRedoClick(); });
    QMenu* recipe = window.menuBar()->addMenu(QStringLiteral("Recipe"));
    recipe->setObjectName(QStringLiteral("RecipeMenu"));
    return {edit, addItem(*recipe, "Save recipe…", "SaveRecipe", window, &TForm1::SaveRecipeClick),
            addItem(*recipe, "Run recipe…", "RunRecipe", window, &TForm1::RunRecipeClick),
            addItem(*recipe, "Export marks…", "ExportMarks", window, &TForm1::ExportMarksClick)};
}

}  // namespace mien::ui
