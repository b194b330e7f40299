/*
 * Maps arrow and page keys straight to slider actions, which keep the value within the range, and
 * leaves other keys to QScrollBar.
 */
#include "ui/step_scroll_bar.h"

#include <QKeyEvent>

namespace mien::ui {

StepScrollBar::StepScrollBar(QWidget* parent) : QScrollBar(Qt::Horizontal, parent) {}

void StepScrollBar::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up: triggerAction(SliderSingleStepSub); break;
        case Qt::Key_Right:
        case Qt::Key_Down: triggerAction(SliderSingleStepAdd); break;
        case Qt::Key_PageUp: triggerAction(SliderPageStepSub); break;
        case Qt::Key_PageDown: triggerAction(SliderPageStepAdd); break;
        // Returning here leaves accepting or ignoring the event to the base class.
        default: QScrollBar::keyPressEvent(event); return;
    }
    event->accept();
}

}  // namespace mien::ui
