#include "workbench/workbench.h"

#include <algorithm>
#include <stdexcept>

#include "imaging/binarize.h"
#include "imaging/box_filter.h"
#include "imaging/paths.h"
#include "imaging/probe.h"
#include "imaging/region_grow.h"
#include "imaging/reverse_gray.h"
#include "imaging/sobel.h"
#include "imaging/working_copy.h"
#include "raster/convert.h"
#include "raster/failure.h"
#include "raster/photo_io.h"
#include "raster/picture_io.h"
#include "raster/resample.h"
#include "workbench/readouts.h"

namespace mien {

namespace {

// The landmark list's line for a click.
std::string landmarkLine(int x, int y) {
    return "X座標=>" + std::to_string(x) + ", Y座標=>" + std::to_string(y);
}

}  // namespace

WorkingFiles WorkingFiles::under(const std::filesystem::path& dataRoot) {
    return {MaskFramePath(dataRoot), GrowTemplatePath(dataRoot), GrowResultPath(dataRoot)};
}

Workbench::Workbench(const std::filesystem::path& dataRoot) : files_(WorkingFiles::under(dataRoot)) {}

Workbench::Workbench(WorkingFiles files) : files_(std::move(files)) {}

ImagePane& Workbench::pane(PaneId id) {
    switch (id) {
        case PaneId::Source: return state_.source;
        case PaneId::Selection: return state_.selection;
        case PaneId::Result: return state_.result;
        case PaneId::Binarization: return state_.binarization;
    }
    throw std::invalid_argument("no such pane");
}

std::size_t Workbench::editIndex(int number) {
    if (number < 1 || number > WorkbenchState::kEditCount) throw std::out_of_range("no such edit");
    return std::size_t(number - 1);
}

std::string& Workbench::editText(int number) { return state_.edits[editIndex(number)]; }

const std::string& Workbench::edit(int number) const { return state_.edits[editIndex(number)]; }

void Workbench::setEdit(int number, const std::string& text) { editText(number) = text; }

// ---- File commands ----

Notice Workbench::open(const std::string& fileName) { return openAs(fileName, false); }

Notice Workbench::importPhoto(const std::string& fileName) { return openAs(fileName, true); }

Notice Workbench::openAs(const std::string& fileName, bool photo) {
    state_.openFileName = fileName;
    state_.openedAsPhoto = photo;
    ImagePane& source = state_.source;
    readOpened(source.picture);
    source.pictureChanged();
    source.width = source.picture.width();
    source.height = source.picture.height();
    return putFrame(bitmapView(source.picture), true);
}

bool Workbench::importsAsPhoto(const std::string& fileName) { return isPhotoFileName(fileName); }

Notice Workbench::openOrImport(const std::string& fileName) {
    return importsAsPhoto(fileName) ? importPhoto(fileName) : open(fileName);
}

void Workbench::loadInto(PaneId id, const std::string& fileName) { loadAnyPicture(pane(id), fileName); }

void Workbench::putPane(PaneId id, const ImagePane& picture) { pane(id) = picture; }

Picture Workbench::takePicture(PaneId id) { return std::move(pane(id).picture); }

Notice Workbench::openCancelled() { return putFrame(Bitmap(), false); }

// The working frame of the opened picture goes to the selection and result panes. Open shows a
// copy of the picture in the selection pane first, and the frame replaces it there at once, so
// the copy is made only when no frame can be made, and then it stays.
Notice Workbench::putFrame(const Bitmap& source, bool selectionShowsCopy) {
    std::optional<Bitmap> frame =
        ResampleToFrame(source, state_.source.width, state_.source.height, kFrameWidth, kFrameHeight);
    ImagePane& selection = state_.selection;
    if (!frame) {
        if (selectionShowsCopy) selection.set(source.copy());
        return Problem::quoted(msg::kInvalidedParameter);
    }
    selection.width = kFrameWidth;
    selection.height = kFrameHeight;
    selection.assign(*frame);
    state_.result.set(std::move(*frame));
    return std::nullopt;
}

void Workbench::readOpened(Picture& picture) const {
    if (state_.openedAsPhoto)
        picture.set(loadPhoto(state_.openFileName));
    else
        loadPicture(picture, state_.openFileName);
}

void Workbench::recall() {
    readOpened(state_.source.picture);
    state_.source.pictureChanged();
}

void Workbench::save(const std::string& fileName) {
    state_.saveFileName = fileName;
    savePicture(state_.binarization.picture, fileName);
}

void Workbench::saveResult(const std::string& fileName) {
    state_.saveResultFileName = fileName;
    savePicture(state_.result.picture, fileName);
}

// ---- Picture commands ----

void Workbench::colorReverse() {
    Bitmap workingCopy = bitmapView(state_.source.picture).copy();
    mien::colorReverse(workingCopy);
    state_.selection.set(std::move(workingCopy));
}

void Workbench::grayscale() {
    state_.selection.set(grayscaled(bitmapView(state_.source.picture)));
}

void Workbench::lowPass() {
    Bitmap workingCopy = bitmapView(state_.source.picture).copy();
    boxFilter(state_.workspace.FilterGrid, workingCopy);
    state_.source.set(std::move(workingCopy));
}

void Workbench::skin(SkinRule rule) {
    const Bitmap& source = bitmapView(state_.source.picture);
    // Nothing to clear or copy: the selection pane is left as it is.
    if (source.empty()) return;
    segmentSkin(source, paneCanvas(state_.selection).bitmap(), rule);
}

void Workbench::sobel() {
    const Bitmap& source = bitmapView(state_.source.picture);
    sobelEdgeMap(source, paneCanvas(state_.selection).bitmap());
}

// The working copy is the unscaled top-left area of the selection pane's size: an empty
// selection pane is binarized as the white picture of its size that its canvas would give.
// The pane and mask are set before the working frame file is written; Edit1 only after.
void Workbench::threshold(int value) {
    ImagePane& selection = state_.selection;
    ImagePane& binarization = state_.binarization;
    const int width = selection.width;
    const int height = selection.height;
    binarization.height = height;
    binarization.width = width;
    Workspace& workspace = state_.workspace;
    workspace.MaskHeight = height;
    workspace.MaskWidth = width;
    const Bitmap workingCopy = topLeftCopy(bitmapView(selection.picture), width, height);
    binarization.set(binarize(workingCopy, value, workspace));
    if (!files_.maskFrame.empty())
        savePicture(binarization.picture, files_.maskFrame.string(), Durability::Unsynced);
    editText(1) = std::to_string(value);
}

void Workbench::probe(int x, int y) { state_.probe = probeReadout(paneCanvas(state_.source).pixel(x, y), x, y); }

// ---- Mouse tools ----

void Workbench::click(PaneId pane, int x, int y, MouseButton /*every button acts alike*/) {
    switch (pane) {
        case PaneId::Source: markBoxCorner(x, y); break;
        case PaneId::Selection: addLandmark(x, y); break;
        case PaneId::Binarization:
            editText(6) = std::to_string(x);
            editText(7) = std::to_string(y);
            break;
        case PaneId::Result: break;
    }
}

void Workbench::restartBox() { state_.workspace.BoxClickPhase = 1; }

void Workbench::markBox(TPoint first, TPoint second) {
    restartBox();
    click(PaneId::Source, first.X, first.Y, MouseButton::Left);
    click(PaneId::Source, second.X, second.Y, MouseButton::Left);
}

void Workbench::setSeed(int x, int y) { click(PaneId::Binarization, x, y, MouseButton::Left); }

void Workbench::setFillBounds(int width, int height) {
    state_.workspace.MaskWidth = width;
    state_.workspace.MaskHeight = height;
}

// Converts Edit4, Edit5, Edit3, Edit2 in this order; corners (Edit2, Edit3), (Edit4, Edit5).
Workbench::Box Workbench::boxFromEdits() const {
    const int right = strToInt(edit(4));
    const int bottom = strToInt(edit(5));
    const int top = strToInt(edit(3));
    const int left = strToInt(edit(2));
    return {left, top, right, bottom};
}

// The first click sets the top-left corner; the second the bottom-right one, and the box and
// its ellipse are drawn in yellow on the source pane.
void Workbench::markBoxCorner(int x, int y) {
    Workspace& workspace = state_.workspace;
    if (workspace.BoxClickPhase == 1) {
        editText(2) = std::to_string(x);
        editText(3) = std::to_string(y);
        workspace.BoxClickPhase = 0;
        return;
    }
    editText(4) = std::to_string(x);
    editText(5) = std::to_string(y);
    workspace.BoxClickPhase = 1;
    Canvas canvas = paneCanvas(state_.source);
    canvas.pen().color = clYellow;
    canvas.brush().style = BrushStyle::Clear;
    const Box rectangle = boxFromEdits();
    canvas.rectangle(rectangle.left, rectangle.top, rectangle.right, rectangle.bottom);
    const Box ellipse = boxFromEdits();
    canvas.ellipse(ellipse.left, ellipse.top, ellipse.right, ellipse.bottom);
}

// The list gets its line first; a landmark after the first is joined to the one before in red.
void Workbench::addLandmark(int x, int y) {
    state_.landmarkLines.push_back(landmarkLine(x, y));
    Canvas canvas = paneCanvas(state_.selection);
    canvas.pen().width = 1;
    canvas.pen().color = clRed;
    Workspace& workspace = state_.workspace;
    if (workspace.LandmarkCount > 0) {
        canvas.moveTo(workspace.LandmarkX[workspace.LandmarkCount - 1],
                      workspace.LandmarkY[workspace.LandmarkCount - 1]);
        canvas.lineTo(x, y);
    }
    workspace.addLandmark(x, y);
}

// Empties the list only; the landmarks stay for the curve.
void Workbench::clearLandmarks() { state_.landmarkLines.clear(); }

void Workbench::bezier() {
    Canvas canvas = paneCanvas(state_.result);
    canvas.pen().width = 1;
    canvas.pen().color = clWhite;
    const Workspace& workspace = state_.workspace;
    canvas.polyBezier(workspace.BezierPoints.data(), workspace.BezierCount);
}

int Workbench::bezierPointsWanted() const {
    constexpr int kFirstCurve = 4;  // a start point and one curve's three
    constexpr int kPerCurve = 3;
    const int count = state_.workspace.BezierCount;
    if (count < kFirstCurve) return kFirstCurve - count;
    return (kPerCurve - (count - 1) % kPerCurve) % kPerCurve;
}

int Workbench::grownCellCount() const {
    constexpr std::int32_t kGrown = 128;
    const Grid& grid = state_.workspace.MaskGrid;
    int cells = 0;
    for (int x = 0; x < std::min(kGrowFrameWidth, grid.columns()); ++x)
        for (int r = 0; r < std::min(kGrowFrameHeight, grid.rows()); ++r) cells += grid.at(x, r) == kGrown;
    return cells;
}

// Reads the working frame, then the seed from Edit6 and Edit7; once the region is filled Edit6
// reads "GOGO", so a second run without a new seed click fails on it. Smoothing and writing the
// result follow. Uses MaskGrid, MaskSnapshot, MaskWidth and MaskHeight.
void Workbench::regionGrow() {
    Workspace& workspace = state_.workspace;
    readWorkingFrame(files_.maskFrame, workspace.MaskGrid);
    const int seedX = strToInt(edit(6));
    const int seedY = strToInt(edit(7));
    const TPoint seed = seedCell(seedX, seedY);
    fillRegion(workspace.MaskGrid, seed.X, seed.Y, workspace.MaskWidth, workspace.MaskHeight);
    editText(6) = "GOGO";
    smoothRegion(workspace.MaskGrid, workspace.MaskSnapshot);
    writeGrowResult(files_.growTemplate, files_.growResult, workspace.MaskGrid);
}

}  // namespace mien
