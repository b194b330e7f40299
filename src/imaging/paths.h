#pragma once
#include <filesystem>

namespace mien {

// Where the program's fixed drive-D paths live: $MIEN_DRIVE_D, else ~/.local/share/mien/D.
std::filesystem::path dataRoot();

std::filesystem::path MaskFramePath();     // zelqora/3.bmp: the binarized working frame
std::filesystem::path GrowTemplatePath();  // zelqora/1.bmp: the 8-bit template
std::filesystem::path GrowResultPath();    // zelqora/2.bmp: the region-grow result
std::filesystem::path ComponentDir();      // eyebrow100: the component pictures

// First start: creates what is missing under the data root (the template, the sample component
// pictures); never replaces an existing file.
void installDefaults();
// Only the region-grow template, for a run that needs nothing else.
void installGrowTemplate();

}  // namespace mien
