/*
 * Gives the controls and menu items of the program's windows their tooltips and status-bar texts
 * from tables keyed by object name. addDesktopAids() goes through the windows that exist and hands
 * each one, with its table, to applyHints(), which finds the named objects, translates the texts
 * and lets applyHint() set them as the kind of object requires. The main and composition windows
 * also get a status bar to show the texts in. The windows and their menus have to be complete
 * before this runs, because a name that is not found is passed over silently.
 */
#include "ui/hints.h"

#include <span>

#include <QAction>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QStatusBar>
#include <QWidget>

#include "ui/browser.h"
#include "ui/forms.h"
#include "ui/preferences.h"
#include "ui/tform1.h"
#include "ui/tform2.h"

namespace mien::ui {

namespace {

// A control or menu item by object name, and the text of its tooltip and status-bar hint.
struct Hint {
    // Must match the object name exactly, including case. Names need to be unique only within one
    // window, as each table is applied to its own window: Button1 clears the landmark list in the
    // main window but shows the component browser in the composition window.
    const char* control;
    // The English text is also the translation key. QT_TRANSLATE_NOOP only marks the literal for
    // extraction; applyHints() does the lookup, in the same "Hints" context. Rewording an entry
    // therefore detaches it from its existing translation, and the English text appears until the
    // translation is updated too.
    const char* text;
};

// The table also covers items of menus built elsewhere, such as EditUndo from EditMenu and
// DetectFeatures1 from EyeTools, so renaming an object there means renaming it here. Undo1 and
// EditUndo are different commands: the first loads the last opened file again, the second takes
// back one step. Some texts are repeated on purpose-built pairs of labels, for instance Label2 and
// Label5 for red, so the same hint appears over either one.
constexpr Hint kMainWindowHints[] = {
    {"File1", QT_TRANSLATE_NOOP("Hints", "Open and save pictures, end the program")},
    {"Open1",
     QT_TRANSLATE_NOOP("Hints",
                       "Open a picture (BMP, icon, metafile) into the source pane and the 240 x 320 working "
                       "frame")},
    {"Save1", QT_TRANSLATE_NOOP("Hints", "Save the manual binarization result to a picture file")},
    {"Exit1", QT_TRANSLATE_NOOP("Hints", "End the program")},
    {"N1",
     QT_TRANSLATE_NOOP("Hints", "Save the facial-feature selection result (with its Bezier outline) to a picture file")},
    {"Action1", QT_TRANSLATE_NOOP("Hints", "Whole-picture operations")},
    {"ColorReverse1",
     QT_TRANSLATE_NOOP("Hints", "Reverse the colours of the source picture into the selection pane")},
    {"GrayScale1", QT_TRANSLATE_NOOP("Hints", "Grey version of the source picture into the selection pane")},
    {"LPF1", QT_TRANSLATE_NOOP("Hints", "Smooth the source pane with a 3 x 3 box low-pass filter")},
    {"Undo1",
     QT_TRANSLATE_NOOP("Hints", "Load the last opened file into the source pane again, undoing filters and boxes")},
    {"SkinSegmentation1", QT_TRANSLATE_NOOP("Hints", "Keep the skin-coloured pixels of the source picture")},
    {"SkinColorSegmentation1",
     QT_TRANSLATE_NOOP("Hints", "Skin-colour segmentation by the HSV rule into the selection pane")},
    {"YCbCr1", QT_TRANSLATE_NOOP("Hints", "Skin-colour segmentation by the YCbCr rule into the selection pane")},
    {"Edge1", QT_TRANSLATE_NOOP("Hints", "Edge maps")},
    {"SobelsEdgeSetection1",
     QT_TRANSLATE_NOOP("Hints", "Horizontal Sobel edge map of the source picture into the selection pane")},
    {"Feature1", QT_TRANSLATE_NOOP("Hints", "The composition window and the Bezier outline")},
    {"OpenForm", QT_TRANSLATE_NOOP("Hints", "Show the composition window, where a cartoon face is put together")},
    {"N2", QT_TRANSLATE_NOOP("Hints", "Draw a white Bezier outline through the landmarks into the result pane")},
    {"Image1",
     QT_TRANSLATE_NOOP("Hints",
                       "Source pane: the picture at full size, its colour under the pointer shown on the left. "
                       "Click twice to mark a box: upper-left corner, then lower-right")},
    {"GroupBox5", QT_TRANSLATE_NOOP("Hints", "Source pane: the opened picture at full size")},
    {"Image2", QT_TRANSLATE_NOOP("Hints", "Selection pane: the working frame. Click to add a landmark")},
    {"GroupBox4", QT_TRANSLATE_NOOP("Hints", "Selection pane: the working frame after the last operation")},
    {"Image4",
     QT_TRANSLATE_NOOP("Hints", "Result pane: the working frame with the Bezier outline; saved by Save selection range")},
    {"GroupBox3", QT_TRANSLATE_NOOP("Hints", "Result pane: the working frame with the Bezier outline")},
    {"Image3",
     QT_TRANSLATE_NOOP("Hints",
                       "Binarization pane: the selection pane under the threshold. Click to set the region-grow "
                       "seed")},
    {"GroupBox6", QT_TRANSLATE_NOOP("Hints", "Binarization pane: the selection pane under the threshold")},
    {"ScrollBox1", QT_TRANSLATE_NOOP("Hints", "Source pane: the opened picture at full size")},
    {"Label2", QT_TRANSLATE_NOOP("Hints", "Red of the source pixel under the pointer")},
    {"Label3", QT_TRANSLATE_NOOP("Hints", "Green of the source pixel under the pointer")},
    {"Label4", QT_TRANSLATE_NOOP("Hints", "Blue of the source pixel under the pointer")},
    {"Label1", QT_TRANSLATE_NOOP("Hints", "Luma Y of the source pixel under the pointer")},
    {"Label14", QT_TRANSLATE_NOOP("Hints", "Chroma Cb of the source pixel under the pointer")},
    {"Label15", QT_TRANSLATE_NOOP("Hints", "Chroma Cr of the source pixel under the pointer")},
    {"Label8", QT_TRANSLATE_NOOP("Hints", "The pointer's position on the source pane")},
    {"Label11", QT_TRANSLATE_NOOP("Hints", "The pointer's position on the source pane")},
    {"Label12", QT_TRANSLATE_NOOP("Hints", "The pointer's position on the source pane")},
    {"Label13", QT_TRANSLATE_NOOP("Hints", "The pointer's position on the source pane")},
    {"Label19", QT_TRANSLATE_NOOP("Hints", "The binarization threshold")},
    {"Label5", QT_TRANSLATE_NOOP("Hints", "Red of the source pixel under the pointer")},
    {"Label6", QT_TRANSLATE_NOOP("Hints", "Green of the source pixel under the pointer")},
    {"Label7", QT_TRANSLATE_NOOP("Hints", "Blue of the source pixel under the pointer")},
    {"Label16", QT_TRANSLATE_NOOP("Hints", "Luma Y of the source pixel under the pointer")},
    {"Label17", QT_TRANSLATE_NOOP("Hints", "Chroma Cb of the source pixel under the pointer")},
    {"Label18", QT_TRANSLATE_NOOP("Hints", "Chroma Cr of the source pixel under the pointer")},
    {"Label9", QT_TRANSLATE_NOOP("Hints", "X of the pointer on the source pane")},
    {"Label10", QT_TRANSLATE_NOOP("Hints", "Y of the pointer on the source pane")},
    {"ScrollBar1",
     QT_TRANSLATE_NOOP("Hints",
                       "Binarization threshold: each move binarizes the selection pane into the binarization "
                       "pane and writes the working frame file")},
    {"Edit1", QT_TRANSLATE_NOOP("Hints", "The binarization threshold")},
    {"GroupBox1", QT_TRANSLATE_NOOP("Hints", "Upper-left corner of the box: the first click on the source pane")},
    {"Edit2", QT_TRANSLATE_NOOP("Hints", "X of the box's upper-left corner")},
    {"Edit3", QT_TRANSLATE_NOOP("Hints", "Y of the box's upper-left corner")},
    {"GroupBox2", QT_TRANSLATE_NOOP("Hints", "Lower-right corner of the box: the second click on the source pane")},
    {"Edit4", QT_TRANSLATE_NOOP("Hints", "X of the box's lower-right corner")},
    {"Edit5", QT_TRANSLATE_NOOP("Hints", "Y of the box's lower-right corner")},
    {"Edit6", QT_TRANSLATE_NOOP("Hints", "X of the region-grow seed: click on the binarization pane")},
    {"Edit7", QT_TRANSLATE_NOOP("Hints", "Y of the region-grow seed: click on the binarization pane")},
    {"Button2",
     QT_TRANSLATE_NOOP("Hints", "Grow the dark region around the seed and write the region-grow result file")},
    {"ListBox1", QT_TRANSLATE_NOOP("Hints", "The landmarks clicked on the selection pane")},
    {"Button1", QT_TRANSLATE_NOOP("Hints", "Clear the landmark list")},
    {"EditMenu", QT_TRANSLATE_NOOP("Hints", "Undo and redo the window's commands")},
    {"EditUndo", QT_TRANSLATE_NOOP("Hints", "Take back the last command: panes, lists, edits and working files")},
    {"EditRedo", QT_TRANSLATE_NOOP("Hints", "Do again the command taken back last")},
    {"RecipeMenu", QT_TRANSLATE_NOOP("Hints", "Record the steps of an experiment, replay them, export the marks")},
    {"SaveRecipe", QT_TRANSLATE_NOOP("Hints", "Save the steps that made the current state as a recipe file (JSON)")},
    {"RunRecipe", QT_TRANSLATE_NOOP("Hints", "Run the steps of a recipe file on the open photo or on the photo it names")},
    {"ExportMarks", QT_TRANSLATE_NOOP("Hints", "Write the box, landmarks and seed as JSON, or as CSV by the name's extension")},
    {"Photo1", QT_TRANSLATE_NOOP("Hints", "Photos in, pictures out, features into components")},
    {"ImportPhoto1", QT_TRANSLATE_NOOP("Hints", "Open a PNG, JPEG, TIFF, WebP, GIF or BMP photo as Open opens a picture")},
    {"ExportPicture1", QT_TRANSLATE_NOOP("Hints", "Save a pane's picture as PNG, JPEG, TIFF or WebP by the name's extension")},
    {"ComponentFromBox1", QT_TRANSLATE_NOOP("Hints", "Cut the marked box from the opened picture into the component folder")},
    {"ComponentFromRegion1", QT_TRANSLATE_NOOP("Hints", "Cut the grown region from the frame into the component folder")},
    {"ImportComponent1", QT_TRANSLATE_NOOP("Hints", "Copy a photo into the component folder as a component")},
    {"Tools1", QT_TRANSLATE_NOOP("Hints", "Detection, the threshold histogram and the magnifier")},
    {"DetectFeatures1", QT_TRANSLATE_NOOP("Hints", "Find the face, eyes and mouth and mark them as box and landmarks")},
    {"ThresholdHistogram1", QT_TRANSLATE_NOOP("Hints", "Show the selection pane's luminance histogram; click to set the threshold")},
    {"Magnifier1", QT_TRANSLATE_NOOP("Hints", "Magnify the area under the pointer; clicks act on the pane's pixel")},
};

// Many names here also occur in the main window's table with another meaning: Image2 is the
// selection pane there and the canvas here. The Edit menu entries carry the same texts in both
// tables, and since text and context are equal they share one translation.
constexpr Hint kCompositionWindowHints[] = {
    {"Close1", QT_TRANSLATE_NOOP("Hints", "Save the canvas, close this window")},
    {"SaveEachImage1", QT_TRANSLATE_NOOP("Hints", "Save the cartoon face on the canvas to a picture file")},
    {"CloseThisWindow1", QT_TRANSLATE_NOOP("Hints", "Hide this window; it keeps its canvas")},
    {"Button1", QT_TRANSLATE_NOOP("Hints", "Show the component browser")},
    {"Button2", QT_TRANSLATE_NOOP("Hints", "Show the component browser")},
    {"Button3", QT_TRANSLATE_NOOP("Hints", "Show the component browser")},
    {"GroupBox1", QT_TRANSLATE_NOOP("Hints", "Preliminary result")},
    {"Image1", QT_TRANSLATE_NOOP("Hints", "Preliminary result")},
    {"GroupBox2", QT_TRANSLATE_NOOP("Hints", "Composition canvas: the cartoon face")},
    {"Image2",
     QT_TRANSLATE_NOOP("Hints", "Composition canvas. Drag a component onto the canvas, then click to stamp")},
    {"ScrollBox1",
     QT_TRANSLATE_NOOP("Hints", "The component that each click on the canvas stamps, without its background colour")},
    {"Image3",
     QT_TRANSLATE_NOOP("Hints", "The component that each click on the canvas stamps, without its background colour")},
    {"EditMenu", QT_TRANSLATE_NOOP("Hints", "Undo and redo the window's commands")},
    {"EditUndo", QT_TRANSLATE_NOOP("Hints", "Take back the last command: panes, lists, edits and working files")},
    {"EditRedo", QT_TRANSLATE_NOOP("Hints", "Do again the command taken back last")},
    {"Photo1", QT_TRANSLATE_NOOP("Hints", "Export the canvas as a picture")},
    {"ExportPicture1", QT_TRANSLATE_NOOP("Hints", "Save the canvas as PNG, JPEG, TIFF or WebP by the name's extension")},
    {"ExportTransparent1", QT_TRANSLATE_NOOP("Hints", "Save the canvas as PNG with its background colour made transparent")},
};

// One table serves all three browser windows, Form3 to Form5, so a name listed here should mean
// the same in each of them.
constexpr Hint kBrowserHints[] = {
    {"GroupBox1", QT_TRANSLATE_NOOP("Hints", "The component pictures of the data root's eyebrow100 folder")},
    {"ListView1", QT_TRANSLATE_NOOP("Hints", "Drag a component onto the canvas, then click to stamp")},
};

// The object's runtime type decides where the text goes. The menu test has to come before the
// widget test, because a QMenu is a QWidget too: taken as a plain widget, its text would land on
// the popup instead of on the entry that opens it. An object that is neither action, menu nor
// widget is left unchanged.
void applyHint(QObject& control, const QString& text) {
    if (auto* action = qobject_cast<QAction*>(&control)) {
        action->setToolTip(text);
        action->setStatusTip(text);
    } else if (auto* menu = qobject_cast<QMenu*>(&control)) {
        // Qt menus do not show the tooltips of their items unless told to. A menu therefore needs
        // an entry of its own in the table for its items' tooltips to appear: the Tools1 entry is
        // what makes the tooltip of DetectFeatures1 visible. Status texts do not depend on this.
        menu->setToolTipsVisible(true);
        // The menu's action is the entry that stands for it in the menu bar or in a parent menu,
        // which is what the pointer rests on before the menu opens.
        menu->menuAction()->setToolTip(text);
        menu->menuAction()->setStatusTip(text);
    } else if (auto* widget = qobject_cast<QWidget*>(&control)) {
        widget->setToolTip(text);
        widget->setStatusTip(text);
    }
}

// Texts are translated at the moment of the call, so the translator has to be installed
// beforehand; a later change of language does not reach hints already set.
void applyHints(QWidget& window, std::span<const Hint> hints) {
    // The search covers the window's children at every depth and gives null for an unknown name. A
    // misspelt entry thus causes no error, only a missing hint.
    for (const Hint& hint : hints)
        if (QObject* control = window.findChild<QObject*>(QString::fromLatin1(hint.control)))
            applyHint(*control, QCoreApplication::translate("Hints", hint.text));
}

// The status bar takes its height from the bottom of the window, which grows by as much.
void addStatusBar(QMainWindow& window) {
    // QMainWindow creates the bar on the first call and returns the same one afterwards.
    QStatusBar* bar = window.statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    // The size hint is used because a newly made bar has not been laid out and has no final height
    // yet. With a window 600 high and a hint of 22, the window becomes 622. Every call adds the
    // height again, so this should run once per window.
    window.resize(window.width(), window.height() + bar->sizeHint().height());
}

}  // namespace

// The window's menus must already be in its bar, or their entries in the table find nothing.
void addMainWindowHints(QMainWindow& window) {
    applyHints(window, kMainWindowHints);
    addStatusBar(window);
}

void addCompositionWindowHints(QMainWindow& window) {
    applyHints(window, kCompositionWindowHints);
    addStatusBar(window);
}

// Sets the texts only; no status bar is added and the browser keeps its size.
void addBrowserHints(QWidget& browser) { applyHints(browser, kBrowserHints); }

// Call this once, after the windows have been created: a null pointer skips its window, and a
// second call would enlarge the main and composition windows again.
void addDesktopAids() {
    if (Form1) {
        addMainWindowHints(*Form1);
        // Comes after the hints, whose table has no entry for the settings menu, so that menu gets
        // no text from here.
        addPreferencesMenu(*Form1);
    }
    if (Form2) addCompositionWindowHints(*Form2);
    // The casts give the three unrelated pointer types one common type for the list. They need the
    // full class definitions, and a null pointer stays null, so the check in the loop still works.
    for (QWidget* browser : {static_cast<QWidget*>(Form3), static_cast<QWidget*>(Form4), static_cast<QWidget*>(Form5)})
        if (browser) addBrowserHints(*browser);
}

}  // namespace mien::ui
