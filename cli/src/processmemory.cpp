#include "processmemory.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace kelo::cli {

ResidentMemory::ResidentMemory()
    : m_fd(::open("/proc/self/statm", O_RDONLY | O_CLOEXEC))
    , m_pageSize(static_cast<std::int64_t>(::sysconf(_SC_PAGESIZE)))
{
}

ResidentMemory::~ResidentMemory()
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

std::int64_t ResidentMemory::bytes() const
{
    if (m_fd < 0) {
        return 0;
    }
    // The kernel writes the file anew for every read from offset 0.
    char text[128];
    const ssize_t got = ::pread(m_fd, text, sizeof(text) - 1, 0);
    if (got <= 0) {
        return 0;
    }
    text[got] = '\0';
    // "size resident shared ...", in pages.
    char* end = nullptr;
    std::strtoll(text, &end, 10);
    const long long resident = std::strtoll(end, nullptr, 10);
    return resident * m_pageSize;
}

} // namespace kelo::cli
