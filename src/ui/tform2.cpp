/*
 * Builds the composition window and runs its stamping cycle: a component dropped from a browser
 * list replaces the picture in Image3, and each click on Image2 draws that picture there. Both
 * changes run inside undo_, so each is one labelled undo step, while saving only reads Image2.
 * Button, menu and click signals reach their handlers through dispatch(); drags come in through
 * the event filter instead. The constructor does not call FormCreate(), which prepares the two
 * bitmaps and turns on drops for the canvas.
 */
#include "ui/tform2.h"

#include <QDropEvent>
#include <QMimeData>

#include "raster/canvas.h"
#include "raster/pane.h"
#include "raster/picture_io.h"
#include "ui/browser.h"
#include "ui/compose_undo.h"
#include "ui/dialogs.h"
#include "ui/dispatch.h"
#include "ui/forms.h"
#include "ui/pane_widget.h"
#include "ui/photo_menu.h"
#include "ui/result_folder.h"
#include "ui/tform1.h"
#include "ui_tform2.h"

namespace mien::ui {

TForm2::TForm2(QWidget* parent) : QMainWindow(parent), ui_(std::make_unique<::Ui::TForm2>()) {
    ui_->setupUi(this);
    // The form compiler applies the form's size only; the outer position is set here.
    move(142, 163);
    // The public members are plain pointers into the form, usable only once setupUi() has made the
    // widgets. Everything below relies on them.
    MainMenu1 = ui_->MainMenu1;
    Close1 = ui_->Close1;
    SaveEachImage1 = ui_->SaveEachImage1;
    CloseThisWindow1 = ui_->CloseThisWindow1;
    Button1 = ui_->Button1;
    Button2 = ui_->Button2;
    Button3 = ui_->Button3;
    GroupBox1 = ui_->GroupBox1;
    Image1 = ui_->Image1;
    GroupBox2 = ui_->GroupBox2;
    Image2 = ui_->Image2;
    ScrollBox1 = ui_->ScrollBox1;
    Image3 = ui_->Image3;

    for (PaneWidget* pane : {Image1, Image2, Image3}) pane->adoptGeometry();
    Image1->pane().autoSize = false;
    Image2->pane().autoSize = false;
    Image2->pane().transparent = true;
    // Image2 is watched for drags and Image3 for size changes; eventFilter() tells them apart by
    // these pointers.
    Image2->installEventFilter(this);
    Image3->installEventFilter(this);
    connectHandlers();
    // undo_ has no initializer, so no stamp or drop may run before this line.
    undo_ = new ComposeUndo(*this, Image2->pane(), Image3->pane());
    addPhotoMenu(*this);
}

// Defined here because the header only declares Ui::TForm2, and unique_ptr needs the complete type
// to delete it.
TForm2::~TForm2() = default;

void TForm2::connectHandlers() {
    connect(Button1, &QPushButton::clicked, this, [this] { dispatch([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { dispatch([this] { Button2Click(); }); });
    connect(Button3, &QPushButton::clicked, this, [this] { dispatch([this] { Button3Click(); }); });
    connect(Image2, &PaneWidget::mouseDown, this,
            [this](int x, int y) { dispatch([=, this] { Image2MouseDown(x, y); }); });
    connect(SaveEachImage1, &QAction::triggered, this, [this] { dispatch([this] { SaveEachImage1Click(); }); });
    connect(CloseThisWindow1, &QAction::triggered, this,
            [this] { dispatch([this] { CloseThisWindow1Click(); }); });
}

void TForm2::FormCreate() {
    // paneCanvas() is called for its effect of giving the pane a bitmap; the canvas it returns is
    // not needed here.
    paneCanvas(Image1->pane());
    paneCanvas(Image2->pane());
    // Drops are taken on the canvas only; the drag's pixmap (the item's tile) follows the
    // pointer. Qt paints every window through a back buffer, so painting is double-buffered.
    Image2->setAcceptDrops(true);
}

// Does nothing while Form3 is null. show() alone has no effect on a window that is already
// visible, so raise() and activateWindow() bring it forward from behind others.
void TForm2::showFirstBrowser() {
    if (!Form3) return;
    Form3->show();
    Form3->raise();
    Form3->activateWindow();
}

void TForm2::Button1Click() { showFirstBrowser(); }
void TForm2::Button2Click() { showFirstBrowser(); }
void TForm2::Button3Click() { showFirstBrowser(); }

bool TForm2::Image2DragOver(const QObject* source) const { return browserOfList(source) != nullptr; }

// Works from the list's selection at the time of the drop, not from data carried by the drag. Both
// early returns come before undo_->run(), so a drop without a usable item records no undo step.
void TForm2::Image2DragDrop(const QObject* source) {
    const ComponentBrowser* browser = browserOfList(source);
    if (!browser) return;
    const QListWidgetItem* item = browser->ListView1->selectedItem();
    if (!item) return;
    undo_->run("Drop of " + item->text().toStdString(), [&] {
        ImagePane& preview = Image3->pane();
        loadPicture(preview.picture, ComponentBrowser::componentPath(*item).string());
        // The pane takes the size of the new picture: a 40 x 30 component makes the preview 40
        // wide and 30 high.
        preview.width = preview.picture.width();
        preview.height = preview.picture.height();
    });
}

void TForm2::Image2MouseDown(int X, int Y) {
    undo_->run("Stamp", [&] {
        // The transparent flag is set on a copy, so the preview's own picture keeps its setting
        // and can be stamped again.
        Bitmap stamp = bitmapView(Image3->pane().picture).copy();
        stamp.transparent = true;
        paneCanvas(Image2->pane()).draw(X, Y, stamp);
    });
}

void TForm2::SaveEachImage1Click() {
    // Without a main window the photo name is empty, and the dialog's start depends on the last
    // saved name alone.
    const std::string photo = Form1 ? Form1->openPictureFileName() : std::string();
    const std::optional<std::string> fileName =
        pictureDialogs().savePicture(this, resultDialogStart(savePictureFileName_, photo));
    if (!fileName) return;
    // Remembered before saving, so the next dialog starts from this name even if savePicture()
    // fails. A cancelled dialog leaves the earlier name in place.
    savePictureFileName_ = *fileName;
    savePicture(Image2->pane().picture, *fileName);
}

void TForm2::CloseThisWindow1Click() { close(); }

// Returning true keeps an event from the watched widget. The resize branch falls through to false,
// so Image3 still handles its own resize.
bool TForm2::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Image2) return canvasEvent(event);
    // The scrolled area has no layout to follow here, so it is sized to the preview's right and
    // bottom edges: an Image3 at x 8 and 200 wide gives a width of 208.
    if (watched == Image3 && event->type() == QEvent::Resize)
        ScrollBox1->widget()->resize(Image3->x() + Image3->width(), Image3->y() + Image3->height());
    return false;
}

// Drags from a browser list are accepted over the canvas and dropped into the preview.
bool TForm2::canvasEvent(QEvent* event) {
    switch (event->type()) {
        // Enter and move events both derive from QDropEvent, so one cast serves both. Each move is
        // judged anew.
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDropEvent*>(event);
            // The format is tested first, so the source is looked up only for drags that carry a
            // component.
            const bool accepted = drag->mimeData()->hasFormat(QString::fromLatin1(kComponentMimeType)) &&
                                  Image2DragOver(drag->source());
            if (accepted) drag->acceptProposedAction();
            else drag->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QObject* source = drop->source();
            // The source is read from the event beforehand, so the handler needs only the list.
            // The action is accepted even when the list has no selection and nothing was loaded.
            dispatch([this, source] { Image2DragDrop(source); });
            drop->acceptProposedAction();
            return true;
        }
        // Other events, mouse presses included, go on to the pane widget.
        default: return false;
    }
}

}  // namespace mien::ui
