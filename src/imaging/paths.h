#pragma once
#include <filesystem>

namespace mien {

// The data root a session starts with, where the program's fixed drive-D paths live:
// $MIEN_DRIVE_D, else ~/.local/share/mien/D. A workbench takes its root when it is made.
std::filesystem::path dataRoot();

// The fixed paths under a data root.
using RootPath = const std::filesystem::path&;
std::filesystem::path MaskFramePath(RootPath root = dataRoot());     // zelqora/3.bmp: the binarized working frame
std::filesystem::path GrowTemplatePath(RootPath root = dataRoot());  // zelqora/1.bmp: the 8-bit template
std::filesystem::path GrowResultPath(RootPath root = dataRoot());    // zelqora/2.bmp: the region-grow result
std::filesystem::path ComponentDir(RootPath root = dataRoot());      // eyebrow100: the component pictures

// First start: creates what is missing under the data root (the template, the sample component
// pictures); never replaces an existing file.
void installDefaults();
// Only the region-grow template, for a run that needs nothing else.
void installGrowTemplate();

}  // namespace mien
