#pragma once
// Parts of the program that need large libraries (the image readers, the face classifier) live
// in modules loaded the first time they are needed, so that a program which never needs them
// does not load those libraries at every start. A module exports one function that returns its
// table of functions; the table starts with the version of the interface it was built for.
#include <string>

namespace mien {

// The table of the named module, found in the programs' module folder (../lib/mien from the
// program's own folder, or wherever the library folder was configured), loaded once and kept for
// the rest of the process. Throws Failure "Cannot load WHAT (REASON)" when the module cannot be
// loaded, exports no such function or was built for another version.
const void* moduleTable(const char* moduleName, const char* entryName, int version, const std::string& what);

// The same, typed: Table has a first member `int version` and a constant kInterfaceVersion.
template <class Table>
const Table& loadedModule(const char* moduleName, const char* entryName, const std::string& what) {
    return *static_cast<const Table*>(moduleTable(moduleName, entryName, Table::kInterfaceVersion, what));
}

}  // namespace mien
