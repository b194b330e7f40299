#include "cli_commands.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "imaging/thumbnail.h"
#include "raster/failure.h"
#include "raster/photo_io.h"
#include "raster/picture_io.h"

namespace mien::cli {

namespace {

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

void openInput(Workbench& bench, const std::string& input) {
    if (const Notice notice = bench.openOrImport(input)) throw Failure(englishText(*notice));
}

Workbench openedWorkbench(const std::string& input) {
    Workbench bench;
    openInput(bench, input);
    return bench;
}

std::string probeText(const ProbeReadout& readout) {
    return "Red=" + readout.red + "\nGreen=" + readout.green + "\nBlue=" + readout.blue + "\nY=" + readout.y +
           "\nCb=" + readout.cb + "\nCr=" + readout.cr + "\n(X,Y)=(" + readout.x + "," + readout.yPosition + ")\n";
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

}  // namespace mien::cli
