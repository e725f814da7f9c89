#pragma once
// Sets of tables as bytes, the form that scripts save to files and load again:
// a portable binary stream (endianness byte 1, class version 0 of the
// content, the table count), then per table its type number (4 bytes, signed),
// its row count and its rows as in a table blob. A row type's class version
// stands once in the whole stream, before the first row of that type.

#include <kelo/base/data/usertables/anytable.h>

#include <QByteArray>

#include <optional>

namespace kelo {

// The tables in the order given; a type may occur more than once.
QByteArray serializeTables(const rowapi::AnyTables& tables);

// The tables of such bytes, each read in the class version it was written
// with. No value when the bytes cannot be read (too short, bytes after the
// last table, a type number outside 0 to 56, a count beyond the bytes they
// hold, a process type outside its range) or were written by a newer
// program (a content or row class version above this program's; logged as a
// warning that names both versions). Never throws.
std::optional<rowapi::AnyTables> deserializeTables(const QByteArray& bytes);

} // namespace kelo
