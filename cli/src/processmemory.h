#pragma once
// The memory this process holds: what a run may add is watched from outside
// the script engine, which cannot refuse an allocation by itself.

#include <cstdint>

namespace kelo::cli {

// Reads the resident size of this process. The file stays open, so that a
// reading at the start of every run costs one system call.
class ResidentMemory {
public:
    ResidentMemory();
    ResidentMemory(const ResidentMemory&) = delete;
    ResidentMemory& operator=(const ResidentMemory&) = delete;
    ~ResidentMemory();

    // Resident bytes of the process; 0 when unknown.
    std::int64_t bytes() const;
    // Bytes of the process's address space in use (mapped, resident or
    // not); 0 when unknown.
    std::int64_t mappedBytes() const;

private:
    // The first two numbers of the file: the sizes mapped and resident, in
    // pages; false when unknown.
    bool read(long long& mapped, long long& resident) const;

    int m_fd = -1;
    std::int64_t m_pageSize = 0;
};

} // namespace kelo::cli
