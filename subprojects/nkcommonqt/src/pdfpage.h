#pragma once
// The page that the rich-text engine lays out for the PDF: tables instead of
// grid rows, images as named resources with explicit sizes.

#include <QByteArray>
#include <QString>

#include <nkcommonqt/renderers/documentitems.h>

#include <vector>

namespace nkcommonqt::renderers::pdfpage {

struct ImageResource {
    QByteArray data;
    // uuid.png or uuid.svg, below internal://
    QString name;
};

// How the rich-text engine lays out the page: its width in layout units, the
// millimetres of one unit on paper (the writer's resolution), and the units
// of one point of a font size (the engine's resolution). By default an A4
// page in portrait with margins of 10 mm, printed at 150 dots per inch.
struct PageLayout {
    double widthUnits = 190.0 * 150.0 / 25.4;
    double unitMm = 25.4 / 150.0;
    double unitsPerPoint = 96.0 / 72.0;
};

// Appends one resource per image item, in item order.
QString pageText(const DocumentRows& rows, std::vector<ImageResource>& resources, const PageLayout& layout = {});

} // namespace nkcommonqt::renderers::pdfpage
