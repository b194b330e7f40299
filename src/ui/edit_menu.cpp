#include "ui/edit_menu.h"

#include <QAction>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>

#include "ui/dispatch.h"

namespace mien::ui {

namespace {

// The labels of the steps as the workbench and the windows record them, in English. The menu
// shows them in the window's language; the steps of the form's own commands go by the captions
// of their menu items and buttons.
constexpr const char* kStepLabels[] = {
    QT_TRANSLATE_NOOP("StepLabel", "Open"),
    QT_TRANSLATE_NOOP("StepLabel", "Recall"),
    QT_TRANSLATE_NOOP("StepLabel", "Save"),
    QT_TRANSLATE_NOOP("StepLabel", "Save selection range"),
    QT_TRANSLATE_NOOP("StepLabel", "Colour reverse"),
    QT_TRANSLATE_NOOP("StepLabel", "Grayscale"),
    QT_TRANSLATE_NOOP("StepLabel", "LPF"),
    QT_TRANSLATE_NOOP("StepLabel", "HSV skin segmentation"),
    QT_TRANSLATE_NOOP("StepLabel", "YCbCr skin segmentation"),
    QT_TRANSLATE_NOOP("StepLabel", "Sobel edge detection"),
    QT_TRANSLATE_NOOP("StepLabel", "Click on the source pane"),
    QT_TRANSLATE_NOOP("StepLabel", "Click on the selection pane"),
    QT_TRANSLATE_NOOP("StepLabel", "Click on the binarization pane"),
    QT_TRANSLATE_NOOP("StepLabel", "Bezier curve"),
    QT_TRANSLATE_NOOP("StepLabel", "Clear"),
    QT_TRANSLATE_NOOP("StepLabel", "Region Grow"),
    QT_TRANSLATE_NOOP("StepLabel", "Undo"),
    QT_TRANSLATE_NOOP("StepLabel", "Redo"),
    QT_TRANSLATE_NOOP("StepLabel", "Import photo"),
    QT_TRANSLATE_NOOP("StepLabel", "Detect features"),
    QT_TRANSLATE_NOOP("StepLabel", "Stamp"),
};

// Labels that carry a value: the pattern that finds it and the text it goes into.
struct LabelWithValue {
    const char* pattern;
    const char* text;
};

constexpr LabelWithValue kLabelsWithValue[] = {
    {"^Threshold (\\d+)$", QT_TRANSLATE_NOOP("StepLabel", "Threshold %1")},
    {"^Typing in Edit(\\d+)$", QT_TRANSLATE_NOOP("StepLabel", "Typing in Edit%1")},
    {"^Drop of (.+)$", QT_TRANSLATE_NOOP("StepLabel", "Drop of %1")},
};

QString translatedStepLabel(const std::string& label) {
    for (const char* known : kStepLabels)
        if (label == known) return QCoreApplication::translate("StepLabel", known);
    const QString text = QString::fromStdString(label);
    for (const LabelWithValue& withValue : kLabelsWithValue) {
        const QRegularExpressionMatch match = QRegularExpression(QString::fromLatin1(withValue.pattern)).match(text);
        if (match.hasMatch()) return QCoreApplication::translate("StepLabel", withValue.text).arg(match.captured(1));
    }
    return text;
}

// `verb` is the item's caption; `withLabel` the caption naming the step, with %1 for its label.
void setItem(QAction& action, const QString& verb, const QString& withLabel, const std::string& label) {
    action.setEnabled(!label.empty());
    action.setText(label.empty() ? verb : withLabel.arg(translatedStepLabel(label)));
}

}  // namespace

EditMenu::EditMenu(QMainWindow& window, std::function<void()> undo, std::function<void()> redo)
    : QObject(&window) {
    QMenu* menu = window.menuBar()->addMenu(tr("Edit"));
    menu->setObjectName(QStringLiteral("EditMenu"));
    undo_ = menu->addAction(tr("Undo"));
    undo_->setObjectName(QStringLiteral("EditUndo"));
    undo_->setShortcut(QKeySequence::Undo);
    redo_ = menu->addAction(tr("Redo"));
    redo_->setObjectName(QStringLiteral("EditRedo"));
    redo_->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    connect(undo_, &QAction::triggered, this, [undo = std::move(undo)] { dispatch(undo); });
    connect(redo_, &QAction::triggered, this, [redo = std::move(redo)] { dispatch(redo); });
    refresh({}, {});
}

void EditMenu::refresh(const std::string& undoLabel, const std::string& redoLabel) {
    setItem(*undo_, tr("Undo"), tr("Undo %1"), undoLabel);
    setItem(*redo_, tr("Redo"), tr("Redo %1"), redoLabel);
}

}  // namespace mien::ui
