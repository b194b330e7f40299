#pragma once
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QMainWindow>

#include "ui/recipe_menus.h"
#include "workbench/session.h"
#include "workbench/workbench.h"

class QLineEdit;

namespace Ui {
class TForm1;
}

namespace mien::ui {

// The main window: the source, selection, result and binarization panes, the pixel probe, the
// threshold slider, the corner and seed edits, the landmark list and the menus. Every control
// carries its form name as object name. Each handler is bound to its control's event through
// dispatch(); tests may call the handlers directly. The window is a view of its workbench: a
// handler asks the dialogs, runs the workbench's command and shows what the workbench holds.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // File menu
    void Open1Click();
    void Save1Click();
    void Exit1Click();
    void N1Click();
    // Action menu
    void ColorReverse1Click();
    void GrayScale1Click();
    void LPF1Click();
    void Undo1Click();
    // Skin segmentation and edge menus
    void SkinColorSegmentation1Click();
    void YCbCr1Click();
    void SobelsEdgeSetection1Click();
    // Further processing menu
    void OpenFormClick();
    void N2Click();

    // Source pane: box marking and pixel probe
    void Image1MouseDown(int X, int Y, MouseButton button = MouseButton::Left);
    void Image1MouseMove(int X, int Y);
    // Selection pane: landmarks
    void Image2MouseDown(int X, int Y, MouseButton button = MouseButton::Left);
    // Binarization pane: the region-grow seed
    void SetRegionGrowSeed(int X, int Y, MouseButton button = MouseButton::Left);

    void ScrollBar1Change();
    void Button1Click();
    void Button2Click();

    // Edit menu
    void EditUndoClick();
    void EditRedoClick();
    // Recipe menu
    void SaveRecipeClick();
    void RunRecipeClick();
    void ExportMarksClick();

    // The name confirmed last in the open dialog; empty until one is confirmed.
    const std::string& openPictureFileName() const { return bench_.state().openFileName; }
    // The commands and everything they work on; its data root is dataRoot() when the window is made.
    Workbench& workbench() { return bench_; }
    // Undo, redo and the recorded recipe of the window's commands.
    Session& session() { return session_; }
    // Runs a workbench command and shows the workbench, also when the command fails.
    void run(const std::function<void()>& command);
    // Runs a command that is no recipe step as one undo step named `label`: the window shows the
    // workbench afterwards, also when the command fails, and a notice in the plain message dialog.
    void runCommand(const std::string& label, const std::function<Notice()>& command);
    // Runs one command as an undo step of the session and shows its plain message, if any.
    void perform(const RecipeStep& step);

signals:
    // The main window was closed: the program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void bindEvents();
    void showWorkbench();
    void showProbe(const ProbeReadout& readout);
    void showLandmarkLines();
    // A plain message from the workbench goes to the plain message dialog.
    void showNotice(const Notice& notice);

    void showHistory();
    void showSessionThreshold();
    void showStatus(const QString& text);
    std::optional<ReplayPlace> recipePlace(const Recipe& recipe, const std::string& recipeFile);

    Workbench bench_;
    Session session_{bench_};
    UndoAndRecipeMenus menus_{};
    std::unique_ptr<::Ui::TForm1> ui_;
    std::array<QLineEdit*, WorkbenchState::kEditCount> edits_{};
    // The names confirmed last in the Save recipe and Export marks dialogs.
    std::string recipeFileName_;
    std::string marksFileName_;
};

}  // namespace mien::ui
