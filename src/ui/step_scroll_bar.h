#pragma once
#include <QScrollBar>

namespace mien::ui {

// A horizontal scroll bar that answers the keys as the desktop's own scroll bars do: Left and Up
// step one toward the minimum, Right and Down one toward the maximum, Page Up and Page Down by
// the page step, Home and End to the ends. (Qt's scroll bar reads Left and Right the other way.)
class StepScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit StepScrollBar(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace mien::ui
