/*
 * Adds a Photo menu to two windows and carries out its commands: importing a photo, exporting a
 * picture, and making components from a selection or a file. Each command runs through dispatch(),
 * asks its questions through photoDialogs(), and ends without effect when the user cancels. The
 * component commands meet in saveNewComponent(), which settles the name, writes the file and then
 * brings the browsers up to date. Exports share one name prompt, whose last confirmed answer is
 * stored as a property on the window.
 */
#include "ui/photo_menu.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <filesystem>

#include "imaging/components.h"
#include "imaging/paths.h"
#include "raster/failure.h"
#include "raster/photo_io.h"
#include "ui/browser.h"
#include "ui/dialogs.h"
#include "ui/dispatch.h"
#include "ui/forms.h"
#include "ui/pane_widget.h"
#include "ui/photo_dialogs.h"
#include "ui/result_folder.h"
#include "ui/tform1.h"
#include "ui/tform2.h"

namespace mien::ui {

namespace {

QString translated(const char* text) { return QCoreApplication::translate("PhotoMenu", text); }

// Captions are passed untranslated and looked up here, so each needs its QT_TRANSLATE_NOOP mark at
// the call. The handler is copied into the connection, which ends with the menu; what it captures
// by reference must live as long.
template <class Handler>
QAction* addCommand(QMenu& menu, const char* objectName, const char* caption, Handler handler) {
    QAction* action = menu.addAction(translated(caption));
    action->setObjectName(QString::fromLatin1(objectName));
    QObject::connect(action, &QAction::triggered, &menu, [handler] { dispatch(handler); });
    return action;
}

// One row of the export choice: the caption offered, the message when that pane is empty, and the
// pane itself. Both texts are stored untranslated, since the table is built at compile time.
struct PaneChoice {
    const char* caption;
    const char* nothingToExport;
    PaneId pane;
};

constexpr PaneChoice kExportablePanes[] = {
    {QT_TRANSLATE_NOOP("PhotoMenu", "Source pane"),
     QT_TRANSLATE_NOOP("PhotoMenu", "The source pane holds no picture to export: open or import one first"),
     PaneId::Source},
    {QT_TRANSLATE_NOOP("PhotoMenu", "Selection pane"),
     QT_TRANSLATE_NOOP("PhotoMenu", "The selection pane holds no picture to export: open or import one first"),
     PaneId::Selection},
    {QT_TRANSLATE_NOOP("PhotoMenu", "Result pane"),
     QT_TRANSLATE_NOOP("PhotoMenu", "The result pane holds no picture to export: open or import one first"),
     PaneId::Result},
    {QT_TRANSLATE_NOOP("PhotoMenu", "Binarization pane"),
     QT_TRANSLATE_NOOP("PhotoMenu", "The binarization pane holds no picture to export: open or import one first"),
     PaneId::Binarization},
};

// Each window's export dialog starts where results go, then on the name it confirmed last, which
// the window keeps.
std::optional<std::string> askExportName(QWidget& window) {
    static constexpr const char* kLastExport = "lastExportName";
    // Form1 may be null, in which case no photo name is given to the start folder's calculation.
    const std::string photo = Form1 ? Form1->openPictureFileName() : std::string();
    const std::string last = window.property(kLastExport).toString().toStdString();
    std::optional<std::string> fileName = photoDialogs().exportPicture(&window, resultDialogStart(last, photo));
    // Stored only on confirmation, so cancelling keeps the earlier name for next time.
    if (fileName) window.setProperty(kLastExport, QString::fromStdString(*fileName));
    return fileName;
}

void importPhoto(TForm1& window) {
    const std::optional<std::string> fileName = photoDialogs().openPhoto(&window);
    if (!fileName) return;
    importPhotoFile(window, *fileName);
}

void exportPanePicture(TForm1& window) {
    QStringList captions;
    // Captions are added in table order because the chosen index is used directly on the table:
    // index 2 is the result pane.
    for (const PaneChoice& choice : kExportablePanes) captions << translated(choice.caption);
    const std::optional<int> chosen =
        photoDialogs().choose(&window, translated(QT_TRANSLATE_NOOP("PhotoMenu", "Export which picture?")), captions);
    // The range check matters because choose() can be answered by a replacement, and the Qt one
    // gives -1 for a text it cannot find.
    if (!chosen || *chosen < 0 || *chosen >= captions.size()) return;
    const PaneChoice& choice = kExportablePanes[*chosen];
    const Bitmap* bitmap = window.workbench().pane(choice.pane).picture.bitmap();
    // Checked before the file dialog, so the user is not asked for a name when there is nothing to
    // write.
    if (!bitmap || bitmap->empty()) throw Failure(translated(choice.nothingToExport).toStdString());
    if (const std::optional<std::string> fileName = askExportName(window)) savePhoto(*bitmap, *fileName);
}

// The picture's own name as a component when that is free, else the next free feature name.
std::string suggestedName(const std::string& suggestion) {
    std::error_code error;
    // The error_code form of exists() does not throw; if the folder cannot be examined it returns
    // false and the suggestion is taken as free.
    if (!suggestion.empty() && !std::filesystem::exists(ComponentDir() / suggestion, error)) return suggestion;
    return freeComponentName(ComponentDir());
}

// Every browser lists the folder again; the first one selects the new component, ready to drag.
void showNewComponent(const std::string& fileName) {
    for (ComponentBrowser* browser : std::initializer_list<ComponentBrowser*>{Form3, Form4, Form5}) {
        // These window pointers can be null, so a browser that does not exist is passed over.
        if (!browser) continue;
        // The list must be read again before the search, or the file just saved would not be in
        // it.
        browser->FormCreate();
        const QList<QListWidgetItem*> items =
            browser->ListView1->findItems(QString::fromStdString(fileName), Qt::MatchExactly);
        // Each browser whose list has an item of exactly this name makes it current; if several
        // match, it takes the first.
        if (!items.isEmpty()) browser->ListView1->setCurrentItem(items.front());
    }
}

void importComponent(TForm1& window) {
    const std::optional<std::string> fileName = photoDialogs().openPhoto(&window);
    if (!fileName) return;
    // The photo is read before a name is asked for, so the name dialog comes up only once there is
    // a picture to save.
    const Bitmap component = loadPhoto(*fileName);
    // Only the last extension is replaced: "/tmp/leaf.big.png" suggests "leaf.big.bmp".
    saveNewComponent(&window, component, std::filesystem::path(*fileName).stem().string() + ".bmp");
}

}  // namespace

void importPhotoFile(TForm1& window, const std::string& fileName) {
    // The import runs as a recipe step of the window instead of loading the picture here, so
    // callers with a file name at hand take the same path as the menu.
    window.perform(RecipeStep::withFile(RecipeStep::Kind::Import, fileName));
}

// The main window's menu. Its handlers hold a reference to the window, whose own menu bar carries
// the menu.
void addPhotoMenu(TForm1& window) {
    QMenu* menu = window.menuBar()->addMenu(translated(QT_TRANSLATE_NOOP("PhotoMenu", "Photo")));
    menu->setObjectName(QStringLiteral("Photo1"));
    QAction* import = addCommand(*menu, "ImportPhoto1", QT_TRANSLATE_NOOP("PhotoMenu", "Import photo..."),
                                 [&window] { importPhoto(window); });
    import->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    addCommand(*menu, "ExportPicture1", QT_TRANSLATE_NOOP("PhotoMenu", "Export picture..."),
               [&window] { exportPanePicture(window); });
    addCommand(*menu, "ComponentFromBox1", QT_TRANSLATE_NOOP("PhotoMenu", "Make component from box"),
               [&window] { saveNewComponent(&window, window.workbench().boxComponent()); });
    addCommand(*menu, "ComponentFromRegion1", QT_TRANSLATE_NOOP("PhotoMenu", "Make component from region"),
               [&window] { saveNewComponent(&window, window.workbench().regionComponent()); });
    addCommand(*menu, "ImportComponent1", QT_TRANSLATE_NOOP("PhotoMenu", "Import component..."),
               [&window] { importComponent(window); });
}

// Saves a component under a name the user confirms; the suggestion may be empty or already taken.
// Cancelling the name or declining the replacement leaves the folder and the browsers as they
// were.
void saveNewComponent(QWidget* parent, const Bitmap& component, const std::string& suggestion) {
    const std::optional<std::string> typed = photoDialogs().componentName(parent, suggestedName(suggestion));
    if (!typed) return;
    // The existence check, the question and the save all use this converted name and not the typed
    // text, so that they speak of the same file.
    const std::string fileName = componentFileName(*typed);
    std::error_code error;
    if (std::filesystem::exists(ComponentDir() / fileName, error) && !photoDialogs().confirmReplace(parent, fileName))
        return;
    saveComponent(component, ComponentDir(), fileName);
    // Comes after the save, because the browsers find the new component by listing the folder.
    showNewComponent(fileName);
}

// The second window's menu has exports only; the two commands differ just in the flag passed to
// exportCanvas().
void addPhotoMenu(TForm2& window) {
    QMenu* menu = window.MainMenu1->addMenu(translated(QT_TRANSLATE_NOOP("PhotoMenu", "Photo")));
    menu->setObjectName(QStringLiteral("Photo1"));
    addCommand(*menu, "ExportPicture1", QT_TRANSLATE_NOOP("PhotoMenu", "Export picture..."),
               [&window] { exportCanvas(window, false); });
    addCommand(*menu, "ExportTransparent1", QT_TRANSLATE_NOOP("PhotoMenu", "Export picture with transparent background..."),
               [&window] { exportCanvas(window, true); });
}

void exportCanvas(TForm2& window, bool transparentBackground) {
    const std::optional<std::string> fileName = askExportName(window);
    if (!fileName) return;
    const Bitmap* canvas = window.Image2->pane().picture.bitmap();
    if (!canvas) return;  // the canvas is made when the window is created
    // Left empty, no background colour is handed to savePhoto(); otherwise it is the canvas's own
    // transparent colour, the same key that toQImage() hides on screen.
    std::optional<TColor> background;
    if (transparentBackground) background = canvas->transparentColor();
    savePhoto(*canvas, *fileName, background);
}

}  // namespace mien::ui
