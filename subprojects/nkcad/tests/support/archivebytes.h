#pragma once
// Builds portable binary archives field by field, the way older writers laid
// them out: the byte-order byte 1, then little-endian values.

#include <cstdint>
#include <string>

namespace nkcad::testing {

class ArchiveBytes {
public:
    ArchiveBytes() { m_bytes.push_back('\x01'); }
    ArchiveBytes& u8(std::uint8_t v) { return raw(&v, 1); }
    ArchiveBytes& i32(std::int32_t v) { return raw(&v, 4); }
    ArchiveBytes& u32(std::uint32_t v) { return raw(&v, 4); }
    ArchiveBytes& u64(std::uint64_t v) { return raw(&v, 8); }
    ArchiveBytes& f64(double v) { return raw(&v, 8); }
    ArchiveBytes& text(const std::string& s)
    {
        u64(s.size());
        m_bytes += s;
        return *this;
    }
    // Bytes as they stand, such as part of another archive.
    ArchiveBytes& bytes(const std::string& b)
    {
        m_bytes += b;
        return *this;
    }
    const std::string& str() const { return m_bytes; }

private:
    ArchiveBytes& raw(const void* p, std::size_t n)
    {
        m_bytes.append(static_cast<const char*>(p), n);
        return *this;
    }
    std::string m_bytes;
};

} // namespace nkcad::testing
