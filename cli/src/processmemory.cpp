#include "processmemory.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace kelo::cli {

std::int64_t residentBytes()
{
    // Plain system calls: this runs at the start of every script run.
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    char text[128];
    const ssize_t got = ::read(fd, text, sizeof(text) - 1);
    ::close(fd);
    if (got <= 0) {
        return 0;
    }
    text[got] = '\0';
    // "size resident shared ...", in pages.
    char* end = nullptr;
    std::strtoll(text, &end, 10);
    const long long resident = std::strtoll(end, nullptr, 10);
    return resident * static_cast<std::int64_t>(::sysconf(_SC_PAGESIZE));
}

} // namespace kelo::cli
