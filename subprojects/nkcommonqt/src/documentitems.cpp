/*
 * Answers questions about a document's items before they are drawn: whether a table's shape is
 * consistent, how much of a 12-column row an item takes, and how much text the rows hold. The
 * functions keep no state and change nothing in the items; apart from their results, they only log
 * why a table is rejected.
 */
#include <nkcommonqt/renderers/documentitems.h>
#include <spdlog/spdlog.h>

#include <type_traits>

namespace nkcommonqt::renderers {

// The number of widths is the reference for headers and rows. tableParts indexes columnWidths by
// cell position, so a longer row that passed here would read beyond its end.
bool DocumentTable::valid() const
{
    if (columnWidths.empty()) {
        SPDLOG_ERROR("Table columnWidths is mandatory but missing / empty.");
        return false;
    }
    // Headers are optional, and so are rows: widths alone make a valid table.
    if (!columnHeaders.empty() && columnHeaders.size() != columnWidths.size()) {
        SPDLOG_ERROR("Table columnHeaders length invalid ({} vs. {})", columnHeaders.size(), columnWidths.size());
        return false;
    }
    for (const DocumentTableRow& row : rows) {
        if (row.size() != columnWidths.size()) {
            SPDLOG_ERROR("Table row length invalid({} vs. {})", row.size(), columnWidths.size());
            return false;
        }
    }
    return true;
}

std::int32_t columnSpan(const DocumentItem& item)
{
    return std::visit(
        [](const auto& content) -> std::int32_t {
            using T = std::decay_t<decltype(content)>;
            // A page break is handled apart because the other branch needs a width member.
            if constexpr (std::is_same_v<T, DocumentPageBreak>) {
                return 12;
            } else {
                return content.width;
            }
        },
        item);
}

double columnPercentage(const DocumentItem& item)
{
    if (std::holds_alternative<DocumentPageBreak>(item)) {
        return 99.99999999999999;
    }
    // Headings and separators span the whole row whatever their record says.
    const std::int32_t span
        = std::holds_alternative<DocumentHeading>(item) || std::holds_alternative<DocumentSeparator>(item)
        ? 12
        : columnSpan(item);
    // A span of 6 gives about 50 percent, one of 3 about 25.
    return span * (100.0 * (1.0 / 12.0));
}

std::int64_t textLength(const DocumentRows& rows)
{
    const auto cells = [](const DocumentTableRow& row) {
        std::int64_t length = 0;
        for (const DocumentTableCell& cell : row) {
            length += cell.text.size();
        }
        return length;
    };
    std::int64_t length = 0;
    for (const DocumentRow& row : rows) {
        for (const DocumentItem& item : row) {
            if (const auto* p = std::get_if<DocumentParagraph>(&item)) {
                length += p->text.size();
            } else if (const auto* h = std::get_if<DocumentHeading>(&item)) {
                length += h->text.size();
            } else if (const auto* b = std::get_if<DocumentBarcode>(&item)) {
                length += b->text.size();
            } else if (const auto* t = std::get_if<DocumentTable>(&item)) {
                // Cells count even when valid() would reject the table. Images, separators and
                // page breaks add nothing.
                length += cells(t->columnHeaders);
                for (const DocumentTableRow& cellRow : t->rows) {
                    length += cells(cellRow);
                }
            }
        }
    }
    return length;
}

} // namespace nkcommonqt::renderers
