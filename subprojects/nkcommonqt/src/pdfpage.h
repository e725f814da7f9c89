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

// Appends one resource per image item, in item order.
QString pageText(const DocumentRows& rows, std::vector<ImageResource>& resources);

} // namespace nkcommonqt::renderers::pdfpage
