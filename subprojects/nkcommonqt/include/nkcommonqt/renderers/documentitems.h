#pragma once
// The records of report documents: items laid out on rows of a 12-column grid.

#include <nkcore/nkstd/vector.h>

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <variant>

namespace nkcommonqt::renderers {

enum class DocumentItemType : std::int32_t {
    paragraph = 0,
    heading = 1,
    table = 2,
    image = 3,
    barcode = 4,
    separator = 5,
    pageBreak = 6,
};

enum class DocumentAlignment : std::int32_t { left = 0, center = 1, right = 2 };

enum class DocumentImageType : std::int32_t { png = 0, svg = 1 };

enum class DocumentOrientation : std::int32_t { portrait = 0, landscape = 1 };

struct DocumentFormat {
    DocumentOrientation orientation = DocumentOrientation::portrait;
};

// Texts are shown as written: characters that mean something in markup are
// escaped unless `markup` says that the text is markup of the caller's own.
struct DocumentTableCell {
    QString text;
    DocumentAlignment alignment = DocumentAlignment::left;
    bool markup = false;
};

using DocumentTableRow = nkstd::vector<DocumentTableCell>;

template <DocumentItemType T> struct DocumentItemContent;

template <> struct DocumentItemContent<DocumentItemType::paragraph> {
    std::int32_t width = 12;
    QString text;
    DocumentAlignment alignment = DocumentAlignment::left;
    bool markup = false;
};

template <> struct DocumentItemContent<DocumentItemType::heading> {
    std::int32_t level = 0;
    QString text;
    std::int32_t width = 12;
    bool markup = false;
};

template <> struct DocumentItemContent<DocumentItemType::table> {
    std::int32_t width = 12;
    nkstd::vector<double> columnWidths;
    DocumentTableRow columnHeaders;
    nkstd::vector<DocumentTableRow> rows;

    // Logs why and returns false when headers or rows do not match the columns.
    bool valid() const;
};

template <> struct DocumentItemContent<DocumentItemType::image> {
    std::int32_t width = 12;
    DocumentImageType type = DocumentImageType::png;
    QString uuid;
    QByteArray data;
    DocumentAlignment alignment = DocumentAlignment::center;
};

template <> struct DocumentItemContent<DocumentItemType::barcode> {
    std::int32_t width = 12;
    QString text;
    DocumentAlignment alignment = DocumentAlignment::center;
};

template <> struct DocumentItemContent<DocumentItemType::separator> {
    std::int32_t width = 12;
};

template <> struct DocumentItemContent<DocumentItemType::pageBreak> {
};

using DocumentParagraph = DocumentItemContent<DocumentItemType::paragraph>;
using DocumentHeading = DocumentItemContent<DocumentItemType::heading>;
using DocumentTable = DocumentItemContent<DocumentItemType::table>;
using DocumentImage = DocumentItemContent<DocumentItemType::image>;
using DocumentBarcode = DocumentItemContent<DocumentItemType::barcode>;
using DocumentSeparator = DocumentItemContent<DocumentItemType::separator>;
using DocumentPageBreak = DocumentItemContent<DocumentItemType::pageBreak>;

// The alternative's index is its DocumentItemType.
using DocumentItem = std::variant<DocumentParagraph, DocumentHeading, DocumentTable, DocumentImage, DocumentBarcode,
    DocumentSeparator, DocumentPageBreak>;
using DocumentRow = nkstd::vector<DocumentItem>;
using DocumentRows = nkstd::vector<DocumentRow>;

// The grid columns an item takes: headings, separators and page breaks the whole row.
std::int32_t columnSpan(const DocumentItem& item);

// The item's share of its row in percent; a page break counts as the whole row.
double columnPercentage(const DocumentItem& item);

// The characters of the document's texts: paragraphs, headings, table cells
// and headers, barcodes (markup counts as written).
std::int64_t textLength(const DocumentRows& rows);

} // namespace nkcommonqt::renderers
