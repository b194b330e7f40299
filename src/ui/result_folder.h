#pragma once
#include <string>

namespace mien::ui {

// Where a dialog that writes a result starts: the name confirmed last in it; before the first,
// the folder of the photo open in the main window (`openPhoto`); without one, the user's Pictures folder
// ($XDG_PICTURES_DIR or the platform's), else the home folder. A folder ends in '/'. Results so
// never land in the component folder, the process's current folder, unless the user goes there.
std::string resultDialogStart(const std::string& lastConfirmed, const std::string& openPhoto);

}  // namespace mien::ui
