#include "ui/tform1.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

#include <QCloseEvent>
#include <QLocale>
#include <QSignalBlocker>
#include <QStatusBar>

#include "imaging/marks.h"
#include "imaging/paths.h"
#include "ui/dialogs.h"
#include "ui/dispatch.h"
#include "ui/edit_menu.h"
#include "ui/eye_tools.h"
#include "ui/forms.h"
#include "ui/pane_widget.h"
#include "ui/photo_menu.h"
#include "ui/problem_text.h"
#include "ui/result_folder.h"
#include "ui/tform2.h"
#include "ui_tform1.h"
#include "workbench/recipe.h"

namespace mien::ui {

namespace {

namespace fs = std::filesystem;

// The general real-number format with the locale's decimal separator.
QString localeGeneral(const std::string& general) {
    return QString::fromStdString(general).replace('.', QLocale().decimalPoint());
}

void showText(QLineEdit& edit, const std::string& text) {
    const QString shown = QString::fromStdString(text);
    if (edit.text() != shown) edit.setText(shown);
}

}  // namespace

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent), bench_(dataRoot()), ui_(std::make_unique<::Ui::TForm1>()) {
    ui_->setupUi(this);
    // The form compiler applies the form's size only; the outer position is set here.
    move(54, 106);
    // The form compiler drops texts made only of blanks: the coordinate labels start as one space.
    ui_->Label9->setText(QStringLiteral(" "));
    ui_->Label10->setText(QStringLiteral(" "));
    ui_->Image1->showModel(bench_.pane(PaneId::Source));
    ui_->Image2->showModel(bench_.pane(PaneId::Selection));
    ui_->Image4->showModel(bench_.pane(PaneId::Result));
    ui_->Image3->showModel(bench_.pane(PaneId::Binarization));
    edits_ = {ui_->Edit1, ui_->Edit2, ui_->Edit3, ui_->Edit4, ui_->Edit5, ui_->Edit6, ui_->Edit7};
    ui_->Image1->installEventFilter(this);
    bindEvents();
    menus_ = addUndoAndRecipeMenus(*this);
    addPhotoMenu(*this);
    new EyeTools(*this);
    showWorkbench();
}

TForm1::~TForm1() = default;

void TForm1::bindEvents() {
    const auto bind = [this](auto* sender, auto signal, void (TForm1::*handler)()) {
        connect(sender, signal, this, [this, handler] { dispatch([this, handler] { (this->*handler)(); }); });
    };
    bind(ui_->Open1, &QAction::triggered, &TForm1::Open1Click);
    bind(ui_->Save1, &QAction::triggered, &TForm1::Save1Click);
    bind(ui_->Exit1, &QAction::triggered, &TForm1::Exit1Click);
    bind(ui_->N1, &QAction::triggered, &TForm1::N1Click);
    bind(ui_->ColorReverse1, &QAction::triggered, &TForm1::ColorReverse1Click);
    bind(ui_->GrayScale1, &QAction::triggered, &TForm1::GrayScale1Click);
    bind(ui_->LPF1, &QAction::triggered, &TForm1::LPF1Click);
    bind(ui_->Undo1, &QAction::triggered, &TForm1::Undo1Click);
    bind(ui_->SkinColorSegmentation1, &QAction::triggered, &TForm1::SkinColorSegmentation1Click);
    bind(ui_->YCbCr1, &QAction::triggered, &TForm1::YCbCr1Click);
    bind(ui_->SobelsEdgeSetection1, &QAction::triggered, &TForm1::SobelsEdgeSetection1Click);
    bind(ui_->OpenForm, &QAction::triggered, &TForm1::OpenFormClick);
    bind(ui_->N2, &QAction::triggered, &TForm1::N2Click);
    bind(ui_->Button1, &QPushButton::clicked, &TForm1::Button1Click);
    bind(ui_->Button2, &QPushButton::clicked, &TForm1::Button2Click);
    bind(ui_->ScrollBar1, &QScrollBar::valueChanged, &TForm1::ScrollBar1Change);

    const auto bindMouseDown = [this](PaneWidget* pane, void (TForm1::*handler)(int, int, MouseButton)) {
        connect(pane, &PaneWidget::mouseDown, this, [this, handler](int x, int y, MouseButton button) {
            dispatch([=, this] { (this->*handler)(x, y, button); });
        });
    };
    bindMouseDown(ui_->Image1, &TForm1::Image1MouseDown);
    bindMouseDown(ui_->Image2, &TForm1::Image2MouseDown);
    bindMouseDown(ui_->Image3, &TForm1::SetRegionGrowSeed);
    connect(ui_->Image1, &PaneWidget::mouseMove, this,
            [this](int x, int y) { dispatch([=, this] { Image1MouseMove(x, y); }); });
    // Typing goes to the workbench, whose texts the commands read: in the corner and seed edits
    // as a step of its own (the threshold's Edit1 is read by no command). Texts the window shows
    // from the workbench are already there.
    connect(ui_->Edit1, &QLineEdit::textChanged, this,
            [this](const QString& text) { bench_.setEdit(1, text.toStdString()); });
    for (int number = 2; number <= WorkbenchState::kEditCount; ++number)
        connect(edits_[std::size_t(number - 1)], &QLineEdit::textChanged, this, [this, number](const QString& text) {
            if (text.toStdString() != bench_.edit(number))
                dispatch([=, this] { perform(RecipeStep::edit(number, text.toStdString())); });
        });
}

void TForm1::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    if (event->isAccepted()) emit closed();
}

// The source pane's scroll box scrolls over the pane at its current size.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->Image1 && event->type() == QEvent::Resize) {
        const QRect pane = ui_->Image1->geometry();
        ui_->ScrollBox1Contents->resize(pane.right() + 1, pane.bottom() + 1);
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- Showing the workbench ----

void TForm1::run(const std::function<void()>& command) {
    try {
        command();
    } catch (...) {
        showWorkbench();
        throw;
    }
    showWorkbench();
}

void TForm1::showWorkbench() {
    const WorkbenchState& state = bench_.state();
    for (std::size_t i = 0; i < edits_.size(); ++i) showText(*edits_[i], state.edits[i]);
    if (state.probe) showProbe(*state.probe);
    showLandmarkLines();
    for (PaneWidget* pane : {ui_->Image1, ui_->Image2, ui_->Image3, ui_->Image4}) pane->sync();
    showHistory();
}

// The Edit menu names the next undo and redo.
void TForm1::showHistory() {
    if (menus_.edit) menus_.edit->refresh(session_.undoLabel(), session_.redoLabel());
}

// After an undo, a redo or a recipe the slider stands where the last threshold left it; a move
// of the slider itself stays where the user put it, also when its binarization fails.
void TForm1::showSessionThreshold() {
    const QSignalBlocker quiet(ui_->ScrollBar1);
    ui_->ScrollBar1->setValue(session_.threshold());
}

void TForm1::perform(const RecipeStep& step) {
    run([&] { showNotice(session_.perform(step)); });
}

void TForm1::showProbe(const ProbeReadout& readout) {
    ui_->Label5->setText(QString::fromStdString(readout.red));
    ui_->Label6->setText(QString::fromStdString(readout.green));
    ui_->Label7->setText(QString::fromStdString(readout.blue));
    ui_->Label16->setText(localeGeneral(readout.y));
    ui_->Label17->setText(localeGeneral(readout.cb));
    ui_->Label18->setText(localeGeneral(readout.cr));
    ui_->Label9->setText(QString::fromStdString(readout.x));
    ui_->Label10->setText(QString::fromStdString(readout.yPosition));
}

// The list keeps the lines it shows and takes the new ones; a list the workbench emptied is
// emptied.
void TForm1::showLandmarkLines() {
    const std::vector<std::string>& lines = bench_.state().landmarkLines;
    QListWidget& list = *ui_->ListBox1;
    bool shownAreCurrent = std::size_t(list.count()) <= lines.size();
    for (int row = 0; shownAreCurrent && row < list.count(); ++row)
        shownAreCurrent = list.item(row)->text() == QString::fromStdString(lines[std::size_t(row)]);
    if (!shownAreCurrent) list.clear();
    for (std::size_t row = std::size_t(list.count()); row < lines.size(); ++row)
        list.addItem(QString::fromStdString(lines[row]));
}

void TForm1::showNotice(const Notice& notice) {
    if (notice) messageDialog().showMessage(problemText(*notice).toStdString());
}

void TForm1::runCommand(const std::string& label, const std::function<Notice()>& command) {
    run([&] { showNotice(session_.performUnrecorded(label, command)); });
}

// ---- File commands ----

void TForm1::Open1Click() {
    // Each dialog opens on the name it confirmed last.
    const std::optional<std::string> fileName = pictureDialogs().openPicture(this, bench_.state().openFileName);
    perform(RecipeStep::withFile(RecipeStep::Kind::Open, fileName));
}

// The save dialogs start where results go (resultDialogStart), then on the name they confirmed.
void TForm1::Save1Click() {
    const std::string start = resultDialogStart(bench_.state().saveFileName, openPictureFileName());
    if (const std::optional<std::string> fileName = pictureDialogs().savePicture(this, start))
        perform(RecipeStep::withFile(RecipeStep::Kind::Save, *fileName));
}

void TForm1::N1Click() {
    const std::string start = resultDialogStart(bench_.state().saveResultFileName, openPictureFileName());
    if (const std::optional<std::string> fileName = pictureDialogs().savePicture(this, start))
        perform(RecipeStep::withFile(RecipeStep::Kind::SaveSelection, *fileName));
}

void TForm1::Undo1Click() { perform(RecipeStep::plain(RecipeStep::Kind::Recall)); }

void TForm1::Exit1Click() { close(); }

void TForm1::OpenFormClick() {
    Form2->show();
    Form2->raise();
    Form2->activateWindow();
}

// ---- Picture commands ----

void TForm1::ColorReverse1Click() { perform(RecipeStep::plain(RecipeStep::Kind::Reverse)); }
void TForm1::GrayScale1Click() { perform(RecipeStep::plain(RecipeStep::Kind::Grayscale)); }
void TForm1::LPF1Click() { perform(RecipeStep::plain(RecipeStep::Kind::LowPass)); }
void TForm1::SkinColorSegmentation1Click() { perform(RecipeStep::plain(RecipeStep::Kind::SkinHsv)); }
void TForm1::YCbCr1Click() { perform(RecipeStep::plain(RecipeStep::Kind::SkinYCbCr)); }
void TForm1::SobelsEdgeSetection1Click() { perform(RecipeStep::plain(RecipeStep::Kind::Sobel)); }
void TForm1::ScrollBar1Change() { perform(RecipeStep::threshold(ui_->ScrollBar1->value())); }

// ---- Mouse tools ----

void TForm1::Image1MouseMove(int X, int Y) { run([=, this] { bench_.probe(X, Y); }); }

void TForm1::Image1MouseDown(int X, int Y, MouseButton button) {
    perform(RecipeStep::click(PaneId::Source, X, Y, button));
}

void TForm1::Image2MouseDown(int X, int Y, MouseButton button) {
    perform(RecipeStep::click(PaneId::Selection, X, Y, button));
}

void TForm1::SetRegionGrowSeed(int X, int Y, MouseButton button) {
    perform(RecipeStep::click(PaneId::Binarization, X, Y, button));
}

void TForm1::Button1Click() { perform(RecipeStep::plain(RecipeStep::Kind::Clear)); }
// The status bar says whether the curve was drawn, or how many more landmarks it needs.
void TForm1::N2Click() {
    perform(RecipeStep::plain(RecipeStep::Kind::Bezier));
    const int wanted = bench_.bezierPointsWanted();
    if (wanted > 0)
        showStatus(tr("Bezier curve: %1 more landmark point(s) needed; it is drawn through 4, 7, 10, ... points")
                       .arg(wanted));
    else
        showStatus(tr("Bezier curve drawn through %1 landmark points").arg(bench_.state().workspace.BezierCount));
}

// The result is not shown in a pane: the status bar says where it went and how large it is.
void TForm1::Button2Click() {
    perform(RecipeStep::plain(RecipeStep::Kind::RegionGrow));
    showStatus(tr("Region Grow: %1 cells written to %2")
                   .arg(bench_.grownCellCount())
                   .arg(QString::fromStdString(bench_.files().growResult.string())));
}

void TForm1::showStatus(const QString& text) { statusBar()->showMessage(text); }

// ---- Edit and Recipe menus ----

void TForm1::EditUndoClick() {
    run([this] { session_.undo(); });
    showSessionThreshold();
}

void TForm1::EditRedoClick() {
    run([this] { session_.redo(); });
    showSessionThreshold();
}

void TForm1::SaveRecipeClick() {
    const std::optional<std::string> fileName =
        recipeDialogs().saveRecipe(this, resultDialogStart(recipeFileName_, openPictureFileName()));
    if (!fileName) return;
    recipeFileName_ = *fileName;
    saveRecipe(session_.recorded(), *fileName);
}

// Where a recipe runs: a recipe that brings its own photo in, while a photo is open, runs on the
// one the user chooses (the open photo takes the place of its open or import step); a recipe
// that brings none in runs on what the window holds. Nothing when the user cancels.
std::optional<ReplayPlace> TForm1::recipePlace(const Recipe& recipe, const std::string& recipeFile) {
    ReplayPlace place{std::nullopt, std::nullopt, fs::path(recipeFile).parent_path()};
    const std::optional<RecipeStep> open = session_.photoStep();
    const auto own = std::find_if(recipe.steps.begin(), recipe.steps.end(),
                                  [](const RecipeStep& step) { return step.bringsInPhoto(); });
    if (!open || own == recipe.steps.end()) return place;
    const std::optional<RecipeDialogs::RecipePhoto> chosen = recipeDialogs().choosePhoto(this, *open->file, *own->file);
    if (!chosen) return std::nullopt;
    if (*chosen == RecipeDialogs::RecipePhoto::Open) {
        place.photo = open->file;
        place.photoKind = open->kind;
    }
    return place;
}

// Each of the recipe's steps is an undo step of its own. Files its save steps would replace are
// replaced only when the user agrees; otherwise nothing runs.
void TForm1::RunRecipeClick() {
    const std::optional<std::string> fileName = recipeDialogs().openRecipe(this);
    if (!fileName) return;
    const Recipe recipe = loadRecipe(*fileName);
    const std::optional<ReplayPlace> place = recipePlace(recipe, *fileName);
    if (!place) return;
    std::vector<std::string> existing;
    for (const std::string& saved : Session::filesSaved(recipe, *place)) {
        std::error_code error;
        if (fs::exists(saved, error) && std::find(existing.begin(), existing.end(), saved) == existing.end())
            existing.push_back(saved);
    }
    if (!existing.empty() && !recipeDialogs().confirmReplace(this, existing)) return;
    try {
        run([&] { session_.run(recipe, *place); });
    } catch (...) {
        showSessionThreshold();
        throw;
    }
    showSessionThreshold();
}

void TForm1::ExportMarksClick() {
    const Marks marks = session_.marks();
    const std::optional<std::string> fileName =
        recipeDialogs().exportMarks(this, resultDialogStart(marksFileName_, openPictureFileName()));
    if (!fileName) return;
    marksFileName_ = *fileName;
    saveMarks(marks, *fileName);
}

}  // namespace mien::ui
