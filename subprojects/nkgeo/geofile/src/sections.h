/*
 * A reader is built on a GeoLineReader, read() is called, and the result is fetched through its
 * getter; nested readers share that line reader and so go on where the outer one stopped. The
 * writers share a GeoLineWriter in the same manner, and those that write elements also take the
 * map made by writePointList. The classes store references, so the line reader, line writer and
 * map must outlive them.
 */
#pragma once
// The readers and writers of the GEO sections, from the header down to the element records.

#include "linereader.h"
#include "linewriter.h"

#include <tngeo/attribute.h>
#include <tngeo/bending.h>
#include <tngeo/contour.h>
#include <tngeo/elements.h>
#include <tngeo/header.h>
#include <tngeo/part.h>
#include <tngeo/partcopy.h>
#include <tngeo/subpart.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace TnGeo {

// Model point number to the number written to the file.
using PointRenumbering = std::map<std::int32_t, std::int32_t>;

class GeoHeaderReader {
public:
    explicit GeoHeaderReader(GeoLineReader& reader)
        : m_reader(reader)
    {
    }
    // From the line after "#~1" through "#~END".
    void read();
    void readExtension();
    // Moves the header out, so call it once, after all reading into the header is done.
    TcHeader takeHeader() { return std::move(m_header); }

private:
    GeoLineReader& m_reader;
    TcHeader m_header;
};

void writeHeaderSection(const TiHeader& header, GeoLineWriter& writer);
void writeHeaderExtension(const TiHeader& header, GeoLineWriter& writer);

PointTable readPointList(GeoLineReader& reader);
// The file does not keep the model's point numbers, so the map returned here must go to the
// writers of the sections that refer to these points.
PointRenumbering writePointList(const PointTable& points, GeoLineWriter& writer);

class ElementReader {
public:
    explicit ElementReader(GeoLineReader& reader)
        : m_reader(reader)
    {
    }
    void read();
    // Hands over the pointer and leaves m_element empty, so a second call without a new read()
    // returns null.
    std::shared_ptr<const TiElement> getElement() { return std::move(m_element); }
    GeoLineReader& lineReader() { return m_reader; }

private:
    void readPointElement();
    void readLineSegment(bool chamfer);
    void readArcSegment(bool fillet);
    void readCircleElement();
    void readConstructionCircleElement();
    void readConstructionLineElement();
    void readArrowElement();
    void readQuadElement();
    void readTextElement();

    GeoLineReader& m_reader;
    std::shared_ptr<const TiElement> m_element;
    // Colour and line type are members, so they outlast the reading of a single element. Whoever
    // creates a new ElementReader starts again from 0 for both.
    std::int32_t m_color = 0;
    std::int32_t m_lineType = 0;
};

ElementList readElementSection(ElementReader& reader);

// As a TiElementVisitor it learns the concrete type of an element through the visit overloads, so
// no casts are needed.
class TcElementWriter : public TiElementVisitor {
public:
    TcElementWriter(GeoLineWriter& writer, const PointRenumbering& renumbering)
        : m_writer(writer)
        , m_renumbering(renumbering)
    {
    }
    void writeSection(std::string_view id, const ElementList& elements);
    void writeElement(const TiElement& element);
    void writeColorAndLineType(const TiElement& element);
    void writeAttributeNumbers(const TiElement& element);

    void visit(const TiArcSegment& element) override;
    void visit(const TiArrowElement& element) override;
    void visit(const TiCircleElement& element) override;
    void visit(const TiConstructionCircleElement& element) override;
    void visit(const TiConstructionLineElement& element) override;
    void visit(const TiLineSegment& element) override;
    void visit(const TiPointElement& element) override;
    void visit(const TiQuadElement& element) override;
    void visit(const TiTextElement& element) override;

private:
    // Translates a model point number into the number used in the file: with 3 mapped to 2,
    // number(3) gives 2. at() throws std::out_of_range for a point that was not in the written
    // list, so a reference to a missing point does not reach the file.
    std::int32_t number(std::int32_t point) const { return m_renumbering.at(point); }

    GeoLineWriter& m_writer;
    // Not a copy, so a writer that is kept in a variable must not be built from a temporary map.
    const PointRenumbering& m_renumbering;
};

class ContourReader {
public:
    explicit ContourReader(GeoLineReader& reader)
        : m_reader(reader)
    {
    }
    void read();
    // Gives the contour away as ElementReader does with its element: one call for each read().
    std::shared_ptr<const TiContour> getContour() { return std::move(m_contour); }

private:
    GeoLineReader& m_reader;
    std::shared_ptr<TcContour> m_contour;
};

class ContourWriter {
public:
    ContourWriter(GeoLineWriter& writer, const PointRenumbering& renumbering)
        : m_writer(writer)
        , m_renumbering(renumbering)
    {
    }
    void writeAll(const std::vector<std::shared_ptr<const TiContour>>& contours);
    void write(const TiContour& contour);
    void writeElementSection(std::string_view id, const ElementList& elements);

private:
    GeoLineWriter& m_writer;
    const PointRenumbering& m_renumbering;
};

class BendingReader {
public:
    explicit BendingReader(GeoLineReader& reader)
        : m_reader(reader)
    {
    }
    void read();
    std::vector<std::int32_t> readNumbers();
    // Also moves the result out, so the reader holds no bending afterwards.
    std::shared_ptr<const TiBending> getBending() { return std::move(m_bending); }

private:
    GeoLineReader& m_reader;
    std::shared_ptr<TcBending> m_bending;
};

class BendingWriter {
public:
    BendingWriter(GeoLineWriter& writer, const PointRenumbering& renumbering)
        : m_writer(writer)
        , m_renumbering(renumbering)
    {
    }
    void writeAll(const std::vector<std::shared_ptr<const TiBending>>& bendings);
    void write(const TiBending& bending);
    void writeValues(const TiBending& bending);
    void writeNumbers(const TiBending& bending);
    void writeElementSection(const ElementList& elements);

private:
    GeoLineWriter& m_writer;
    const PointRenumbering& m_renumbering;
};

class GeoSubpartReader {
public:
    explicit GeoSubpartReader(GeoLineReader& reader)
        : m_reader(reader)
    {
    }
    void read();
    void readSubpartHeader();
    // Shares the pointer instead of moving it, so repeated calls return the same subpart, and null
    // before read(). A further read() creates a new object and leaves the one already handed out
    // alone.
    std::shared_ptr<const TiSubpart> getSubpart() { return m_subpart; }

private:
    GeoLineReader& m_reader;
    std::shared_ptr<TcSubpart> m_subpart;
};

class GeoSubpartWriter {
public:
    explicit GeoSubpartWriter(GeoLineWriter& writer)
        : m_writer(writer)
    {
    }
    void writeSubpart(const TiSubpart& subpart);
    void writeSubpartHeader(const TiSubpart& subpart);

private:
    GeoLineWriter& m_writer;
};

// read() is the entry point and the other read methods are its steps. readPartHeader writes
// through m_part, which read() creates, so it must not be called first; the others expect the line
// reader to stand on the first line of their block.
class GeoPartReader {
public:
    explicit GeoPartReader(GeoLineReader& reader)
        : m_reader(reader)
    {
    }
    // From the line after the part start through "#~END".
    void read();
    void readPartHeader();
    std::map<std::string, std::string> readInformation(std::string_view endLine);
    AttributeTable readAttributeList(std::string_view keyword, std::string_view endLine);
    std::shared_ptr<const TiAttribute> readAttribute();
    std::shared_ptr<const TiPartCopy> readPartCopy();
    std::shared_ptr<const TiSubpart> readSubpart();
    std::shared_ptr<const TiPart> getPart() const { return m_part; }

private:
    GeoLineReader& m_reader;
    std::shared_ptr<TcPart> m_part;
};

class GeoPartWriter {
public:
    GeoPartWriter(GeoLineWriter& writer, bool compactPartHeaders)
        : m_writer(writer)
        , m_compactPartHeaders(compactPartHeaders)
    {
    }
    void writeParts(const std::vector<std::shared_ptr<const TiPart>>& parts);
    void writePart(const TiPart& part);
    void writePartHeader(const TiPart& part);
    void writeInformation(const std::map<std::string, std::string>& information);
    void writeAttributeList(std::string_view keyword, const AttributeTable& attributes);
    void writePartCopies(const std::vector<std::shared_ptr<const TiPartCopy>>& copies);

private:
    GeoLineWriter& m_writer;
    // If true, a part whose integer4 is 0 is written without the last two header integers.
    // GeoPartReader accepts both forms and needs no such switch.
    bool m_compactPartHeaders;
};

} // namespace TnGeo
