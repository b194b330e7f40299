#include "ui/edit_menu.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "ui/dispatch.h"

namespace mien::ui {

namespace {

void setItem(QAction& action, const QString& verb, const std::string& label) {
    action.setEnabled(!label.empty());
    action.setText(label.empty() ? verb : verb + QLatin1Char(' ') + QString::fromStdString(label));
}

}  // namespace

EditMenu::EditMenu(QMainWindow& window, std::function<void()> undo, std::function<void()> redo)
    : QObject(&window) {
    QMenu* menu = window.menuBar()->addMenu(QStringLiteral("Edit"));
    menu->setObjectName(QStringLiteral("EditMenu"));
    undo_ = menu->addAction(QStringLiteral("Undo"));
    undo_->setObjectName(QStringLiteral("EditUndo"));
    undo_->setShortcut(QKeySequence::Undo);
    redo_ = menu->addAction(QStringLiteral("Redo"));
    redo_->setObjectName(QStringLiteral("EditRedo"));
    redo_->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    connect(undo_, &QAction::triggered, this, [undo = std::move(undo)] { dispatch(undo); });
    connect(redo_, &QAction::triggered, this, [redo = std::move(redo)] { dispatch(redo); });
    refresh({}, {});
}

void EditMenu::refresh(const std::string& undoLabel, const std::string& redoLabel) {
    setItem(*undo_, QStringLiteral("Undo"), undoLabel);
    setItem(*redo_, QStringLiteral("Redo"), redoLabel);
}

}  // namespace mien::ui
