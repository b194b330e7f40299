#pragma once
#include <memory>

#include <QObject>


class QMenu;

namespace mien::ui {

class TForm1;
class ThresholdWindow;
class MagnifierWindow;

// The main window's "Tools" menu: Detect features, the threshold histogram and the magnifier.
// Made once by the main window, whose child it is; it works through the window's handlers and
// its workbench, so every change runs as the specified handlers run it.
class EyeTools : public QObject {
    Q_OBJECT
public:
    explicit EyeTools(TForm1& window);
    ~EyeTools() override;

    void detectFeatures();
    void showThresholdWindow();
    void showMagnifier();

    ThresholdWindow& thresholdWindow() { return *thresholdWindow_; }
    MagnifierWindow& magnifier() { return *magnifier_; }

private:
    QMenu* buildMenu();
    void bindPanes();
    void refreshThresholdWindow();
    void clickPane(int paneNumber, QPoint pixel);

    TForm1& window_;
    std::unique_ptr<ThresholdWindow> thresholdWindow_;
    std::unique_ptr<MagnifierWindow> magnifier_;
};

}  // namespace mien::ui
