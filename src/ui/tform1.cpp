#include "ui/tform1.h"

#include <algorithm>
#include <optional>

#include <QCloseEvent>
#include <QLocale>

#include "imaging/binarize.h"
#include "imaging/working_copy.h"
#include "imaging/box_filter.h"
#include "imaging/paths.h"
#include "imaging/probe.h"
#include "imaging/region_grow.h"
#include "imaging/reverse_gray.h"
#include "imaging/sobel.h"
#include "imaging/workspace.h"
#include "raster/convert.h"
#include "raster/picture_io.h"
#include "raster/resample.h"
#include "ui/dialogs.h"
#include "ui/dispatch.h"
#include "ui/forms.h"
#include "ui/pane_widget.h"
#include "ui/tform2.h"
#include "ui_tform1.h"

namespace mien::ui {

namespace {

int toInt(const QLineEdit& edit) { return strToInt(edit.text().toStdString()); }

// The general real-number format with the locale's decimal separator.
QString localeGeneral(double value) {
    return QString::fromStdString(formatGeneral(value, '.')).replace('.', QLocale().decimalPoint());
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent), ui_(std::make_unique<::Ui::TForm1>()) {
    ui_->setupUi(this);
    // The form compiler applies the form's size only; the outer position is set here.
    move(54, 106);
    // The form compiler drops texts made only of blanks: the coordinate labels start as one space.
    ui_->Label9->setText(QStringLiteral(" "));
    ui_->Label10->setText(QStringLiteral(" "));
    for (PaneWidget* pane : {ui_->Image1, ui_->Image2, ui_->Image3, ui_->Image4}) pane->adoptGeometry();
    ui_->Image1->installEventFilter(this);
    bindEvents();
}

TForm1::~TForm1() = default;

void TForm1::bindEvents() {
    const auto bind = [this](auto* sender, auto signal, void (TForm1::*handler)()) {
        connect(sender, signal, this, [this, handler] { dispatch([this, handler] { (this->*handler)(); }); });
    };
    bind(ui_->Open1, &QAction::triggered, &TForm1::Open1Click);
    bind(ui_->Save1, &QAction::triggered, &TForm1::Save1Click);
    bind(ui_->Exit1, &QAction::triggered, &TForm1::Exit1Click);
    bind(ui_->N1, &QAction::triggered, &TForm1::N1Click);
    bind(ui_->ColorReverse1, &QAction::triggered, &TForm1::ColorReverse1Click);
    bind(ui_->GrayScale1, &QAction::triggered, &TForm1::GrayScale1Click);
    bind(ui_->LPF1, &QAction::triggered, &TForm1::LPF1Click);
    bind(ui_->Undo1, &QAction::triggered, &TForm1::Undo1Click);
    bind(ui_->SkinColorSegmentation1, &QAction::triggered, &TForm1::SkinColorSegmentation1Click);
    bind(ui_->YCbCr1, &QAction::triggered, &TForm1::YCbCr1Click);
    bind(ui_->SobelsEdgeSetection1, &QAction::triggered, &TForm1::SobelsEdgeSetection1Click);
    bind(ui_->OpenForm, &QAction::triggered, &TForm1::OpenFormClick);
    bind(ui_->N2, &QAction::triggered, &TForm1::N2Click);
    bind(ui_->Button1, &QPushButton::clicked, &TForm1::Button1Click);
    bind(ui_->Button2, &QPushButton::clicked, &TForm1::Button2Click);
    bind(ui_->ScrollBar1, &QScrollBar::valueChanged, &TForm1::ScrollBar1Change);

    const auto bindPane = [this](PaneWidget* pane, void (PaneWidget::*event)(int, int),
                                 void (TForm1::*handler)(int, int)) {
        connect(pane, event, this, [this, handler](int x, int y) { dispatch([=, this] { (this->*handler)(x, y); }); });
    };
    bindPane(ui_->Image1, &PaneWidget::mouseDown, &TForm1::Image1MouseDown);
    bindPane(ui_->Image1, &PaneWidget::mouseMove, &TForm1::Image1MouseMove);
    bindPane(ui_->Image2, &PaneWidget::mouseDown, &TForm1::Image2MouseDown);
    bindPane(ui_->Image3, &PaneWidget::mouseDown, &TForm1::pos);
}

ImagePane& TForm1::sourcePane() { return ui_->Image1->pane(); }
ImagePane& TForm1::selectionPane() { return ui_->Image2->pane(); }
ImagePane& TForm1::resultPane() { return ui_->Image4->pane(); }
ImagePane& TForm1::binarizationPane() { return ui_->Image3->pane(); }

void TForm1::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    if (event->isAccepted()) emit closed();
}

// The source pane's scroll box scrolls over the pane at its current size.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->Image1 && event->type() == QEvent::Resize) {
        const QRect pane = ui_->Image1->geometry();
        ui_->ScrollBox1Contents->resize(pane.right() + 1, pane.bottom() + 1);
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- File commands ----

void TForm1::Open1Click() {
    Bitmap sourceCopy;
    if (const std::optional<std::string> fileName = pictureDialogs().openPicture(this, openPictureFileName_)) {
        openPictureFileName_ = *fileName;
        ImagePane& source = sourcePane();
        source.load(*fileName);
        source.width = source.picture.width();
        source.height = source.picture.height();
        sourceCopy = bitmapView(source.picture).copy();
        selectionPane().assign(sourceCopy);
    }
    const std::optional<Bitmap> frame = ResampleToFrame(sourceCopy, sourcePane().width, sourcePane().height,
                                                        kFrameWidth, kFrameHeight, messageDialog());
    if (!frame) return;
    ImagePane& selection = selectionPane();
    selection.width = kFrameWidth;
    selection.height = kFrameHeight;
    selection.assign(*frame);
    resultPane().assign(*frame);
}

void TForm1::Save1Click() {
    if (const std::optional<std::string> fileName = pictureDialogs().savePicture(this, savePicture1FileName_)) {
        savePicture1FileName_ = *fileName;
        savePicture(binarizationPane().picture, *fileName);
    }
}

void TForm1::N1Click() {
    if (const std::optional<std::string> fileName = pictureDialogs().savePicture(this, savePicture2FileName_)) {
        savePicture2FileName_ = *fileName;
        savePicture(resultPane().picture, *fileName);
    }
}

void TForm1::Undo1Click() { sourcePane().load(openPictureFileName_); }

void TForm1::Exit1Click() { close(); }

void TForm1::OpenFormClick() {
    Form2->show();
    Form2->raise();
    Form2->activateWindow();
}

// ---- Image operations ----

void TForm1::ColorReverse1Click() {
    Bitmap workingCopy = bitmapView(sourcePane().picture).copy();
    colorReverse(workingCopy);
    selectionPane().set(std::move(workingCopy));
}

void TForm1::GrayScale1Click() {
    Bitmap workingCopy = bitmapView(sourcePane().picture).copy();
    grayscale(workingCopy);
    selectionPane().set(std::move(workingCopy));
}

void TForm1::LPF1Click() {
    Bitmap workingCopy = bitmapView(sourcePane().picture).copy();
    boxFilter(workspace().FilterGrid, workingCopy);
    sourcePane().set(std::move(workingCopy));
}

void TForm1::SkinColorSegmentation1Click() { segmentSelection(SkinRule::Hsv); }

void TForm1::YCbCr1Click() { segmentSelection(SkinRule::YCbCr); }

void TForm1::segmentSelection(SkinRule rule) {
    const Bitmap& source = bitmapView(sourcePane().picture);
    // Nothing to clear or copy: the selection pane is left as it is.
    if (source.empty()) return;
    segmentSkin(source, paneCanvas(selectionPane()).bitmap(), rule);
}

void TForm1::SobelsEdgeSetection1Click() {
    const Bitmap& source = bitmapView(sourcePane().picture);
    sobelEdgeMap(source, paneCanvas(selectionPane()).bitmap());
}

// An empty selection pane is binarized as the white picture of its size that its canvas would
// give, so the result is white below threshold 254 and black from there on.
void TForm1::ScrollBar1Change() {
    const int threshold = ui_->ScrollBar1->value();
    ImagePane& selection = selectionPane();
    ImagePane& binarization = binarizationPane();
    const int width = selection.width;
    const int height = selection.height;
    binarization.height = height;
    binarization.width = width;
    Workspace& state = workspace();
    state.MaskHeight = height;
    state.MaskWidth = width;
    const Bitmap workingCopy = topLeftCopy(bitmapView(selection.picture), width, height);
    binarization.set(binarize(workingCopy, threshold, state));
    savePicture(binarization.picture, MaskFramePath().string(), Durability::Unsynced);
    ui_->Edit1->setText(QString::number(threshold));
}

// ---- Mouse tools ----

void TForm1::Image1MouseMove(int X, int Y) {
    const ProbeReading reading = probeColor(paneCanvas(sourcePane()).pixel(X, Y));
    ui_->Label5->setText(QString::number(reading.red));
    ui_->Label6->setText(QString::number(reading.green));
    ui_->Label7->setText(QString::number(reading.blue));
    ui_->Label16->setText(localeGeneral(reading.y));
    ui_->Label17->setText(localeGeneral(reading.cb));
    ui_->Label18->setText(localeGeneral(reading.cr));
    ui_->Label9->setText(QString::number(X));
    ui_->Label10->setText(QString::number(Y));
}

TForm1::Box TForm1::boxFromEdits() const {
    const int right = toInt(*ui_->Edit4);
    const int bottom = toInt(*ui_->Edit5);
    const int top = toInt(*ui_->Edit3);
    const int left = toInt(*ui_->Edit2);
    return {left, top, right, bottom};
}

void TForm1::Image1MouseDown(int X, int Y) {
    Workspace& state = workspace();
    if (state.BoxClickPhase == 1) {
        ui_->Edit2->setText(QString::number(X));
        ui_->Edit3->setText(QString::number(Y));
        state.BoxClickPhase = 0;
        return;
    }
    ui_->Edit4->setText(QString::number(X));
    ui_->Edit5->setText(QString::number(Y));
    state.BoxClickPhase = 1;
    Canvas canvas = paneCanvas(sourcePane());
    canvas.pen().color = clYellow;
    canvas.brush().style = BrushStyle::Clear;
    const Box rectangle = boxFromEdits();
    canvas.rectangle(rectangle.left, rectangle.top, rectangle.right, rectangle.bottom);
    const Box ellipse = boxFromEdits();
    canvas.ellipse(ellipse.left, ellipse.top, ellipse.right, ellipse.bottom);
}

void TForm1::Image2MouseDown(int X, int Y) {
    ui_->ListBox1->addItem(QStringLiteral(u"X座標=>%1, Y座標=>%2").arg(X).arg(Y));
    Canvas canvas = paneCanvas(selectionPane());
    canvas.pen().width = 1;
    canvas.pen().color = clRed;
    Workspace& state = workspace();
    if (state.LandmarkCount > 0) {
        canvas.moveTo(state.LandmarkX[state.LandmarkCount - 1], state.LandmarkY[state.LandmarkCount - 1]);
        canvas.lineTo(X, Y);
    }
    state.addLandmark(X, Y);
}

void TForm1::Button1Click() { ui_->ListBox1->clear(); }

void TForm1::N2Click() {
    Canvas canvas = paneCanvas(resultPane());
    canvas.pen().width = 1;
    canvas.pen().color = clWhite;
    const Workspace& state = workspace();
    canvas.polyBezier(state.BezierPoints.data(), state.BezierCount);
}

void TForm1::pos(int X, int Y) {
    ui_->Edit6->setText(QString::number(X));
    ui_->Edit7->setText(QString::number(Y));
}

void TForm1::Button2Click() {
    Workspace& state = workspace();
    readWorkingFrame(MaskFramePath(), state.MaskGrid);
    const int seedX = toInt(*ui_->Edit6);
    const int seedY = toInt(*ui_->Edit7);
    const TPoint seed = seedCell(seedX, seedY);
    fillRegion(state.MaskGrid, seed.X, seed.Y, state.MaskWidth, state.MaskHeight);
    ui_->Edit6->setText(QStringLiteral("GOGO"));
    smoothRegion(state.MaskGrid, state.MaskSnapshot);
    writeGrowResult(GrowTemplatePath(), GrowResultPath(), state.MaskGrid);
}

}  // namespace mien::ui
