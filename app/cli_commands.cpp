#include "cli_commands.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "raster/failure.h"
#include "raster/photo_io.h"
#include "raster/picture_io.h"
#include "workbench/readouts.h"

namespace mien::cli {

namespace {

// The extension as written in the file name, without its dot; empty when the name has none.
std::string writtenExtension(const std::string& fileName) {
    const std::string name = std::filesystem::path(fileName).filename().string();
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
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

// The browsers' rule decides what is read; a kind they do not list is refused as the loader
// refuses it.
Bitmap thumbnailTile(const std::string& fileName, int tileWidth, int tileHeight) {
    Picture source;
    switch (thumbnailKindOf(fileName)) {
        case ThumbnailKind::Read: loadPicture(source, fileName); break;
        case ThumbnailKind::Plain: break;
        case ThumbnailKind::Unlisted: throw Failure(msg::unknownExtension(writtenExtension(fileName)));
    }
    return mien::thumbnailTile(source, tileWidth, tileHeight);
}

}  // namespace mien::cli
