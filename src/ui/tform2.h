#pragma once
#include <memory>
#include <string>

#include <QMainWindow>

class QAction;
class QGroupBox;
class QMenu;
class QMenuBar;
class QPushButton;
class QScrollArea;

namespace Ui {
class TForm2;
}

namespace mien::ui {

class ComposeUndo;
class PaneWidget;

// The composition window: a component dragged from a browser list is loaded into the preview
// (Image3), each click on the canvas (Image2) stamps it there without its background colour,
// and the canvas is saved from the menu. The preliminary pane (Image1) stays blank.
class TForm2 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    // Gives the preliminary pane and the canvas their white 240 x 320 bitmaps.
    void FormCreate();

    // Each shows the first browser, Form3, and brings it to the front.
    void Button1Click();
    void Button2Click();
    void Button3Click();
    // Accepts a drag whose source is the ListView1 of Form3, Form4 or Form5.
    bool Image2DragOver(const QObject* source) const;
    // Loads the source list's selected component into the preview; no selection does nothing.
    void Image2DragDrop(const QObject* source);
    // Stamps the preview at (X, Y), leaving out the pixels of its bottom-left colour (white for a
    // monochrome component).
    void Image2MouseDown(int X, int Y);
    void SaveEachImage1Click();
    void CloseThisWindow1Click();
    // The Edit menu's Undo and Redo of stamps and drops.
    ComposeUndo& undo() { return *undo_; }

    QMenuBar* MainMenu1;
    QMenu* Close1;
    QAction* SaveEachImage1;
    QAction* CloseThisWindow1;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QGroupBox* GroupBox1;
    PaneWidget* Image1;
    QGroupBox* GroupBox2;
    PaneWidget* Image2;
    QScrollArea* ScrollBox1;
    PaneWidget* Image3;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectHandlers();
    void showFirstBrowser();
    bool canvasEvent(QEvent* event);

    std::unique_ptr<::Ui::TForm2> ui_;
    // The name last confirmed in SavePictureDialog1, which the dialog opens on.
    std::string savePictureFileName_;
    ComposeUndo* undo_;  // owned by the window
};

}  // namespace mien::ui
