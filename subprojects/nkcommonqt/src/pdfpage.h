#pragma once
// The page that the rich-text engine lays out for the PDF: tables instead of
// grid rows, images as named resources with explicit sizes.

#include <QByteArray>
#include <QString>
#include <QTextDocument>

#include <nkcommonqt/renderers/documentitems.h>

#include <cstddef>
#include <vector>

namespace nkcommonqt::renderers::pdfpage {

struct ImageResource {
    QByteArray data;
    // uuid.png or uuid.svg, below internal://
    QString name;
};

// How the rich-text engine lays out the page: its width in layout units, the
// millimetres of one unit on paper (the writer's resolution, scaled as the
// page is drawn across the writer's width), and the units of one point of a
// font size (the engine's resolution). By default an A4 page in portrait
// with margins of 10 mm, printed at 150 dots per inch.
struct PageLayout {
    double widthUnits = 190.0 * 150.0 / 25.4;
    double unitMm = 25.4 / 150.0;
    double unitsPerPoint = 96.0 / 72.0;
};

// A row whose only item is a table of more rows than this is laid out as
// tables of this many rows each, one below the other where the rows of the
// whole table would be: the engine lays out a table at once, and the run's
// deadline is seen between two tables. About 1024 cells a table, a few
// milliseconds of layout; at least one row.
std::size_t tableRowsAtOnce(std::size_t columns);

// Appends one resource per image item, in item order.
QString pageText(const DocumentRows& rows, std::vector<ImageResource>& resources, const PageLayout& layout = {});

// The document as setHtml(pageText(...)) makes it, the page parsed a piece
// of some tables at a time with the run's deadline polled in between.
void loadPage(QTextDocument& document, const DocumentRows& rows, std::vector<ImageResource>& resources,
    const PageLayout& layout = {});

} // namespace nkcommonqt::renderers::pdfpage
