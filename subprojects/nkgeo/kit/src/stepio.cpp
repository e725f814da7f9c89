#include "stepio.h"

#include "impl.h"

#include <dlfcn.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <array>
#include <mutex>
#include <string>
#include <utility>

namespace nkgeo::kit::detail {

namespace {

constexpr const char* moduleName = "libnkgeo_kit_stepio.so";

// The directory of the running program, with its slash; empty when unknown.
std::string programDirectory()
{
    std::array<char, 4096> path {};
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0) {
        return {};
    }
    const std::string program(path.data(), static_cast<std::size_t>(length));
    const auto slash = program.rfind('/');
    return slash == std::string::npos ? std::string() : program.substr(0, slash + 1);
}

const StepIo* load()
{
    // Beside the program first (a copied program takes its module along),
    // else where the build put it. Never by the loader's search path.
    for (const std::string& path : { programDirectory() + moduleName, std::string(NKGEO_KIT_STEPIO_PATH) }) {
        if (path.empty() || path.front() != '/' || ::access(path.c_str(), R_OK) != 0) {
            continue;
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
    spdlog::error("Geometry kit: the STEP module {} is not there", moduleName);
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

} // namespace nkgeo::kit::detail
