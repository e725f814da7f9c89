/*
 * Lets scripts produce reports in two ways: they build one document row by row in a shared
 * generator and render it, or they pass complete rows and a format to a render call that keeps
 * nothing here. Script values are first read as the native types listed in ScriptMethods. Both PDF
 * routes then send their rows through withinPdfLimit, which throws RenderingError at the first
 * limit exceeded, while the HTML route has no such check. addRow, clear and pdf work on the same
 * generator, so the order in which a script calls them decides what is rendered.
 */
#include "jsdocumentcreator.h"

#include "documentarguments.h"
#include "scriptargument.h"
#include "toqvariant.h"

#include <kelo/scripting/documentlimits.h>

#include <fmt/format.h>
#include <nkcommonqt/images/gradientstops.h>
#include <nkcommonqt/renderers/renderingerror.h>

#include <utility>

namespace kelo::backend {

using namespace nkcommonqt::renderers;

namespace {

// Refused before anything is laid out: see documentlimits.h.
const DocumentRows& withinPdfLimit(const DocumentRows& rows)
{
    // The limits are inclusive: with a limit of 1000, a document of 1000 characters passes and one
    // of 1001 is refused. The total is tested before the items are walked, so a document over
    // several limits is reported for its total length.
    const qint64 limit = configuredMaxPdfCharacters();
    const std::int64_t length = textLength(rows);
    if (length > limit) {
        throw RenderingError(fmt::format("The PDF document has {} characters of text, more than {} (program "
                                         "setting {})",
            length, limit, maxPdfCharactersSettingKey));
    }
    const qint64 maxColumns = configuredMaxPdfTableColumns();
    const qint64 maxCell = configuredMaxPdfCellCharacters();
    const auto cells = [maxCell](const DocumentTableRow& row) {
        for (const DocumentTableCell& cell : row) {
            if (cell.text.size() > maxCell) {
                throw RenderingError(fmt::format("The PDF document has a table cell of {} characters, more than {} "
                                                 "(program setting {})",
                    cell.text.size(), maxCell, maxPdfCellCharactersSettingKey));
            }
        }
    };
    const qint64 maxParagraph = configuredMaxPdfParagraphCharacters();
    const auto block = [maxParagraph](const QString& text, const char* what) {
        if (text.size() > maxParagraph) {
            throw RenderingError(fmt::format("The PDF document has a {} of {} characters, more than {} (program "
                                             "setting {})",
                what, text.size(), maxParagraph, maxPdfParagraphCharactersSettingKey));
        }
    };
    for (const DocumentRow& row : rows) {
        for (const DocumentItem& item : row) {
            if (const auto* paragraph = std::get_if<DocumentParagraph>(&item)) {
                block(paragraph->text, "paragraph");
            } else if (const auto* heading = std::get_if<DocumentHeading>(&item)) {
                block(heading->text, "heading");
            } else if (const auto* image = std::get_if<DocumentImage>(&item)) {
                // Data of any type are drawn as a drawing when they are one.
                const qint64 maxStops = configuredMaxSvgGradientStops();
                if (const std::int64_t stops = nkcommonqt::images::gradientStops(image->data); stops > maxStops) {
                    // At most 64 characters of the uuid go into the message, which bounds its
                    // length whatever the script passed.
                    throw RenderingError(fmt::format("The PDF document has an SVG image ({}) of {} gradient stops, "
                                                     "more than {} (program setting {})",
                        image->uuid.left(64).toStdString(), stops, maxStops, maxSvgGradientStopsSettingKey));
                }
            }
            // Tables are looked up apart from the chain above because they need nested checks. For
            // every other kind of item get_if gives null and the loop moves on.
            const auto* table = std::get_if<DocumentTable>(&item);
            if (table == nullptr) {
                continue;
            }
            // The column count is taken from the widths; the header and body cells are checked for
            // their text length alone, not for their number.
            const auto columns = static_cast<qint64>(table->columnWidths.size());
            if (columns > maxColumns) {
                throw RenderingError(fmt::format("The PDF document has a table of {} columns, more than {} (program "
                                                 "setting {})",
                    columns, maxColumns, maxPdfTableColumnsSettingKey));
            }
            cells(table->columnHeaders);
            for (const DocumentTableRow& cellRow : table->rows) {
                cells(cellRow);
            }
        }
    }
    // The same reference comes back, so that the check can wrap an argument in place, as
    // renderIntoPdf does. The rows must therefore outlive the use of the result.
    return rows;
}

} // namespace

JsDocumentCreator::JsDocumentCreator(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent)
    : JsBase(referencer, profile, parent)
{
}

JsDocumentCreator::~JsDocumentCreator() = default;

QVariant JsDocumentCreator::clear()
{
    return invoke("clear", [&] {
        m_documentGenerator.clear();
        return QVariant();
    });
}

QVariant JsDocumentCreator::addRow(const QVariant& row)
{
    return invoke("addRow", [&] {
        m_documentGenerator.addRow(readScriptArgument<JsDocumentCreator, "addRow", 0>(referencer(), row));
        return QVariant();
    });
}

QVariant JsDocumentCreator::pdf()
{
    return invoke("pdf", [&] {
        // addRow tests no limit, so the accumulated rows are tested here whenever a PDF is asked
        // for. The returned reference is dropped because the generator renders its own rows.
        withinPdfLimit(m_documentGenerator.rows());
        return detail::toQVariant(m_documentGenerator.pdf());
    });
}

QVariant JsDocumentCreator::renderIntoPdf(const QVariant& rows, const QVariant& format)
{
    return invoke("renderIntoPdf", [&] {
        // Arguments are read from last to first, so the format comes before the rows. The number
        // in the template is the argument's position and picks its type from the method's row in
        // ScriptMethods.
        const auto f = readScriptArgument<JsDocumentCreator, "renderIntoPdf", 1>(referencer(), format);
        const auto r = readScriptArgument<JsDocumentCreator, "renderIntoPdf", 0>(referencer(), rows);
        return detail::toQVariant(DocumentGenerator::renderIntoPdf(withinPdfLimit(r), f));
    });
}

QVariant JsDocumentCreator::renderIntoHtml(const QVariant& rows, const QVariant& format)
{
    return invoke("renderIntoHtml", [&] {
        const auto f = readScriptArgument<JsDocumentCreator, "renderIntoHtml", 1>(referencer(), format);
        const auto r = readScriptArgument<JsDocumentCreator, "renderIntoHtml", 0>(referencer(), rows);
        return detail::toQVariant(DocumentGenerator::renderIntoHtml(r, f));
    });
}

} // namespace kelo::backend
