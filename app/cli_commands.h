#pragma once
#include <optional>
#include <string>

#include "imaging/skin.h"
#include "imaging/workspace.h"
#include "raster/pane.h"

namespace mien::cli {

// The panes of the main window that the commands read and write, as start-up leaves them.
struct MainPanes {
    ImagePane source{2, 2, 119, 111};
    ImagePane selection{5, 17, 240, 320};
    ImagePane result{8, 16, 240, 320};
    ImagePane binarization{8, 17, 240, 320};
};

// Open: loads the file (any picture or photo format) into the source pane and puts the 240 x 320 working frame into the
// selection and result panes.
void openPicture(MainPanes& panes, const std::string& fileName);

// The image commands of the main window, reading and writing the panes as the menu commands do.
void colorReverseCommand(MainPanes& panes);
void grayscaleCommand(MainPanes& panes);
void lowPassCommand(MainPanes& panes, Workspace& workspace);
void skinCommand(MainPanes& panes, SkinRule rule);
void sobelCommand(MainPanes& panes);
void binarizeCommand(MainPanes& panes, int threshold, Workspace& workspace);

// The probe read-out of the source pane's pixel (x, y), one label per line.
std::string probeText(MainPanes& panes, int x, int y);

// A browser tile for the file: a .BMP is loaded, a .JPG, .JPEG or .GIF gives a plain tile, and
// any other extension is refused as the loader refuses it.
Bitmap thumbnailTile(const std::string& fileName, int tileWidth, int tileHeight);

// Region grow of the working frame file from the seed (pane pixel) within the bounds; the
// template's header goes to the result.
void regionGrowCommand(const std::string& frameFile, const std::string& resultFile,
                       const std::string& templateFile, int seedX, int seedY, int boundWidth,
                       int boundHeight);

}  // namespace mien::cli
