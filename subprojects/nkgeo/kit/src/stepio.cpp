#include "stepio.h"

#include "besideprogram.h"
#include "impl.h"

#include <dlfcn.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <utility>

namespace nkgeo::kit::detail {

namespace {

constexpr const char* moduleName = "libnkgeo_kit_stepio.so";

const StepIo* load()
{
    const std::string path = besideProgram(moduleName, NKGEO_KIT_STEPIO_PATH, R_OK);
    if (path.empty()) {
        spdlog::error("Geometry kit: the STEP module {} is not there", moduleName);
        return nullptr;
    }
    // Kept loaded to the end: the kit's document application lives in it.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* error = ::dlerror();
        spdlog::error("Geometry kit: cannot load the STEP module {}: {}", path, error ? error : "");
        return nullptr;
    }
    using Entry = const StepIo* (*)();
    auto* entry = reinterpret_cast<Entry>(::dlsym(handle, "nkgeoKitStepIo"));
    if (entry == nullptr) {
        spdlog::error("Geometry kit: the STEP module {} has no entry point", path);
        return nullptr;
    }
    return entry();
}

} // namespace

// The module calls these kit functions of the program: named here, so that
// a program that can reach the module holds them.
[[gnu::used]] void keepForModule()
{
    routeMessagesToLog();
    Body first(0.0);
    Body second(std::move(first));
    second = Body(0.0);
    (void)deepCopy(TopoDS_Shape());
}

const StepIo* stepIo()
{
    static std::once_flag once;
    static const StepIo* io = nullptr;
    std::call_once(once, [] { io = load(); });
    return io;
}

} // namespace nkgeo::kit::detail
