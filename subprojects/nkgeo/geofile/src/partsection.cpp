/*
 * Turns a part of a GEO file, and the subparts nested in it, into model objects and back, line by
 * line. Each reader takes a fixed header, then loops over section starts until its own end id,
 * filling an object that its getter hands out afterwards. The readers accept sections in whatever
 * order they come, whereas the writers use one fixed order and leave out empty tables. Writing the
 * point list gives new point numbers, and the writers for contours, elements and bendings need
 * that map, so the points must go first.
 */
#include "keywords.h"
#include "sections.h"

#include <tngeo/readexception.h>

namespace TnGeo {

// Each turn reads one section start and gives the body to the reader for that id, which must
// consume it to its end so that the next turn meets a section start again. Contours, copies,
// subparts and bendings may repeat, so they gather in vectors, in file order, and reach the part
// only after the end id. An id that is not handled here goes to fail, with a message that names
// the part end as expected.
void GeoPartReader::read()
{
    m_part = std::make_shared<TcPart>();
    readPartHeader();
    std::vector<std::shared_ptr<const TiContour>> contours;
    std::vector<std::shared_ptr<const TiPartCopy>> copies;
    std::vector<std::shared_ptr<const TiSubpart>> subparts;
    std::vector<std::shared_ptr<const TiBending>> bendings;
    // One ElementReader serves the whole part because it keeps m_color and m_lineType between
    // calls; a new one for each section would begin with both at 0.
    ElementReader elements(m_reader);
    for (;;) {
        const std::string id = m_reader.readSectionStart();
        if (id == keywords::pointListId) {
            m_part->setPoints(readPointList(m_reader));
        } else if (id == keywords::contourId) {
            ContourReader reader(m_reader);
            reader.read();
            contours.push_back(reader.getContour());
        } else if (id == keywords::elementsId) {
            m_part->setElements(readElementSection(elements));
        } else if (id == keywords::partCopyId) {
            copies.push_back(readPartCopy());
        } else if (id == keywords::subpartId) {
            subparts.push_back(readSubpart());
        } else if (id == keywords::bendingId) {
            BendingReader reader(m_reader);
            reader.read();
            bendings.push_back(reader.getBending());
        } else if (id == keywords::informationId) {
            // The end line is passed in because part copies use the same line format with a
            // different end.
            m_part->setTechnologyInfo(readInformation(keywords::informationEnd));
        } else if (id == keywords::attributesId) {
            m_part->setAttributes(readAttributeList(keywords::attributeRecord, keywords::attributesEnd));
        } else if (id == keywords::bendAttributesId) {
            m_part->setBendAttributes(readAttributeList(keywords::bendAttributeRecord, keywords::bendAttributesEnd));
        } else if (id == keywords::partEnd) {
            break;
        } else {
            m_reader.fail(messages::quoted(std::string(keywords::sectionEndWord), std::string(keywords::partEnd), id));
        }
    }
    m_part->setContours(std::move(contours));
    m_part->setPartCopies(std::move(copies));
    m_part->setSubparts(std::move(subparts));
    m_part->setBendings(std::move(bendings));
}

// The header lines carry no names, so position alone tells them apart and this order must match
// writePartHeader.
void GeoPartReader::readPartHeader()
{
    auto& p = *m_part;
    p.setText1(m_reader.readLine());
    p.setTechnology(m_reader.readLine());
    p.setText3(m_reader.readLine());
    p.setNormal(m_reader.readPointLine());
    p.setMatrix(m_reader.readMatrix());
    p.setMinPoint(m_reader.readPointLine());
    p.setMaxPoint(m_reader.readPointLine());
    p.setCentroid(m_reader.readPointLine());
    p.setArea(m_reader.readDoubleLine());
    p.setContourCount(m_reader.readIntLine());
    p.setInteger2(m_reader.readIntLine());
    p.setInteger3(m_reader.readIntLine());
    // The header may stop after the third integer. A hash here already belongs to the block end,
    // so the two further integers stay as TcPart made them; without this test the block end would
    // be read as a number.
    if (!m_reader.isAtHash()) {
        p.setInteger4(m_reader.readIntLine());
        p.setInteger5(m_reader.readIntLine());
    }
    m_reader.expectKeywordLine(keywords::blockEnd, keywords::sectionEndWord);
}

// Splits each line at its first '@', so "a@b@c" gives the key "a" and the value "b@c". The end
// line is compared first and is not split. A line without '@', an empty one included, is reported
// as an error, while "@x" is taken with an empty key.
std::map<std::string, std::string> GeoPartReader::readInformation(std::string_view endLine)
{
    std::map<std::string, std::string> information;
    for (;;) {
        const std::string line = m_reader.readLine();
        if (line == endLine) {
            return information;
        }
        const auto at = line.find('@');
        if (line.empty() || at == std::string::npos) {
            m_reader.fail(messages::missingSeparator(line));
        }
        // emplace does not overwrite, so a key that comes twice keeps the value of its first line.
        information.emplace(line.substr(0, at), line.substr(at + 1));
    }
}

// A hash at a record boundary ends the list, so a list without records is accepted; only then is
// the line checked against endLine. Both texts are parameters because plain and bend attributes
// share this record format.
AttributeTable GeoPartReader::readAttributeList(std::string_view keyword, std::string_view endLine)
{
    AttributeTable attributes;
    while (!m_reader.isAtHash()) {
        m_reader.expectKeywordLine(keyword, keywords::attributeWord);
        auto attribute = readAttribute();
        const std::int32_t number = attribute->getNumber();
        attributes.emplace(number, std::move(attribute));
    }
    m_reader.expectKeywordLine(endLine, keywords::sectionEndWord);
    return attributes;
}

// Takes lines as values until one equals the record end, so no count is stored and there may be no
// values at all. A value may itself start with a hash, since only the complete end text stops the
// loop.
std::shared_ptr<const TiAttribute> GeoPartReader::readAttribute()
{
    auto attribute = std::make_shared<TcAttribute>();
    attribute->setNumber(m_reader.readIntLine());
    attribute->setType(m_reader.readIntLine());
    std::vector<std::string> values;
    for (;;) {
        std::string line = m_reader.readLine();
        if (line == keywords::recordEnd) {
            break;
        }
        values.push_back(std::move(line));
    }
    attribute->setValues(std::move(values));
    return attribute;
}

// The information block is nested: it has start and end lines of its own, and the block end of the
// copy must still follow.
std::shared_ptr<const TiPartCopy> GeoPartReader::readPartCopy()
{
    auto copy = std::make_shared<TcPartCopy>();
    copy->setText1(m_reader.readLine());
    copy->setInteger1(m_reader.readIntLine());
    copy->setMatrix(m_reader.readMatrix());
    m_reader.expectKeywordLine(keywords::textInfoStart, keywords::sectionStartWord);
    copy->setInformation(readInformation(keywords::textInfoEnd));
    m_reader.expectKeywordLine(keywords::blockEnd, keywords::sectionEndWord);
    return copy;
}

// The subpart is read through the same line reader, so on return the position is behind the
// subpart end and read() can go on with the next section.
std::shared_ptr<const TiSubpart> GeoPartReader::readSubpart()
{
    GeoSubpartReader reader(m_reader);
    reader.read();
    return reader.getSubpart();
}

void GeoPartWriter::writeParts(const std::vector<std::shared_ptr<const TiPart>>& parts)
{
    for (const auto& part : parts) {
        writePart(*part);
    }
}

void GeoPartWriter::writePart(const TiPart& part)
{
    m_writer.writeSectionStart(keywords::partId);
    writePartHeader(part);
    if (!part.getTechnologyInfo().empty()) {
        m_writer.writeSectionStart(keywords::informationId);
        writeInformation(part.getTechnologyInfo());
        m_writer.writeLine(keywords::informationEnd);
    }
    // Stays empty for a part without points. TcElementWriter looks numbers up with at(), so an
    // element that still names a point then throws std::out_of_range instead of being written with
    // an old number.
    PointRenumbering renumbering;
    if (!part.getPoints().empty()) {
        renumbering = writePointList(part.getPoints(), m_writer);
    }
    if (!part.getAttributes().empty()) {
        m_writer.writeSectionStart(keywords::attributesId);
        writeAttributeList(keywords::attributeRecord, part.getAttributes());
        m_writer.writeLine(keywords::attributesEnd);
    }
    if (!part.getBendAttributes().empty()) {
        m_writer.writeSectionStart(keywords::bendAttributesId);
        writeAttributeList(keywords::bendAttributeRecord, part.getBendAttributes());
        m_writer.writeLine(keywords::bendAttributesEnd);
    }
    ContourWriter(m_writer, renumbering).writeAll(part.getContours());
    if (!part.getElements().empty()) {
        TcElementWriter(m_writer, renumbering).writeSection(keywords::elementsId, part.getElements());
    }
    writePartCopies(part.getPartCopies());
    // Subparts do not get the part's map, because writeSubpart builds one from the subpart's own
    // points. Point 1 of a subpart and point 1 of the part are unrelated.
    GeoSubpartWriter subparts(m_writer);
    for (const auto& subpart : part.getSubparts()) {
        subparts.writeSubpart(*subpart);
    }
    BendingWriter(m_writer, renumbering).writeAll(part.getBendings());
    // Goes out as a section start because GeoPartReader::read fetches the part end with
    // readSectionStart, like any other id.
    m_writer.writeSectionStart(keywords::partEnd);
}

void GeoPartWriter::writePartHeader(const TiPart& p)
{
    m_writer.writeLine(p.getText1());
    m_writer.writeLine(p.getTechnology());
    m_writer.writeLine(p.getText3());
    m_writer.writePoint(p.getNormal());
    m_writer.writeMatrix(p.getMatrix());
    m_writer.writePoint(p.getMinPoint());
    m_writer.writePoint(p.getMaxPoint());
    m_writer.writePoint(p.getCentroid());
    m_writer.writeReal(p.getArea());
    m_writer.writeInt(p.getContourCount());
    m_writer.writeInt(p.getInteger2());
    m_writer.writeInt(p.getInteger3());
    // Both integers are written or neither, as the reader expects. With compact headers an
    // integer4 of 0 drops the two lines and an integer4 of 3 writes them; without compact headers
    // they are written in either case.
    if (!(m_compactPartHeaders && p.getInteger4() == 0)) {
        m_writer.writeInt(p.getInteger4());
        m_writer.writeInt(p.getInteger5());
    }
    m_writer.writeLine(keywords::blockEnd);
}

// The counterpart of readInformation, which cuts at the first '@': a value may contain '@', a key
// must not. The map yields its keys in sorted order, so the order of the lines in an earlier file
// is not kept.
void GeoPartWriter::writeInformation(const std::map<std::string, std::string>& information)
{
    for (const auto& [key, value] : information) {
        m_writer.writeLine(key + "@" + value);
    }
}

void GeoPartWriter::writeAttributeList(std::string_view keyword, const AttributeTable& attributes)
{
    for (const auto& [number, attribute] : attributes) {
        m_writer.writeLine(keyword);
        m_writer.writeInt(attribute->getNumber());
        m_writer.writeInt(attribute->getType());
        for (const auto& value : attribute->getValues()) {
            m_writer.writeLine(value);
        }
        m_writer.writeLine(keywords::recordEnd);
    }
}

// The text information lines are written even for an empty map, unlike the part's information
// section, because readPartCopy insists on both of them.
void GeoPartWriter::writePartCopies(const std::vector<std::shared_ptr<const TiPartCopy>>& copies)
{
    for (const auto& copy : copies) {
        m_writer.writeSectionStart(keywords::partCopyId);
        m_writer.writeLine(copy->getText1());
        m_writer.writeInt(copy->getInteger1());
        m_writer.writeMatrix(copy->getMatrix());
        m_writer.writeLine(keywords::textInfoStart);
        writeInformation(copy->getInformation());
        m_writer.writeLine(keywords::textInfoEnd);
        m_writer.writeLine(keywords::blockEnd);
    }
}

void GeoSubpartReader::read()
{
    m_subpart = std::make_shared<TcSubpart>();
    readSubpartHeader();
    std::vector<std::shared_ptr<const TiContour>> contours;
    ElementReader elements(m_reader);
    for (;;) {
        const std::string id = m_reader.readSectionStart();
        if (id == keywords::pointListId) {
            m_subpart->setPoints(readPointList(m_reader));
        } else if (id == keywords::contourId) {
            ContourReader reader(m_reader);
            reader.read();
            contours.push_back(reader.getContour());
        } else if (id == keywords::elementsId) {
            m_subpart->setElements(readElementSection(elements));
        } else if (id == keywords::bendingId) {
            // Within a subpart the bending id introduces a plain element section, not the bending
            // record that BendingReader takes in a part.
            m_subpart->setSecondElements(readElementSection(elements));
        } else if (id == keywords::subpartEnd) {
            break;
        } else {
            m_reader.fail(
                messages::quoted(std::string(keywords::sectionEndWord), std::string(keywords::subpartEnd), id));
        }
    }
    m_subpart->setContours(std::move(contours));
}

// Unlike the part header, this one has no optional lines: the block end must follow the single
// integer.
void GeoSubpartReader::readSubpartHeader()
{
    auto& s = *m_subpart;
    s.setText1(m_reader.readLine());
    s.setText2(m_reader.readLine());
    s.setText3(m_reader.readLine());
    s.setPoint1(m_reader.readPointLine());
    s.setPoint2(m_reader.readPointLine());
    s.setPoint3(m_reader.readPointLine());
    s.setReal1(m_reader.readDoubleLine());
    s.setInteger1(m_reader.readIntLine());
    m_reader.expectKeywordLine(keywords::blockEnd, keywords::sectionEndWord);
}

void GeoSubpartWriter::writeSubpart(const TiSubpart& s)
{
    m_writer.writeSectionStart(keywords::subpartId);
    writeSubpartHeader(s);
    PointRenumbering renumbering;
    if (!s.getPoints().empty()) {
        renumbering = writePointList(s.getPoints(), m_writer);
    }
    ContourWriter(m_writer, renumbering).writeAll(s.getContours());
    if (!s.getElements().empty()) {
        TcElementWriter(m_writer, renumbering).writeSection(keywords::elementsId, s.getElements());
    }
    // The second elements go out under the bending id, the one from which GeoSubpartReader::read
    // fills them.
    if (!s.getSecondElements().empty()) {
        TcElementWriter(m_writer, renumbering).writeSection(keywords::bendingId, s.getSecondElements());
    }
    m_writer.writeSectionStart(keywords::subpartEnd);
}

void GeoSubpartWriter::writeSubpartHeader(const TiSubpart& s)
{
    m_writer.writeLine(s.getText1());
    m_writer.writeLine(s.getText2());
    m_writer.writeLine(s.getText3());
    m_writer.writePoint(s.getPoint1());
    m_writer.writePoint(s.getPoint2());
    m_writer.writePoint(s.getPoint3());
    m_writer.writeReal(s.getReal1());
    m_writer.writeInt(s.getInteger1());
    m_writer.writeLine(keywords::blockEnd);
}

} // namespace TnGeo
