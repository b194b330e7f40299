/*
 * Joins fixed names onto a data root taken from the environment, without checking that anything
 * exists there.
 */
#include "imaging/paths.h"

#include <cstdlib>

namespace mien {

std::filesystem::path dataRoot() {
    // An empty value counts as unset, as for HOME below, whose fallback is the working directory.
    if (const char* root = std::getenv("MIEN_DRIVE_D"); root && *root) return root;
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / ".local/share/mien/D";
}

std::filesystem::path MaskFramePath(RootPath root) { return root / "zelqora" / "3.bmp"; }
std::filesystem::path GrowTemplatePath(RootPath root) { return root / "zelqora" / "1.bmp"; }
std::filesystem::path GrowResultPath(RootPath root) { return root / "zelqora" / "2.bmp"; }
std::filesystem::path ComponentDir(RootPath root) { return root / "eyebrow100"; }

}  // namespace mien
