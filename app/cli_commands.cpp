#include "cli_commands.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "imaging/binarize.h"
#include "imaging/box_filter.h"
#include "imaging/probe.h"
#include "imaging/region_grow.h"
#include "imaging/reverse_gray.h"
#include "imaging/sobel.h"
#include "imaging/thumbnail.h"
#include "imaging/working_copy.h"
#include "raster/convert.h"
#include "raster/failure.h"
#include "raster/photo_io.h"
#include "raster/picture_io.h"
#include "raster/resample.h"

namespace mien::cli {

namespace {

// The plain message dialog has no window here: its message ends the command as a failure.
class FailingMessageDialog : public MessageDialog {
public:
    void showMessage(const std::string& text) override { throw Failure(text); }
};

// The extension as written in the file name, without its dot; empty when the name has none.
std::string writtenExtension(const std::string& fileName) {
    const std::string name = std::filesystem::path(fileName).filename().string();
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string upperCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

}  // namespace

void openPicture(MainPanes& panes, const std::string& fileName) {
    loadAnyPicture(panes.source, fileName);
    panes.source.width = panes.source.picture.width();
    panes.source.height = panes.source.picture.height();
    const Bitmap sourceCopy = bitmapView(panes.source.picture).copy();
    panes.selection.assign(sourceCopy);
    FailingMessageDialog dialog;  // a refused target size throws, so a frame always comes back
    std::optional<Bitmap> frame = ResampleToFrame(sourceCopy, panes.source.width, panes.source.height,
                                                  kFrameWidth, kFrameHeight, dialog);
    panes.selection.width = kFrameWidth;
    panes.selection.height = kFrameHeight;
    panes.selection.assign(*frame);
    panes.result.assign(*frame);
}

void colorReverseCommand(MainPanes& panes) {
    Bitmap workingCopy = bitmapView(panes.source.picture).copy();
    colorReverse(workingCopy);
    panes.selection.set(std::move(workingCopy));
}

void grayscaleCommand(MainPanes& panes) {
    Bitmap workingCopy = bitmapView(panes.source.picture).copy();
    grayscale(workingCopy);
    panes.selection.set(std::move(workingCopy));
}

void lowPassCommand(MainPanes& panes, Workspace& workspace) {
    Bitmap workingCopy = bitmapView(panes.source.picture).copy();
    boxFilter(workspace.FilterGrid, workingCopy);
    panes.source.set(std::move(workingCopy));
}

void skinCommand(MainPanes& panes, SkinRule rule) {
    const Bitmap& source = bitmapView(panes.source.picture);
    // Nothing to clear or copy: the selection pane is left as it is.
    if (source.empty()) return;
    segmentSkin(source, paneCanvas(panes.selection).bitmap(), rule);
}

void sobelCommand(MainPanes& panes) {
    const Bitmap& source = bitmapView(panes.source.picture);
    sobelEdgeMap(source, paneCanvas(panes.selection).bitmap());
}

// The working copy is the unscaled top-left area of the selection pane's size; where the
// picture is smaller it stays white.
void binarizeCommand(MainPanes& panes, int threshold, Workspace& workspace) {
    const int width = panes.selection.width;
    const int height = panes.selection.height;
    panes.binarization.height = height;
    panes.binarization.width = width;
    workspace.MaskHeight = height;
    workspace.MaskWidth = width;
    const Bitmap workingCopy = topLeftCopy(bitmapView(panes.selection.picture), width, height);
    panes.binarization.set(binarize(workingCopy, threshold, workspace));
}

std::string probeText(MainPanes& panes, int x, int y) {
    const ProbeReading reading = probeColor(paneCanvas(panes.source).pixel(x, y));
    return "Red=" + std::to_string(reading.red) + "\nGreen=" + std::to_string(reading.green) +
           "\nBlue=" + std::to_string(reading.blue) + "\nY=" + formatGeneral(reading.y) +
           "\nCb=" + formatGeneral(reading.cb) + "\nCr=" + formatGeneral(reading.cr) +
           "\n(X,Y)=(" + std::to_string(x) + "," + std::to_string(y) + ")\n";
}

Bitmap thumbnailTile(const std::string& fileName, int tileWidth, int tileHeight) {
    const std::string extension = writtenExtension(fileName);
    const std::string kind = upperCase(extension);
    Picture source;
    if (kind == "BMP")
        loadPicture(source, fileName);
    else if (kind != "JPG" && kind != "JPEG" && kind != "GIF")
        throw Failure(msg::unknownExtension(extension));
    return makeThumbnailTile(bitmapView(source), tileWidth, tileHeight);
}

void regionGrowCommand(const std::string& frameFile, const std::string& resultFile,
                       const std::string& templateFile, int seedX, int seedY, int boundWidth,
                       int boundHeight) {
    Workspace workspace;
    workspace.MaskWidth = boundWidth;
    workspace.MaskHeight = boundHeight;
    regionGrow(frameFile, templateFile, resultFile, workspace, seedX, seedY);
}

}  // namespace mien::cli
