/*
 * Turns each command of the composition window into one undo step by comparing the panes before
 * and after it. run() records the earlier snapshot when they differ; undo() and redo() exchange a
 * step's snapshot with the present state and hand the step to the other side, so one snapshot
 * serves both directions. Each change to the history is followed by refreshMenu().
 */
#include "ui/compose_undo.h"

#include <exception>

#include <QMainWindow>

#include "ui/edit_menu.h"

namespace mien::ui {

namespace {

// The preview's width and height count too, so a change of size alone makes a step.
bool samePanes(const ComposeSnapshot& a, const ComposeSnapshot& b) {
    return a.canvas == b.canvas && a.preview == b.preview && a.previewWidth == b.previewWidth &&
           a.previewHeight == b.previewHeight;
}

}  // namespace

ComposeUndo::ComposeUndo(QMainWindow& window, ImagePane& canvas, ImagePane& preview)
    : QObject(&window), canvas_(canvas), preview_(preview),
      menu_(new EditMenu(window, [this] { undo(); }, [this] { redo(); })) {}

ComposeSnapshot ComposeUndo::capture(const ComposeSnapshot* previous) const {
    return {sharePicture(canvas_.picture, previous ? previous->canvas : nullptr),
            sharePicture(preview_.picture, previous ? previous->preview : nullptr), preview_.width,
            preview_.height};
}

void ComposeUndo::restore(const ComposeSnapshot& snapshot) {
    canvas_.picture = *snapshot.canvas;
    preview_.picture = *snapshot.preview;
    preview_.width = snapshot.previewWidth;
    preview_.height = snapshot.previewHeight;
}

void ComposeUndo::keepIfChanged(const std::string& label, ComposeSnapshot before) {
    if (samePanes(before, capture())) return;
    history_.record({label, std::move(before), 0, {}});
    refreshMenu();
}

void ComposeUndo::run(const std::string& label, const std::function<void()>& command) {
    ComposeSnapshot before = capture();
    try {
        command();
    } catch (...) {
        // Recorded before the exception goes on, so that a half-done command can be undone.
        keepIfChanged(label, std::move(before));
        throw;
    }
    keepIfChanged(label, std::move(before));
}

void ComposeUndo::undo() {
    if (!history_.canUndo()) return;
    auto step = history_.takeUndo();
    // Captured before restore() overwrites the panes. The step has already left the history, so
    // its state is passed explicitly for sharing unchanged parts.
    ComposeSnapshot after = capture(&*step.state);
    restore(*step.state);
    step.state = std::move(after);
    history_.pushRedo(std::move(step));
    refreshMenu();
}

void ComposeUndo::redo() {
    if (!history_.canRedo()) return;
    auto step = history_.takeRedo();
    ComposeSnapshot before = capture(&*step.state);
    restore(*step.state);
    step.state = std::move(before);
    history_.pushUndo(std::move(step));
    refreshMenu();
}

void ComposeUndo::refreshMenu() {
    menu_->refresh(history_.canUndo() ? history_.undoLabel() : std::string(),
                   history_.canRedo() ? history_.redoLabel() : std::string());
}

}  // namespace mien::ui
