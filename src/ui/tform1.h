#pragma once
#include <memory>
#include <string>

#include <QMainWindow>

#include "imaging/skin.h"
#include "raster/pane.h"

class QLineEdit;

namespace Ui {
class TForm1;
}

namespace mien::ui {

// The main window: the source, selection, result and binarization panes, the pixel probe, the
// threshold slider, the corner and seed edits, the landmark list and the menus. Every control
// carries its form name as object name. Each handler is bound to its control's event through
// dispatch(); tests may call the handlers directly.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // File menu
    void Open1Click();
    void Save1Click();
    void Exit1Click();
    void N1Click();
    // Action menu
    void ColorReverse1Click();
    void GrayScale1Click();
    void LPF1Click();
    void Undo1Click();
    // Skin segmentation and edge menus
    void SkinColorSegmentation1Click();
    void YCbCr1Click();
    void SobelsEdgeSetection1Click();
    // Further processing menu
    void OpenFormClick();
    void N2Click();

    // Source pane: box marking and pixel probe
    void Image1MouseDown(int X, int Y);
    void Image1MouseMove(int X, int Y);
    // Selection pane: landmarks
    void Image2MouseDown(int X, int Y);
    // Binarization pane: the region-grow seed
    using QMainWindow::pos;
    void pos(int X, int Y);

    void ScrollBar1Change();
    void Button1Click();
    void Button2Click();

    // The name confirmed last in the open dialog; empty until one is confirmed.
    const std::string& openPictureFileName() const { return openPictureFileName_; }

signals:
    // The main window was closed: the program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void bindEvents();
    ImagePane& sourcePane();
    ImagePane& selectionPane();
    ImagePane& resultPane();
    ImagePane& binarizationPane();
    void segmentSelection(SkinRule rule);
    // Converts Edit4, Edit5, Edit3, Edit2 in this order; corners (Edit2, Edit3), (Edit4, Edit5).
    struct Box {
        int left, top, right, bottom;
    };
    Box boxFromEdits() const;

    std::unique_ptr<::Ui::TForm1> ui_;
    // The names last confirmed in OpenPictureDialog1, SavePictureDialog1 and SavePictureDialog2;
    // each dialog opens on its own.
    std::string openPictureFileName_;
    std::string savePicture1FileName_;
    std::string savePicture2FileName_;
};

}  // namespace mien::ui
