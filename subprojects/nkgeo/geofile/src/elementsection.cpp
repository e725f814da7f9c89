/*
 * Turns element records into element objects and back. ElementReader picks a method by the keyword
 * line; that method reads the kind's values between startElement and finishElement and leaves the
 * result in m_element, from where readElementSection collects it. TcElementWriter goes the other
 * way as a visitor: the element chooses the visit, and the attribute numbers and the record end
 * are added after it. Point references pass through number on the way out, other integers are
 * written as they are.
 */
#include "keywords.h"
#include "sections.h"

#include <tngeo/readexception.h>

#include <algorithm>

namespace TnGeo {

namespace {

// Colour and line type, then the kind's own lines, then the optional attribute list and "|~".
template <class T> std::shared_ptr<T> startElement(GeoLineReader& reader)
{
    // Called after read has consumed the keyword line. The line type closes the line that the
    // colour began, so the kind's own values start on a fresh line.
    auto element = std::make_shared<T>();
    element->setColor(reader.readInt());
    reader.skipBlanks();
    element->setLineType(reader.readIntLine());
    return element;
}

template <class T> void finishElement(GeoLineReader& reader, T& element)
{
    if (!reader.isAtBar()) {
        const std::int32_t count = reader.readIntLine();
        std::vector<std::int32_t> numbers;
        if (count > 0) {
            const auto n = std::min(count, keywords::maxListValues);
            numbers.reserve(static_cast<std::size_t>(n));
            for (std::int32_t i = 0; i < n; ++i) {
                numbers.push_back(reader.readIntLine());
            }
        }
        element.setAttributeNumbers(std::move(numbers));
    }
    reader.expectKeywordLine(keywords::recordEnd, keywords::elementEndWord);
}

} // namespace

// Reads one element, from its keyword to its record end. Line and chamfer share a method, and so
// do arc and fillet; the flag passed in is stored on the element, where the writer looks to pick
// the keyword again.
void ElementReader::read()
{
    const std::string keyword = m_reader.readTokenLine();
    if (keyword == keywords::lineKeyword) {
        readLineSegment(false);
    } else if (keyword == keywords::circleKeyword) {
        readCircleElement();
    } else if (keyword == keywords::arcKeyword) {
        readArcSegment(false);
    } else if (keyword == keywords::filletKeyword) {
        readArcSegment(true);
    } else if (keyword == keywords::pointKeyword) {
        readPointElement();
    } else if (keyword == keywords::constructionLineKeyword) {
        readConstructionLineElement();
    } else if (keyword == keywords::constructionCircleKeyword) {
        readConstructionCircleElement();
    } else if (keyword == keywords::chamferKeyword) {
        readLineSegment(true);
    } else if (keyword == keywords::arrowKeyword) {
        readArrowElement();
    } else if (keyword == keywords::quadKeyword) {
        readQuadElement();
    } else if (keyword == keywords::textKeyword) {
        readTextElement();
    } else {
        m_reader.fail(messages::elementType(keyword));
    }
}

void ElementReader::readPointElement()
{
    auto e = startElement<TcPointElement>(m_reader);
    e->setPoint(m_reader.readIntLine());
    finishElement(m_reader, *e);
    // Stored last, so a read that throws leaves the previous element in m_element instead of a
    // half-filled one. The other kinds keep the same order.
    m_element = std::move(e);
}

void ElementReader::readLineSegment(bool chamfer)
{
    auto e = startElement<TcLineSegment>(m_reader);
    e->setChamfer(chamfer);
    e->setStartPoint(m_reader.readInt());
    m_reader.skipBlanks();
    e->setEndPoint(m_reader.readIntLine());
    finishElement(m_reader, *e);
    m_element = std::move(e);
}

void ElementReader::readArcSegment(bool fillet)
{
    auto e = startElement<TcArcSegment>(m_reader);
    e->setFillet(fillet);
    e->setCenterPoint(m_reader.readInt());
    m_reader.skipBlanks();
    e->setStartPoint(m_reader.readInt());
    m_reader.skipBlanks();
    e->setEndPoint(m_reader.readIntLine());
    e->setDirection(m_reader.readIntLine());
    finishElement(m_reader, *e);
    m_element = std::move(e);
}

void ElementReader::readCircleElement()
{
    auto e = startElement<TcCircleElement>(m_reader);
    e->setCenterPoint(m_reader.readIntLine());
    e->setRadius(m_reader.readDoubleLine());
    finishElement(m_reader, *e);
    m_element = std::move(e);
}

void ElementReader::readConstructionCircleElement()
{
    auto e = startElement<TcConstructionCircleElement>(m_reader);
    e->setCenterPoint(m_reader.readIntLine());
    e->setRadius(m_reader.readDoubleLine());
    finishElement(m_reader, *e);
    m_element = std::move(e);
}

void ElementReader::readConstructionLineElement()
{
    auto e = startElement<TcConstructionLineElement>(m_reader);
    e->setPoint(m_reader.readIntLine());
    // Vector components, not a table point: the line is read as a point for its three numbers, and
    // the writer puts them out without renumbering.
    const TcPoint v = m_reader.readPointLine();
    e->setVectorX(v.x);
    e->setVectorY(v.y);
    e->setVectorZ(v.z);
    finishElement(m_reader, *e);
    m_element = std::move(e);
}

void ElementReader::readArrowElement()
{
    auto e = startElement<TcArrowElement>(m_reader);
    e->setStartPoint(m_reader.readInt());
    m_reader.skipBlanks();
    e->setEndPoint(m_reader.readIntLine());
    e->setReal1(m_reader.readDouble());
    m_reader.skipBlanks();
    e->setReal2(m_reader.readDoubleLine());
    finishElement(m_reader, *e);
    m_element = std::move(e);
}

// Four point numbers, which the writer renumbers, then two integers on a line of their own, which
// it writes unchanged.
void ElementReader::readQuadElement()
{
    auto e = startElement<TcQuadElement>(m_reader);
    e->setPoint1(m_reader.readInt());
    m_reader.skipBlanks();
    e->setPoint2(m_reader.readInt());
    m_reader.skipBlanks();
    e->setPoint3(m_reader.readInt());
    m_reader.skipBlanks();
    e->setPoint4(m_reader.readIntLine());
    e->setInteger5(m_reader.readInt());
    m_reader.skipBlanks();
    e->setInteger6(m_reader.readIntLine());
    finishElement(m_reader, *e);
    m_element = std::move(e);
}

void ElementReader::readTextElement()
{
    auto e = startElement<TcTextElement>(m_reader);
    e->setPoint(m_reader.readIntLine());
    e->setHeight(m_reader.readDouble());
    m_reader.skipBlanks();
    e->setReal2(m_reader.readDouble());
    m_reader.skipBlanks();
    e->setReal3(m_reader.readDoubleLine());
    e->setLineSpacing(m_reader.readDouble());
    m_reader.skipBlanks();
    e->setAngle(m_reader.readDoubleLine());
    e->setInteger2(m_reader.readInt());
    m_reader.skipBlanks();
    e->setInteger3(m_reader.readInt());
    m_reader.skipBlanks();
    const std::int32_t count = m_reader.readIntLine();
    // Lines are read one by one as they come; a count from the file never reserves memory.
    std::vector<std::string> lines;
    // The count alone decides how many lines belong to the text, so a line that looks like a
    // record end or starts with a hash is still text. A count of 0 or less gives no lines.
    for (std::int32_t i = 0; i < count; ++i) {
        lines.push_back(m_reader.readLine());
    }
    e->setLines(std::move(lines));
    finishElement(m_reader, *e);
    m_element = std::move(e);
}

// Expects the section id to be consumed and consumes the block end itself, so the caller can go on
// with the next readSectionStart. A hash straight away gives an empty list.
ElementList readElementSection(ElementReader& reader)
{
    ElementList elements;
    GeoLineReader& in = reader.lineReader();
    while (!in.isAtHash()) {
        reader.read();
        // Has to be taken before the next read, which replaces the reader's element.
        elements.push_back(reader.getElement());
    }
    in.expectKeywordLine(keywords::blockEnd, keywords::sectionEndWord);
    return elements;
}

// Writes the id and the block end even for an empty list; the bending and contour writers check
// for that before they call.
void TcElementWriter::writeSection(std::string_view id, const ElementList& elements)
{
    m_writer.writeSectionStart(id);
    for (const auto& element : elements) {
        writeElement(*element);
    }
    m_writer.writeLine(keywords::blockEnd);
}

void TcElementWriter::writeElement(const TiElement& element)
{
    // Calls back the visit for the element's kind, which writes the keyword, the colour and line
    // type and the kind's values. The attribute numbers have to come after that, where
    // finishElement looks for them.
    element.accept(*this);
    writeAttributeNumbers(element);
    m_writer.writeLine(keywords::recordEnd);
}

void TcElementWriter::writeColorAndLineType(const TiElement& element)
{
    m_writer.writeInts(element.getColor(), element.getLineType());
}

void TcElementWriter::writeAttributeNumbers(const TiElement& element)
{
    const auto& numbers = element.getAttributeNumbers();
    // No count is written for an empty list; the reader then finds the bar and skips the list.
    if (numbers.empty()) {
        return;
    }
    m_writer.writeInt(static_cast<std::int32_t>(numbers.size()));
    for (std::int32_t n : numbers) {
        m_writer.writeInt(n);
    }
}

void TcElementWriter::visit(const TiArcSegment& e)
{
    m_writer.writeLine(e.isFillet() ? keywords::filletKeyword : keywords::arcKeyword);
    writeColorAndLineType(e);
    // The locals fix the order of the number calls as centre, start, end. As arguments of
    // writeInts their order would be left open by C++, and a result that depends on it could
    // differ between builds.
    const std::int32_t centre = number(e.getCenterPoint());
    const std::int32_t start = number(e.getStartPoint());
    const std::int32_t end = number(e.getEndPoint());
    m_writer.writeInts(centre, start, end);
    m_writer.writeInt(e.getDirection());
}

void TcElementWriter::visit(const TiArrowElement& e)
{
    m_writer.writeLine(keywords::arrowKeyword);
    writeColorAndLineType(e);
    const std::int32_t start = number(e.getStartPoint());
    const std::int32_t end = number(e.getEndPoint());
    m_writer.writeInts(start, end);
    m_writer.writeReals(e.getReal1(), e.getReal2());
}

void TcElementWriter::visit(const TiCircleElement& e)
{
    m_writer.writeLine(keywords::circleKeyword);
    writeColorAndLineType(e);
    m_writer.writeInt(number(e.getCenterPoint()));
    m_writer.writeReal(e.getRadius());
}

void TcElementWriter::visit(const TiConstructionCircleElement& e)
{
    m_writer.writeLine(keywords::constructionCircleKeyword);
    writeColorAndLineType(e);
    m_writer.writeInt(number(e.getCenterPoint()));
    m_writer.writeReal(e.getRadius());
}

void TcElementWriter::visit(const TiConstructionLineElement& e)
{
    m_writer.writeLine(keywords::constructionLineKeyword);
    writeColorAndLineType(e);
    m_writer.writeInt(number(e.getPoint()));
    m_writer.writeReals(e.getVectorX(), e.getVectorY(), e.getVectorZ());
}

void TcElementWriter::visit(const TiLineSegment& e)
{
    m_writer.writeLine(e.isChamfer() ? keywords::chamferKeyword : keywords::lineKeyword);
    writeColorAndLineType(e);
    const std::int32_t start = number(e.getStartPoint());
    const std::int32_t end = number(e.getEndPoint());
    m_writer.writeInts(start, end);
}

void TcElementWriter::visit(const TiPointElement& e)
{
    m_writer.writeLine(keywords::pointKeyword);
    writeColorAndLineType(e);
    m_writer.writeInt(number(e.getPoint()));
}

void TcElementWriter::visit(const TiQuadElement& e)
{
    m_writer.writeLine(keywords::quadKeyword);
    writeColorAndLineType(e);
    // Four separate calls in point order, for the same reason as in the arc.
    const std::int32_t p1 = number(e.getPoint1());
    const std::int32_t p2 = number(e.getPoint2());
    const std::int32_t p3 = number(e.getPoint3());
    const std::int32_t p4 = number(e.getPoint4());
    m_writer.writeInts(p1, p2, p3, p4);
    m_writer.writeInts(e.getInteger5(), e.getInteger6());
}

void TcElementWriter::visit(const TiTextElement& e)
{
    m_writer.writeLine(keywords::textKeyword);
    writeColorAndLineType(e);
    m_writer.writeInt(number(e.getPoint()));
    m_writer.writeReals(e.getHeight(), e.getReal2(), e.getReal3());
    m_writer.writeReals(e.getLineSpacing(), e.getAngle());
    // The third value is the number of text lines that follow and has to match them exactly, since
    // the reader goes by the count and looks for no end mark. Two lines of text give a 2 here.
    m_writer.writeInts(e.getInteger2(), e.getInteger3(), static_cast<std::int32_t>(e.getLines().size()));
    for (const auto& line : e.getLines()) {
        m_writer.writeLine(line);
    }
}

} // namespace TnGeo
