#pragma once
// Qt values in the portable binary archives of project files: a text as its
// UTF-8 byte count and bytes, a named-value map as indented JSON text. Found by
// cereal through the archive's namespace.

#include <QString>
#include <QVariantMap>

namespace cereal {

class PortableBinaryOutputArchive;
class PortableBinaryInputArchive;

void save(PortableBinaryOutputArchive& archive, const QString& text);
// The bytes are read in pieces, so a count larger than the data left fails
// with "Failed to read" before much memory is taken.
void load(PortableBinaryInputArchive& archive, QString& text);

// Text that is not a JSON object reads as an empty map, without error.
void save(PortableBinaryOutputArchive& archive, const QVariantMap& map);
void load(PortableBinaryInputArchive& archive, QVariantMap& map);

} // namespace cereal
