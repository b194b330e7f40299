#include "raster/module_loader.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "raster/failure.h"

namespace mien {

namespace {

// The modules' folder, found from the program's own file as an installed program finds its
// library folder; every program of the build tree lies one folder down, so the same path serves
// there. An absolute name is asked for, so no search path and no sanitizer's hook on dlopen can
// change which file is loaded.
std::filesystem::path moduleFolder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return (program.parent_path() / MIEN_MODULES_FROM_PROGRAMS).lexically_normal();
}

}  // namespace

const void* moduleTable(const char* moduleName, const char* entryName, int version, const std::string& what) {
    const auto cannotLoad = [&](const std::string& reason) { return Failure("Cannot load " + what + " (" + reason + ")"); };
    const std::filesystem::path folder = moduleFolder();
    if (folder.empty()) throw cannotLoad("the program's own folder is unknown");
    // A module stays loaded once loaded: dlopen of a loaded module only counts one more use.
    void* module = ::dlopen((folder / moduleName).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) throw cannotLoad(::dlerror());
    using Entry = const void* (*)();
    const auto entry = reinterpret_cast<Entry>(::dlsym(module, entryName));
    const void* table = entry ? entry() : nullptr;
    if (!table || *static_cast<const int*>(table) != version) {
        ::dlclose(module);
        throw cannotLoad(std::string(moduleName) + " is of another version");
    }
    return table;
}

}  // namespace mien
