#pragma once
// Table blobs: one table as portable binary bytes (byte-order flag, row count,
// the row record's class version before the first row, the rows), and the
// table-set blob that holds several tables with their type numbers.

#include <kelo/base/data/usertables/anytable.h>

#include <QByteArray>
#include <QString>

#include <optional>

namespace kelo {

// Always little-endian with the current class version of the row record.
template <rowapi::Type T> QByteArray tableToBlob(const nkstd::vector<rowapi::Row<T>>& rows);

// The rows, or nothing when the bytes are no table of the type. Rows of an
// older class version are read in that version's layout; rows of a newer one
// are refused. A blob in its stored form (anyTableToStoredBlob) is read only
// when its checksum matches and nothing lies between the last row and it; a
// blob without a checksum only when its last row ends it. So a stored form
// whose mark was damaged, zeroed or cut off in part is refused, not read
// without its checksum. Never throws, never logs.
template <rowapi::Type T> std::optional<nkstd::vector<rowapi::Row<T>>> tableFromBlob(const QByteArray& blob) noexcept;

// The blob given as standard base64 text; characters outside the alphabet are
// skipped. Never throws, never logs.
template <rowapi::Type T> std::optional<nkstd::vector<rowapi::Row<T>>> tableFromBase64(const QString& text) noexcept;

// tableToBlob of the rows the table holds.
QByteArray anyTableToBlob(const rowapi::AnyTable& table);

// The form in which the table store keeps a table: anyTableToBlob followed by
// a checksum of eight bytes, so that a damaged entry is refused rather than
// read as other rows. Readers that ignore the bytes after the last row read
// it as the plain blob.
QByteArray anyTableToStoredBlob(const rowapi::AnyTable& table);

// tableFromBlob of the type given at run time; nothing for a type outside 0 to 56.
std::optional<rowapi::AnyTable> anyTableFromBlob(rowapi::Type type, const QByteArray& blob) noexcept;

QByteArray userTablesToBlob(const rowapi::AnyTables& tables);

// Logs "Table blob invalid:  {}" and gives nothing when the bytes cannot be read.
std::optional<rowapi::AnyTables> blobToUserTables(const QByteArray& blob);

} // namespace kelo
