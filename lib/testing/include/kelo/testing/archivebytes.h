#pragma once
// Portable binary archives in tests: the bytes a writer is expected to lay
// down, built field by field (the byte-order byte 1, then little-endian
// values), and the bytes the archive writes of some values.

#include <cereal/archives/portable_binary.hpp>

#include <cstdint>
#include <sstream>
#include <string>

namespace kelo::testing {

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
    // The bytes of another archive without its byte-order byte.
    ArchiveBytes& body(const std::string& archive)
    {
        m_bytes.append(archive, 1);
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

template <class... T> std::string portableBinary(const T&... values)
{
    std::ostringstream out;
    {
        cereal::PortableBinaryOutputArchive archive(out);
        archive(values...);
    }
    return out.str();
}

} // namespace kelo::testing
