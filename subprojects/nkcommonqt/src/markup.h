#pragma once
// The builders of the report markup: every element is written with its
// closing tag, attributes as name=value followed by one blank.

#include <QByteArray>
#include <QString>

#include <nkcommonqt/renderers/documentitems.h>

namespace nkcommonqt::renderers::markup {

// name=value and a blank; the value as given (quoted ones carry their quotes).
QString attribute(const QString& name, const QString& value);
// The value escaped and in double quotes.
QString quoted(const QString& value);
QString element(const QString& tag, const QString& attributes, const QString& content);

// Text as characters, never as markup: & < > " ' as references, control
// characters other than tab, line feed and carriage return as U+FFFD.
QString escaped(const QString& text);
// The text itself when it is the caller's markup, else escaped.
QString content(const QString& text, bool isMarkup);

// General format, 6 significant digits.
QString number(double value);
QString alignmentName(DocumentAlignment alignment);

// Markup shared by the HTML page and the PDF page.
QString paragraph(const DocumentParagraph& item);
QString heading(const DocumentHeading& item);
QString separator();
QString pageBreak();
// The symbol string in the barcode font of the given CSS size ("18pt",
// "2.5mm"); the caller chooses a size at which it fits its column in one line.
QString barcode(const DocumentBarcode& item, const QString& fontSize);

// The whole file, or empty with "Resource not available" logged.
QByteArray readFile(const QString& path);

} // namespace nkcommonqt::renderers::markup
