#pragma once
#include <functional>
#include <string>

#include <QObject>

#include "imaging/history.h"
#include "imaging/shared_parts.h"
#include "raster/pane.h"

class QMainWindow;

namespace mien::ui {

class EditMenu;

// The composition window's pictures at one moment: the canvas and the component preview.
struct ComposeSnapshot {
    Shared<Picture> canvas;
    Shared<Picture> preview;
    int previewWidth = 0;
    int previewHeight = 0;

    template <class F>
    void forEachPart(F&& f) const {
        f(canvas.get(), heldBytes(*canvas));
        f(preview.get(), heldBytes(*preview));
    }
};

// Undo and redo of the composition window's stamps and drops, with its own Edit menu. The
// canvas and the preview are the window's; this keeps the steps.
class ComposeUndo : public QObject {
    Q_OBJECT
public:
    ComposeUndo(QMainWindow& window, ImagePane& canvas, ImagePane& preview);

    // Runs a command of the window as one step, kept only when it changed a picture (also when it
    // then failed: what it changed can be taken back).
    void run(const std::string& label, const std::function<void()>& command);
    void undo();
    void redo();

    const History<ComposeSnapshot, int>& history() const { return history_; }

private:
    // Shares the parts that `previous` (by default the newest step's state) holds unchanged.
    ComposeSnapshot capture(const ComposeSnapshot* previous) const;
    ComposeSnapshot capture() const { return capture(history_.latest()); }
    void restore(const ComposeSnapshot& snapshot);
    void keepIfChanged(const std::string& label, ComposeSnapshot before);
    void refreshMenu();

    ImagePane& canvas_;
    ImagePane& preview_;
    History<ComposeSnapshot, int> history_;
    EditMenu* menu_;
};

}  // namespace mien::ui
