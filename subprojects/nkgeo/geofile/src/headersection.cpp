/*
 * Converts the header section between text lines and a header object, in both directions. The
 * lines carry no field names, so position alone gives a line its meaning, and the reading and
 * writing sequences must match step by step. A fixed block comes first, then an extension block,
 * which is optional on reading but written every time. The version from the first block decides
 * how long the extension is, so it must be known before the extension is handled.
 */
#include "keywords.h"
#include "sections.h"

#include <tngeo/readexception.h>

#include <string>
#include <utility>

namespace TnGeo {

namespace {

// The same constant on both sides: the text 1.03 read back meets it.
constexpr double longExtensionVersion = 1.03;

} // namespace

void GeoHeaderReader::read()
{
    auto& h = m_header;
    h.setVersion(m_reader.readDoubleLine());
    h.setInteger1(m_reader.readIntLine());
    // Taken as one token: a blank inside the date would fail at the line-end check.
    h.setDate(m_reader.readTokenLine());
    h.setMinPoint(m_reader.readPointLine());
    h.setMaxPoint(m_reader.readPointLine());
    h.setArea(m_reader.readDoubleLine());
    h.setInteger2(m_reader.readIntLine());
    h.setReal3(m_reader.readDoubleLine());
    h.setInteger3(m_reader.readIntLine());
    h.setPartCount(m_reader.readIntLine());
    m_reader.expectKeywordLine(keywords::blockEnd, keywords::sectionEndWord);
    // After the first block stands either the extension marker or the header's end marker. With an
    // extension, the token is read anew, so the final check serves both cases.
    std::string token = m_reader.readTokenLine();
    if (token == keywords::headerExtension) {
        readExtension();
        m_reader.expectKeywordLine(keywords::blockEnd, keywords::sectionEndWord);
        token = m_reader.readTokenLine();
    }
    if (token != keywords::headerEnd) {
        m_reader.fail(messages::quoted(std::string(keywords::sectionEndWord), std::string(keywords::headerEnd), token));
    }
}

void GeoHeaderReader::readExtension()
{
    auto& h = m_header;
    h.setIdentifier(m_reader.readLine());
    h.setComment(m_reader.readLine());
    h.setText4(m_reader.readLine());
    h.setText5(m_reader.readLine());
    h.setText6(m_reader.readLine());
    h.setMaterial(m_reader.readLine());
    // The line end is left unread until the value is checked, so a refusal reports the line the
    // thickness stands on.
    const double thickness = m_reader.readDouble();
    if (std::string error = sheetThicknessError(thickness); !error.empty()) {
        m_reader.fail(std::move(error));
    }
    m_reader.expectLineEnd();
    h.setThickness(thickness);
    h.setText8(m_reader.readLine());
    h.setText9(m_reader.readLine());
    h.setText10(m_reader.readLine());
    // Loose reading turns an empty line or a word into 0, where readIntLine would fail.
    h.setInteger5(m_reader.readIntLooseLine());
    h.setInteger6(m_reader.readIntLooseLine());
    h.setInteger7(m_reader.readIntLooseLine());
    // Version 1.02 gives 13 extension lines; 1.03 adds seven more, 20 in all.
    if (h.getVersion() >= longExtensionVersion) {
        h.setInteger8(m_reader.readIntLooseLine());
        h.setInteger9(m_reader.readIntLine());
        h.setInteger10(m_reader.readIntLooseLine());
        h.setInteger11(m_reader.readIntLooseLine());
        h.setInteger12(m_reader.readIntLine());
        h.setInteger13(m_reader.readIntLine());
        h.setText11(m_reader.readLine());
    }
}

void writeHeaderSection(const TiHeader& h, GeoLineWriter& w)
{
    w.writeLine(keywords::headerStart);
    w.writeNumber(h.getVersion());
    w.writeInt(h.getInteger1());
    w.writeLine(h.getDate());
    w.writePoint(h.getMinPoint());
    w.writePoint(h.getMaxPoint());
    w.writeReal(h.getArea());
    w.writeInt(h.getInteger2());
    w.writeReal(h.getReal3());
    w.writeInt(h.getInteger3());
    w.writeInt(h.getPartCount());
    w.writeLine(keywords::blockEnd);
    writeHeaderExtension(h, w);
    w.writeLine(keywords::headerEnd);
}

void writeHeaderExtension(const TiHeader& h, GeoLineWriter& w)
{
    w.writeLine(keywords::headerExtension);
    w.writeLine(h.getIdentifier());
    w.writeLine(h.getComment());
    w.writeLine(h.getText4());
    w.writeLine(h.getText5());
    w.writeLine(h.getText6());
    w.writeLine(h.getMaterial());
    w.writeReal(h.getThickness());
    w.writeLine(h.getText8());
    w.writeLine(h.getText9());
    w.writeLine(h.getText10());
    w.writeInt(h.getInteger5());
    w.writeInt(h.getInteger6());
    w.writeInt(h.getInteger7());
    // Must remain the same test as in readExtension, or the reader would take a field for the
    // block end or the block end for a field.
    if (h.getVersion() >= longExtensionVersion) {
        w.writeInt(h.getInteger8());
        w.writeInt(h.getInteger9());
        w.writeInt(h.getInteger10());
        w.writeInt(h.getInteger11());
        w.writeInt(h.getInteger12());
        w.writeInt(h.getInteger13());
        w.writeLine(h.getText11());
    }
    w.writeLine(keywords::blockEnd);
}

} // namespace TnGeo
