#pragma once
// What Qt's SVG reader takes from data, read as it reads them and with
// nothing decoded: it inflates data that start with gzip's magic bytes,
// reads the text with QXmlStreamReader (references to characters and
// entities resolved, the attribute defaults of its document type applied,
// namespaces not processed) up to its end or its first error, loads the
// picture that each <image> element names by its xlink:href as the element
// is read (the base64 text after the last "base64," of a value that starts
// with "data", else the file of that path), and reads the file of an
// xml-stylesheet instruction. It takes any data for a drawing, whatever
// they are.

#include <QByteArray>
#include <QString>

#include <nkcommonqt/images/imagedatafault.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace nkcommonqt::images {

struct DrawingReading {
    // The data start as gzip and inflate to more than maxInflatedDrawingBytes;
    // nothing else is read.
    bool inflatesTooFar = false;
    // The first thing the reader would take from outside the data: a
    // picture reference that is no data: URL (under any href attribute of
    // any image element, whatever its prefix), or "<!ENTITY" for a
    // declaration of entities, through which a drawing could spell one; or
    // the file of a style sheet (styleSheet). Nothing after it is read.
    std::optional<QString> outside;
    bool styleSheet = false;
    // The pictures the drawing embeds, decoded from base64 as the reader
    // decodes them.
    std::vector<QByteArray> pictures;
    // The gradients' stop elements, and the gradient elements that refer to
    // another gradient (taking its stops again).
    std::int64_t gradientStops = 0;
    std::int64_t referringGradients = 0;
    // The drawing as read, each embedded picture a picture of one pixel
    // and nothing from outside: it renders at the drawing's own size
    // without decoding any of its pictures.
    QByteArray withoutPictures;
};

DrawingReading readDrawing(const QByteArray& data);

} // namespace nkcommonqt::images
