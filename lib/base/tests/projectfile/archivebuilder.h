#pragma once
// Hand-built project-file archives: fields written one by one in the order a
// test names, so that fixtures say what their bytes mean.

#include <kelo/base/documentgraph/projectfilebytes.h>

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace kelo::testing {

class ArchiveBuilder {
public:
    ArchiveBuilder& u8(std::uint8_t v) { return put(v); }
    ArchiveBuilder& u32(std::uint32_t v) { return put(v); }
    ArchiveBuilder& i32(std::int32_t v) { return put(v); }
    ArchiveBuilder& u64(std::uint64_t v) { return put(v); }
    ArchiveBuilder& f64(double v) { return put(v); }
    ArchiveBuilder& text(const std::string& t)
    {
        u64(t.size());
        m_bytes += t;
        return *this;
    }
    // A named-value map as the writer stores it.
    ArchiveBuilder& emptyMap() { return text("{\n}\n"); }
    ArchiveBuilder& absent() { return u8(1); }
    ArchiveBuilder& present() { return u8(0); }
    ArchiveBuilder& firstPointer(std::uint32_t id) { return u32(id | 0x80000000u); }
    ArchiveBuilder& bytes(const std::string& raw)
    {
        m_bytes += raw;
        return *this;
    }
    const std::string& str() const { return m_bytes; }

private:
    template <class T> ArchiveBuilder& put(T v)
    {
        char raw[sizeof(T)];
        std::memcpy(raw, &v, sizeof(T));
        m_bytes.append(raw, sizeof(T));
        return *this;
    }
    std::string m_bytes;
};

// The archive up to and including the vertex and arc counts.
inline ArchiveBuilder archiveStart(std::uint32_t vertices, std::uint32_t arcs)
{
    ArchiveBuilder b;
    b.u8(1).u32(1).u32(0).u32(0).u32(0).u64(0).u32(0).u32(vertices).u32(arcs);
    return b;
}

// A default work step; the class versions only where it is the first.
inline ArchiveBuilder& defaultWorkStep(ArchiveBuilder& b, bool first)
{
    if (first) {
        b.u32(3);
    }
    b.i32(0).u32(0).u32(0).absent().u32(0).u32(0).i32(0);
    if (first) {
        b.u32(2);
    }
    b.u32(0).u32(0);
    if (first) {
        b.u32(3);
    }
    return b.u8(0).u8(0);
}

inline std::string projectFile(const std::string& archive)
{
    return std::string(documentFileMagic) + detail::gzipArchive(archive);
}

// Decompressed by zlib itself, so the writer is checked independently of the
// reader under test.
inline std::string inflateMember(const std::string& member)
{
    z_stream stream {};
    if (inflateInit2(&stream, 15 + 16) != Z_OK) {
        return {};
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(member.data()));
    stream.avail_in = static_cast<uInt>(member.size());
    std::string out;
    char buffer[4096];
    int rc = Z_OK;
    while (rc == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        rc = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - stream.avail_out);
    }
    inflateEnd(&stream);
    return rc == Z_STREAM_END && stream.avail_in == 0 ? out : std::string("<bad member>");
}

} // namespace kelo::testing
