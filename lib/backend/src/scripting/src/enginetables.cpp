#include "enginetables.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace kelo::backend {

bool changeEngineTable(const QV4::VTable* table, const std::function<void(QV4::VTable&)>& change)
{
    const auto pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(table) & ~(pageSize - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(table) + sizeof(QV4::VTable);
    void* pages = reinterpret_cast<void*>(start);
    if (mprotect(pages, end - start, PROT_READ | PROT_WRITE) != 0) {
        return false;
    }
    change(*const_cast<QV4::VTable*>(table));
    mprotect(pages, end - start, PROT_READ);
    return true;
}

} // namespace kelo::backend
