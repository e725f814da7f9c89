#pragma once
// Table JSON documents, the form of the table export and import scripts: a
// JSON array with one object per row, members under their current names and
// in name order, Qt's indented layout; the first object also holds
// "serialization_version", the row type's class version.

#include <kelo/base/data/usertables/anytable.h>

#include <QString>

#include <optional>

namespace kelo {

template <rowapi::Type T> QString tableToJson(const rowapi::Rows<T>& rows);

QString tableToJson(const rowapi::AnyTable& table);

// Reads the member names of the class version that the first row gives (none:
// the current one). Text that is no JSON array (no JSON at all, text cut
// short, an object, a lone value, the empty text) gives no value, as does any
// row that cannot be read (not an object, a member missing or of the wrong
// kind, an unknown process type name); "[]" is a table without rows. Nothing
// is logged.
template <rowapi::Type T> std::optional<rowapi::Rows<T>> tableFromJson(const QString& text);

// The reader of `type` alone; no value for a number outside the 57 types.
std::optional<rowapi::AnyTable> tableFromJson(rowapi::Type type, const QString& text);

} // namespace kelo
