#pragma once
// References of SVG drawings to pictures outside the data. Qt's SVG reader
// loads the file that an <image> names by its path (absolute, or relative to
// the program's working folder) as it reads the drawing: in data that come
// from outside, such a reference would let the sender choose a file of the
// server's that ends up in the output.

#include <QByteArray>
#include <QString>

#include <optional>

namespace nkcommonqt::images {

// The first picture reference of an SVG drawing in the data (or in a drawing
// embedded in it) that is not a data: URL, or a declaration of entities,
// through which a drawing could spell such a reference; nothing for data
// that hold no drawing, whatever type they come as.
std::optional<QString> externalReference(const QByteArray& data);

} // namespace nkcommonqt::images
