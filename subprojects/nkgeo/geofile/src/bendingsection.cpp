/*
 * Reads and writes the bendings of a part as mirror images: a value block of fixed line layout, an
 * optional attribute number list, the block end, an optional element section and the closing id.
 * Elements pass through ElementReader and TcElementWriter. The order of calls is the file format,
 * so a change in read needs the same change in write.
 */
#include "keywords.h"
#include "sections.h"

#include <tngeo/readexception.h>

#include <algorithm>

namespace TnGeo {

// The section id must already be consumed, as write puts it out first and nothing here reads it. A
// fresh object per call keeps bendings handed out earlier from being overwritten.
void BendingReader::read()
{
    m_bending = std::make_shared<TcBending>();
    auto& b = *m_bending;
    b.setInteger1(m_reader.readInt());
    m_reader.skipBlanks();
    b.setInteger2(m_reader.readInt());
    m_reader.skipBlanks();
    b.setInteger3(m_reader.readIntLine());
    b.setAngle(m_reader.readDouble());
    m_reader.skipBlanks();
    b.setReal2(m_reader.readDoubleLine());
    b.setReal3(m_reader.readDouble());
    m_reader.skipBlanks();
    b.setReal4(m_reader.readDoubleLine());
    b.setReal5(m_reader.readDoubleLine());
    b.setText1(m_reader.readLine());
    b.setText2(m_reader.readLine());
    // The list has no marker of its own; a hash here means that the block end follows and there
    // are no numbers.
    if (!m_reader.isAtHash()) {
        b.setAttributeNumbers(readNumbers());
    }
    m_reader.expectKeywordLine(keywords::blockEnd, keywords::sectionEndWord);
    ElementReader elements(m_reader);
    for (;;) {
        const std::string id = m_reader.readSectionStart();
        if (id == keywords::bendingElementsId) {
            b.setElements(readElementSection(elements));
        } else if (id == keywords::bendingEnd) {
            return;
        } else {
            m_reader.fail(
                messages::quoted(std::string(keywords::sectionEndWord), std::string(keywords::bendingEnd), id));
        }
    }
}

std::vector<std::int32_t> BendingReader::readNumbers()
{
    const std::int32_t count = m_reader.readIntLine();
    std::vector<std::int32_t> numbers;
    if (count > 0) {
        // Bounds both the reservation and the loop, so a huge count cannot ask for a huge block; 0
        // or a negative count gives an empty list.
        const auto n = std::min(count, keywords::maxListValues);
        numbers.reserve(static_cast<std::size_t>(n));
        for (std::int32_t i = 0; i < n; ++i) {
            numbers.push_back(m_reader.readIntLine());
        }
    }
    return numbers;
}

void BendingWriter::writeAll(const std::vector<std::shared_ptr<const TiBending>>& bendings)
{
    for (const auto& bending : bendings) {
        write(*bending);
    }
}

void BendingWriter::write(const TiBending& b)
{
    m_writer.writeSectionStart(keywords::bendingId);
    writeValues(b);
    writeNumbers(b);
    m_writer.writeLine(keywords::blockEnd);
    writeElementSection(b.getElements());
    m_writer.writeSectionStart(keywords::bendingEnd);
}

void BendingWriter::writeValues(const TiBending& b)
{
    m_writer.writeInts(b.getInteger1(), b.getInteger2(), b.getInteger3());
    m_writer.writeReals(b.getAngle(), b.getReal2());
    m_writer.writeReals(b.getReal3(), b.getReal4());
    m_writer.writeReal(b.getReal5());
    m_writer.writeLine(b.getText1());
    m_writer.writeLine(b.getText2());
}

void BendingWriter::writeNumbers(const TiBending& b)
{
    const auto& numbers = b.getAttributeNumbers();
    if (numbers.empty()) {
        return;
    }
    m_writer.writeInt(static_cast<std::int32_t>(numbers.size()));
    for (std::int32_t n : numbers) {
        m_writer.writeInt(n);
    }
}

// Without elements the section is left out as a whole, and read then goes straight to bendingEnd.
void BendingWriter::writeElementSection(const ElementList& elements)
{
    if (!elements.empty()) {
        TcElementWriter(m_writer, m_renumbering).writeSection(keywords::bendingElementsId, elements);
    }
}

} // namespace TnGeo
