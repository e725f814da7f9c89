#pragma once
// The outer layer of project files: the 9-byte signature and the gzip member
// that holds the archive.

#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace kelo {

// 0xBE 0x0A 0x1D 0x1D 0xAE, then "Kelo".
inline constexpr std::string_view documentFileMagic { "\xBE\x0A\x1D\x1D\xAE"
                                                      "Kelo",
    9 };

void writeProjectFileSignature(std::ostream& out);
inline void writeDocumentFileMagic(std::ostream& out)
{
    writeProjectFileSignature(out);
}
// Reads 9 bytes. True when they are the signature; the stream then stands
// behind it. On a short read the stream stays as the read left it; on other
// bytes (or a throwing read) it is sought back to 0.
bool hasDocumentFileMagic(std::istream& in);

// The decompressed size a project file may have unless a setting says otherwise.
inline constexpr std::uint64_t defaultMaxProjectArchiveSize = std::uint64_t { 2 } << 30;

namespace detail {
// One gzip member: default level, no name, modification time 0, OS 0xFF.
std::string gzipArchive(std::string_view archive);
// The same member written into `out`, which holds `capacity` bytes; its
// length, or 0 when it does not fit. gzipBound bytes always suffice.
std::size_t gzipArchive(std::string_view archive, char* out, std::size_t capacity);
std::size_t gzipBound(std::size_t archiveSize);
// The member's content; empty when the data is not one intact gzip member
// or when the content would exceed maxSize bytes.
std::optional<std::string> gunzipArchive(std::string_view member, std::uint64_t maxSize);
} // namespace detail

} // namespace kelo
