/*
 * Gathers report rows for a PDF, turning away those too wide for the grid: spans 6 and 6 are kept,
 * 6 and 7 make 13 and are dropped. Rendering does not empty the collection, so rows add up until
 * clear().
 */
#include <nkcommonqt/renderers/documentgenerator.h>
#include <spdlog/spdlog.h>

#include <cstdint>
#include <utility>

namespace nkcommonqt::renderers {

namespace {

constexpr std::int64_t gridColumns = 12;

} // namespace

void DocumentGenerator::addRow(DocumentRow row)
{
    std::int64_t sum = 0;
    for (const DocumentItem& item : row) {
        sum += columnSpan(item);
    }
    if (sum > gridColumns) {
        SPDLOG_ERROR(
            "Document Row's Item widths inconsistent. Max width is {}. Actual width of row is {}.  Skipping row.",
            gridColumns, sum);
        return;
    }
    m_rows.push_back(std::move(row));
}

void DocumentGenerator::clear()
{
    m_rows.clear();
}

QByteArray DocumentGenerator::pdf() const
{
    return renderIntoPdf(m_rows, DocumentFormat { DocumentOrientation::portrait });
}

} // namespace nkcommonqt::renderers
