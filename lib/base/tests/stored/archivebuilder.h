#pragma once
// Builds portable binary archives field by field, the way older writers laid
// them out: the byte-order byte 1, then little-endian values.

#include <cstdint>
#include <string>

namespace kelo::testing {

class ArchiveBuilder {
public:
    ArchiveBuilder() { m_bytes.push_back('\x01'); }
    ArchiveBuilder& u8(std::uint8_t v) { return raw(&v, 1); }
    ArchiveBuilder& i32(std::int32_t v) { return raw(&v, 4); }
    ArchiveBuilder& u32(std::uint32_t v) { return raw(&v, 4); }
    ArchiveBuilder& u64(std::uint64_t v) { return raw(&v, 8); }
    ArchiveBuilder& f64(double v) { return raw(&v, 8); }
    ArchiveBuilder& text(const std::string& s)
    {
        u64(s.size());
        m_bytes += s;
        return *this;
    }
    // Bytes of another archive without its byte-order byte.
    ArchiveBuilder& body(const std::string& archive)
    {
        m_bytes.append(archive, 1);
        return *this;
    }
    const std::string& bytes() const { return m_bytes; }

private:
    ArchiveBuilder& raw(const void* p, std::size_t n)
    {
        m_bytes.append(static_cast<const char*>(p), n);
        return *this;
    }
    std::string m_bytes;
};

} // namespace kelo::testing
