/*
 * Builds the Recipe menu, has the Edit menu made, and supplies the dialogs the recipe commands ask
 * their questions with. A menu click goes through dispatch to a TForm1 handler. Callers get their
 * dialogs from recipeDialogs(), which prefers the object installed by setRecipeDialogs over the Qt
 * one. The file dialogs' answers pass through confirmed, so a cancel arrives as nullopt and not as
 * an empty name.
 */
#include "ui/recipe_menus.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>

#include "ui/dispatch.h"
#include "ui/edit_menu.h"
#include "ui/tform1.h"

namespace mien::ui {

namespace {

// QT_TRANSLATE_NOOP only marks a literal for extraction; the lookup happens here at run time,
// under the same context name.
QString translated(const char* text) { return QCoreApplication::translate("RecipeMenu", text); }

// The filters' patterns stay out of the translated texts.
QString recipeFilter() {
    // Untranslated, this gives "Recipes (*.json);;All files (*)", where ";;" separates the
    // filters.
    return translated(QT_TRANSLATE_NOOP("RecipeMenu", "Recipes")) + QStringLiteral(" (*.json);;") +
           translated(QT_TRANSLATE_NOOP("RecipeMenu", "All files")) + QStringLiteral(" (*)");
}
QString marksFilter() {
    return translated(QT_TRANSLATE_NOOP("RecipeMenu", "Marks as JSON")) + QStringLiteral(" (*.json);;") +
           translated(QT_TRANSLATE_NOOP("RecipeMenu", "Marks as CSV")) + QStringLiteral(" (*.csv)");
}

// Qt's file dialogs report a cancel as an empty name.
std::optional<std::string> confirmed(const QString& fileName) {
    if (fileName.isEmpty()) return std::nullopt;
    return fileName.toStdString();
}

// The real dialogs, each blocking until the user answers. The class holds no state, so a single
// shared instance is enough.
class PlatformRecipeDialogs : public RecipeDialogs {
public:
    std::optional<std::string> saveRecipe(QWidget* parent, const std::string& start) override {
        // A start ending in '/' only selects the folder, while a full name is offered for reuse.
        return confirmed(QFileDialog::getSaveFileName(parent, translated(QT_TRANSLATE_NOOP("RecipeMenu", "Save recipe")),
                                                      QString::fromStdString(start), recipeFilter()));
    }
    std::optional<std::string> openRecipe(QWidget* parent) override {
        return confirmed(QFileDialog::getOpenFileName(
            parent, translated(QT_TRANSLATE_NOOP("RecipeMenu", "Run recipe")), {}, recipeFilter()));
    }
    // A folder to start in is offered the name marks.json.
    std::optional<std::string> exportMarks(QWidget* parent, const std::string& start) override {
        // "/home/me/" becomes "/home/me/marks.json", while "/home/me/set.csv" is offered
        // unchanged.
        const QString name = start.ends_with('/') ? QString::fromStdString(start + "marks.json")
                                                  : QString::fromStdString(start);
        return confirmed(QFileDialog::getSaveFileName(
            parent, translated(QT_TRANSLATE_NOOP("RecipeMenu", "Export marks")), name, marksFilter()));
    }
    std::optional<RecipePhoto> choosePhoto(QWidget* parent, const std::string& openPhoto,
                                           const std::string& recipePhoto) override {
        QMessageBox box(QMessageBox::Question, translated(QT_TRANSLATE_NOOP("RecipeMenu", "Run recipe")),
                        translated(QT_TRANSLATE_NOOP("RecipeMenu", "Run the recipe on which photo?")),
                        QMessageBox::Cancel, parent);
        // Both names go into one arg call, so a "%2" in the first path is not taken for a place to
        // fill.
        box.setInformativeText(translated(QT_TRANSLATE_NOOP("RecipeMenu", "Open photo: %1\nThe recipe's photo: %2"))
                                   .arg(QString::fromStdString(openPhoto), QString::fromStdString(recipePhoto)));
        QPushButton* open = box.addButton(translated(QT_TRANSLATE_NOOP("RecipeMenu", "The open photo")),
                                          QMessageBox::AcceptRole);
        QPushButton* own = box.addButton(translated(QT_TRANSLATE_NOOP("RecipeMenu", "The recipe's photo")),
                                         QMessageBox::AcceptRole);
        box.setDefaultButton(open);
        box.exec();
        // Both buttons have AcceptRole, so the answer is told by comparing the button pointers and
        // not by role.
        if (box.clickedButton() == open) return RecipePhoto::Open;
        if (box.clickedButton() == own) return RecipePhoto::Own;
        // Cancel, Escape and closing the box end here, as Cancel is the box's escape button.
        return std::nullopt;
    }
    bool confirmReplace(QWidget* parent, const std::vector<std::string>& files) override {
        QStringList names;
        for (const std::string& file : files) names << QString::fromStdString(file);
        const QString question =
            translated(QT_TRANSLATE_NOOP("RecipeMenu", "The recipe saves over these files:\n%1\nReplace them?"))
                .arg(names.join(QLatin1Char('\n')));
        // No is the default button, so pressing Enter keeps the files; only an explicit Yes allows
        // replacing them.
        return QMessageBox::question(parent, translated(QT_TRANSLATE_NOOP("RecipeMenu", "Run recipe")), question,
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    }
};

// Not owned: whoever installs an object must keep it alive until another one, or nullptr, takes
// its place.
RecipeDialogs* replacement = nullptr;

// `text` is the marked but untranslated literal, translated here, and `name` becomes the object
// name, which stays the same in every language.
QAction* addItem(QMenu& menu, const char* text, const char* name, TForm1& window, void (TForm1::*handler)()) {
    QAction* action = menu.addAction(translated(text));
    action->setObjectName(QString::fromLatin1(name));
    // The lambda copies the member pointer but refers to the window; as the context object, the
    // window ends the connection when it is destroyed.
    QObject::connect(action, &QAction::triggered, &window,
                     [&window, handler] { dispatch([&window, handler] { (window.*handler)(); }); });
    return action;
}

}  // namespace

// The replacement is looked up on each call, so a reference kept from an earlier call does not
// follow a later change.
RecipeDialogs& recipeDialogs() {
    static PlatformRecipeDialogs platform;
    return replacement ? *replacement : platform;
}

// Handing back the previous pointer lets a caller restore it afterwards, also when replacements
// are nested.
RecipeDialogs* setRecipeDialogs(RecipeDialogs* dialogs) { return std::exchange(replacement, dialogs); }

UndoAndRecipeMenus addUndoAndRecipeMenus(TForm1& window) {
    auto* edit = new EditMenu(window, [&window] { window.EditUndoClick(); }, [&window] { window.EditRedoClick(); });
    QMenu* recipe = window.menuBar()->addMenu(translated(QT_TRANSLATE_NOOP("RecipeMenu", "Recipe")));
    recipe->setObjectName(QStringLiteral("RecipeMenu"));
    // A braced list is evaluated left to right, so this order is also the order of the menu items.
    // It must match the fields of UndoAndRecipeMenus too: three of them are QAction*, and a swap
    // would still compile.
    return {edit,
            addItem(*recipe, QT_TRANSLATE_NOOP("RecipeMenu", "Save recipe…"), "SaveRecipe", window,
                    &TForm1::SaveRecipeClick),
            addItem(*recipe, QT_TRANSLATE_NOOP("RecipeMenu", "Run recipe…"), "RunRecipe", window,
                    &TForm1::RunRecipeClick),
            addItem(*recipe, QT_TRANSLATE_NOOP("RecipeMenu", "Export marks…"), "ExportMarks", window,
                    &TForm1::ExportMarksClick)};
}

}  // namespace mien::ui
