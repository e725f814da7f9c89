#include "data/usertables/blobchecksum.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace kelo::detail {
namespace {

// 0xFF never occurs in the UTF-8 of a text member, so a blob written before
// the checksum ends in the mark only where its last number happens to.
constexpr std::array<char, 4> mark { '\xff', 'K', 'C', '\x01' };

std::uint32_t crcOf(const char* data, std::size_t size) noexcept
{
    uLong crc = ::crc32(0L, Z_NULL, 0);
    // zlib takes at most 4 GiB at once.
    while (size > 0) {
        const auto chunk = static_cast<uInt>(std::min<std::size_t>(size, std::size_t(1) << 30));
        crc = ::crc32(crc, reinterpret_cast<const Bytef*>(data), chunk);
        data += chunk;
        size -= chunk;
    }
    return static_cast<std::uint32_t>(crc);
}

} // namespace

QByteArray withBlobChecksum(QByteArray blob)
{
    const std::uint32_t crc = crcOf(blob.constData(), static_cast<std::size_t>(blob.size()));
    blob.reserve(blob.size() + static_cast<int>(blobChecksumSize));
    blob.append(mark.data(), static_cast<int>(mark.size()));
    for (int shift = 0; shift < 32; shift += 8) {
        blob.append(static_cast<char>((crc >> shift) & 0xffu));
    }
    return blob;
}

bool endsInBlobChecksum(const QByteArray& blob) noexcept
{
    const auto size = static_cast<std::size_t>(blob.size());
    return size >= blobChecksumSize
        && std::memcmp(blob.constData() + size - blobChecksumSize, mark.data(), mark.size()) == 0;
}

std::optional<std::size_t> checkedBlobSize(const QByteArray& blob) noexcept
{
    const auto size = static_cast<std::size_t>(blob.size());
    if (!endsInBlobChecksum(blob)) {
        return size;
    }
    const std::size_t covered = size - blobChecksumSize;
    std::uint32_t stored = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        stored |= std::uint32_t(static_cast<unsigned char>(blob.constData()[covered + mark.size() + i])) << (8 * i);
    }
    if (crcOf(blob.constData(), covered) != stored) {
        return std::nullopt;
    }
    return covered;
}

} // namespace kelo::detail
