#pragma once

class QMainWindow;
class QWidget;

namespace mien::ui {

// Tooltips on every control and menu item, and on the main and composition windows a status
// bar saying what the pointer is over and what a click there does. The window grows by the
// status bar's height, so every control keeps its place and size.
void addMainWindowHints(QMainWindow& window);
void addCompositionWindowHints(QMainWindow& window);
void addBrowserHints(QWidget& browser);

// The hints on all five windows and the Preferences menu on the main window.
void addDesktopAids();

}  // namespace mien::ui
