#pragma once
// Collects report rows and renders report documents into HTML pages and PDF files.

#include <QByteArray>
#include <QString>

#include <nkcommonqt/renderers/documentitems.h>

namespace nkcommonqt::renderers {

class DocumentGenerator {
public:
    // Drops (and logs) a row whose items take more than the 12 grid columns.
    void addRow(DocumentRow row);
    void clear();
    const DocumentRows& rows() const { return m_rows; }

    // The collected rows, portrait.
    QByteArray pdf() const;

    // A self-contained page: grid rows, inline images and the barcode font.
    static QString renderIntoHtml(const DocumentRows& rows, DocumentFormat format);
    // A4 pages; needs a QGuiApplication. Empty when the output cannot be written.
    // Throws RenderingError for an image whose data declare more pixels than
    // 8192 x 8192, before anything is decoded.
    static QByteArray renderIntoPdf(const DocumentRows& rows, DocumentFormat format);

private:
    DocumentRows m_rows;
};

} // namespace nkcommonqt::renderers
