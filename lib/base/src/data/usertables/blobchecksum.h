#pragma once
// The checksum that ends the stored form of a table blob: a mark of four
// bytes, the last of them the number of the checksum's form, then the CRC-32
// of every byte before the mark, little-endian. Blobs stored before the
// checksum end with their last row and are read without it; that they end
// there, exactly, is what tells them from a stored form whose mark was
// damaged.

#include <QByteArray>

#include <cstddef>
#include <optional>

namespace kelo::detail {

inline constexpr std::size_t blobChecksumSize = 8;

// The blob followed by its checksum.
QByteArray withBlobChecksum(QByteArray blob);

// For a blob that ends in a checksum of this program's form, the size of the
// bytes it covers, or nothing when it does not match them: the blob is
// damaged. For any other blob, its whole size.
std::optional<std::size_t> checkedBlobSize(const QByteArray& blob) noexcept;

// Whether the blob ends in a checksum mark of this program's form.
bool endsInBlobChecksum(const QByteArray& blob) noexcept;

} // namespace kelo::detail
