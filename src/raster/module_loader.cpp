#include "raster/module_loader.h"

#include <dlfcn.h>

#include "raster/failure.h"

namespace mien {

const void* moduleTable(const char* moduleName, const char* entryName, int version, const std::string& what) {
    const auto cannotLoad = [&](const std::string& reason) { return Failure("Cannot load " + what + " (" + reason + ")"); };
    // A module stays loaded once loaded: dlopen of a loaded module only counts one more use.
    void* module = ::dlopen(moduleName, RTLD_NOW | RTLD_LOCAL);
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
