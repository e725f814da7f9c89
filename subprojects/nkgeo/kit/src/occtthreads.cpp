#include "occtthreads.h"

#include <nkcore/nkstd/pooled/hardwareconcurrency.h>

#include <OSD_Parallel.hxx>
#include <OSD_ThreadPool.hxx>

#include <mutex>

namespace nkgeo::kit::detail {

void useProgramThreads()
{
    // Open CASCADE's own threads rather than its TBB arena: they synchronise
    // with the pthread primitives that the thread checker sees.
    static std::once_flag sized;
    std::call_once(sized, [] {
        OSD_Parallel::SetUseOcctThreads(Standard_True);
        OSD_ThreadPool::DefaultPool(static_cast<int>(nkstd::pooled::hardwareConcurrency()));
    });
}

} // namespace nkgeo::kit::detail
