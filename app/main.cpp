// mien: the windows. --help and --version are answered before any window system is needed, so
// that they work under SSH and in scripts; anything else starts the windows.
#include <cstdio>
#include <string_view>

#include "ui/app_shell.h"

namespace {

// Adjacent literals join into one string. It goes out through fputs, which reads no format codes
// and adds no newline, so the text carries its own at the end.
constexpr const char* kHelp =
    "Usage: mien [--lang CODE] [PICTURE]\n"
    "Opens the main window of mien, the workbench for extracting facial features from a portrait\n"
    "photograph and composing a cartoon face from component pictures.\n"
    "\n"
    "  PICTURE      a picture to bring in at start, as Photo > Import photo... does: BMP, icon\n"
    "               and metafile pictures, PNG, JPEG, TIFF, WebP and GIF photos\n"
    "  --lang CODE  the windows' language for this run: zh_TW (Traditional Chinese, the\n"
    "               default) or en (English)\n"
    "  -h, --help   print this help and exit\n"
    "  --version    print the version and exit\n"
    "\n"
    "Qt's own options (-platform NAME, -style NAME, ...) are accepted as by every Qt program.\n"
    "\n"
    "Environment:\n"
    "  MIEN_LANG     the language when --lang is not given (en or zh_TW)\n"
    "  MIEN_DRIVE_D  the data root: working files and component pictures\n"
    "                (default ~/.local/share/mien/D, or the folder chosen in Preferences)\n"
    "\n"
    "The command-line twin is mien-cli; 'man mien' and 'man mien-cli' tell more.\n";

}  // namespace

// The whole argument list is scanned before runApplication is called, so "mien face.png --help"
// prints the help and opens no window. When both options are given, the first one wins.
int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // Whatever follows "--" is left to runApplication, so a picture named "--help" does not
        // trigger the help text.
        if (argument == "--") break;
        if (argument == "--help" || argument == "-h") {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (argument == "--version") {
            std::printf("mien %s\n", MIEN_VERSION);
            return 0;
        }
    }
    // argc and argv go on unchanged, "--" included, and the status returned becomes the exit
    // status.
    return mien::ui::runApplication(argc, argv);
}
