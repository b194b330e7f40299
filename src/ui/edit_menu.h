#pragma once
#include <functional>
#include <string>

#include <QObject>

class QAction;
class QMainWindow;

namespace mien::ui {

// The "Edit" menu appended to a window's menu bar: Undo (Ctrl+Z) and Redo (Ctrl+Shift+Z,
// Ctrl+Y), each naming the step it will take back or do again, disabled when there is none.
class EditMenu : public QObject {
    Q_OBJECT
public:
    // The commands run through dispatch(), so a failure goes to the error box.
    EditMenu(QMainWindow& window, std::function<void()> undo, std::function<void()> redo);

    // An empty label disables the item.
    void refresh(const std::string& undoLabel, const std::string& redoLabel);

    QAction* undoAction() const { return undo_; }
    QAction* redoAction() const { return redo_; }

private:
    QAction* undo_;
    QAction* redo_;
};

}  // namespace mien::ui
