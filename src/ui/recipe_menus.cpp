#include "ui/recipe_menus.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>

#include "ui/dispatch.h"
#include "ui/edit_menu.h"
#include "ui/tform1.h"

namespace mien::ui {

namespace {

QString translated(const char* text) { return QCoreApplication::translate("RecipeMenu", text); }

// The filters' patterns stay out of the translated texts.
QString recipeFilter() {
    return translated(QT_TRANSLATE_NOOP("RecipeMenu", "Recipes")) + QStringLiteral(" (*.json);;") +
           translated(QT_TRANSLATE_NOOP("RecipeMenu", "All files")) + QStringLiteral(" (*)");
}
QString marksFilter() {
    return translated(QT_TRANSLATE_NOOP("RecipeMenu", "Marks as JSON")) + QStringLiteral(" (*.json);;") +
           translated(QT_TRANSLATE_NOOP("RecipeMenu", "Marks as CSV")) + QStringLiteral(" (*.csv)");
}

std::optional<std::string> confirmed(const QString& fileName) {
    if (fileName.isEmpty()) return std::nullopt;
    return fileName.toStdString();
}

class PlatformRecipeDialogs : public RecipeDialogs {
public:
    std::optional<std::string> saveRecipe(QWidget* parent) override {
        return confirmed(QFileDialog::getSaveFileName(
            parent, translated(QT_TRANSLATE_NOOP("RecipeMenu", "Save recipe")), {}, recipeFilter()));
    }
    std::optional<std::string> openRecipe(QWidget* parent) override {
        return confirmed(QFileDialog::getOpenFileName(
            parent, translated(QT_TRANSLATE_NOOP("RecipeMenu", "Run recipe")), {}, recipeFilter()));
    }
    std::optional<std::string> exportMarks(QWidget* parent) override {
        return confirmed(QFileDialog::getSaveFileName(parent, translated(QT_TRANSLATE_NOOP("RecipeMenu", "Export marks")),
                                                      QStringLiteral("marks.json"), marksFilter()));
    }
};

RecipeDialogs* replacement = nullptr;

QAction* addItem(QMenu& menu, const char* text, const char* name, TForm1& window, void (TForm1::*handler)()) {
    QAction* action = menu.addAction(translated(text));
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
    QMenu* recipe = window.menuBar()->addMenu(translated(QT_TRANSLATE_NOOP("RecipeMenu", "Recipe")));
    recipe->setObjectName(QStringLiteral("RecipeMenu"));
    return {edit,
            addItem(*recipe, QT_TRANSLATE_NOOP("RecipeMenu", "Save recipe…"), "SaveRecipe", window,
                    &TForm1::SaveRecipeClick),
            addItem(*recipe, QT_TRANSLATE_NOOP("RecipeMenu", "Run recipe…"), "RunRecipe", window,
                    &TForm1::RunRecipeClick),
            addItem(*recipe, QT_TRANSLATE_NOOP("RecipeMenu", "Export marks…"), "ExportMarks", window,
                    &TForm1::ExportMarksClick)};
}

}  // namespace mien::ui
