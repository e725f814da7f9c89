/*
 * Reads and writes contours: nine lines of values, the block end, up to two kinds of element
 * section and the closing id. ContourReader fills a new TcContour that it keeps in m_contour, and
 * ContourWriter puts the same values out in the same order. The two have to change together, since
 * the values carry no names and are known by their position.
 */
#include "keywords.h"
#include "sections.h"

#include <tngeo/readexception.h>

namespace TnGeo {

void ContourReader::read()
{
    m_contour = std::make_shared<TcContour>();
    auto& c = *m_contour;
    c.setText(m_reader.readLine());
    c.setNumber(m_reader.readInt());
    m_reader.skipBlanks();
    c.setType(m_reader.readInt());
    m_reader.skipBlanks();
    // The third value ends the line that number and type began; integer 4 has the next line to
    // itself, which write repeats with writeInts and then writeInt.
    c.setInteger3(m_reader.readIntLine());
    c.setInteger4(m_reader.readIntLine());
    c.setNormal(m_reader.readPointLine());
    c.setMinPoint(m_reader.readPointLine());
    c.setMaxPoint(m_reader.readPointLine());
    c.setCentroid(m_reader.readPointLine());
    c.setArea(m_reader.readDoubleLine());
    c.setInteger5(m_reader.readIntLine());
    m_reader.expectKeywordLine(keywords::blockEnd, keywords::sectionEndWord);
    ElementReader elements(m_reader);
    // Either element section may be missing, and they may come in either order; write puts
    // contourElementsId first.
    for (;;) {
        const std::string id = m_reader.readSectionStart();
        if (id == keywords::contourElementsId) {
            c.setElements(readElementSection(elements));
        } else if (id == keywords::contourSecondElementsId) {
            c.setSecondElements(readElementSection(elements));
        } else if (id == keywords::contourEnd) {
            return;
        } else {
            // The loop has no other way out on an unknown id, so it relies on fail throwing.
            m_reader.fail(
                messages::quoted(std::string(keywords::sectionEndWord), std::string(keywords::contourEnd), id));
        }
    }
}

void ContourWriter::writeAll(const std::vector<std::shared_ptr<const TiContour>>& contours)
{
    for (const auto& contour : contours) {
        write(*contour);
    }
}

void ContourWriter::write(const TiContour& c)
{
    m_writer.writeSectionStart(keywords::contourId);
    m_writer.writeLine(c.getText());
    m_writer.writeInts(c.getNumber(), c.getType(), c.getInteger3());
    m_writer.writeInt(c.getInteger4());
    m_writer.writePoint(c.getNormal());
    m_writer.writePoint(c.getMinPoint());
    m_writer.writePoint(c.getMaxPoint());
    m_writer.writePoint(c.getCentroid());
    m_writer.writeReal(c.getArea());
    m_writer.writeInt(c.getInteger5());
    m_writer.writeLine(keywords::blockEnd);
    writeElementSection(keywords::contourElementsId, c.getElements());
    writeElementSection(keywords::contourSecondElementsId, c.getSecondElements());
    m_writer.writeSectionStart(keywords::contourEnd);
}

void ContourWriter::writeElementSection(std::string_view id, const ElementList& elements)
{
    // An empty list writes nothing, so a section that held no elements when it was read is not
    // written again.
    if (!elements.empty()) {
        TcElementWriter(m_writer, m_renumbering).writeSection(id, elements);
    }
}

} // namespace TnGeo
