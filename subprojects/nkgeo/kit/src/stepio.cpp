#include "stepio.h"

#include "besideprogram.h"
#include "impl.h"

#include <dlfcn.h>
#include <fmt/format.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <utility>

namespace nkgeo::kit::detail {

namespace {

constexpr const char* moduleName = "libnkgeo_kit_stepio.so";

// Why the module is not loaded; set once, before stepIo() answers. Made on
// first use: the reading child reads before the program's statics exist.
std::string& unavailableReason()
{
    static std::string reason;
    return reason;
}

const StepIo* load()
{
    std::string& unavailable = unavailableReason();
    const std::string path = besideProgram(moduleName, NKGEO_KIT_STEPIO_PATH, R_OK);
    if (path.empty()) {
        unavailable = fmt::format("the STEP module {} is not there (looked for {})", moduleName,
            placesText(placesBesideProgram(moduleName, NKGEO_KIT_STEPIO_PATH)));
    } else if (void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); handle == nullptr) {
        // Kept loaded to the end: the kit's document application lives in it.
        const char* error = ::dlerror();
        unavailable = fmt::format("the STEP module {} cannot be loaded: {}", path, error ? error : "");
    } else if (auto* entry = reinterpret_cast<const StepIo* (*)()>(::dlsym(handle, "nkgeoKitStepIo"));
               entry == nullptr) {
        unavailable = fmt::format("the STEP module {} has no entry point", path);
    } else {
        return entry();
    }
    spdlog::error("Geometry kit: {}; no STEP file can be read or written", unavailable);
    return nullptr;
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

std::string stepIoUnavailable()
{
    return stepIo() == nullptr ? unavailableReason() : std::string();
}

} // namespace nkgeo::kit::detail
