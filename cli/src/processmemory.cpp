/*
 * Reads the process's memory sizes from one descriptor, opened at construction and closed at
 * destruction; bytes() and mappedBytes() scale read()'s page counts by the page size.
 */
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

bool ResidentMemory::read(long long& mapped, long long& resident) const
{
    if (m_fd < 0) {
        return false;
    }
    // The kernel writes the file anew for every read from offset 0.
    char text[128];
    // The offset is given explicitly, so no rewind is needed; one byte stays free for the
    // terminator.
    const ssize_t got = ::pread(m_fd, text, sizeof(text) - 1, 0);
    if (got <= 0) {
        return false;
    }
    text[got] = '\0';
    // "size resident shared ...", in pages.
    char* end = nullptr;
    mapped = std::strtoll(text, &end, 10);
    resident = std::strtoll(end, nullptr, 10);
    return true;
}

std::int64_t ResidentMemory::bytes() const
{
    long long mapped = 0;
    long long resident = 0;
    // With 4096-byte pages, a file starting "5000 1200" gives 1200 * 4096 = 4915200 bytes.
    return read(mapped, resident) ? resident * m_pageSize : 0;
}

std::int64_t ResidentMemory::mappedBytes() const
{
    long long mapped = 0;
    long long resident = 0;
    return read(mapped, resident) ? mapped * m_pageSize : 0;
}

} // namespace kelo::cli
