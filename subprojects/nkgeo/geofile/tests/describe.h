/*
 * Walks a TiGeoFile from the header down to the subparts and appends its values to one text
 * stream, so that comparing two models comes down to comparing two strings. file() drives the
 * walk, the small printing methods fix the format, and elements come back through the visit
 * overloads. Since all of them write to the same stream, the order of the calls is part of the
 * result. Contours in another order or a different point number therefore give a different text.
 */
#pragma once
// Every field of a GEO model as text, numbers to full precision: two models with equal
// descriptions are equal field by field.

#include <tngeo/geofile.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

namespace TnGeo::testing {

// Nothing here clears the stream, so a second call of file() on the same object appends to the
// first description.
class Describer : public TiElementVisitor {
public:
    std::ostringstream out;

    // 17 significant digits tell any two different finite doubles apart: 0.3 prints as
    // 0.29999999999999999 and 0.1 + 0.2 as 0.30000000000000004. The "(-)" mark follows the sign
    // bit, so negative zero prints as "-0(-)" and differs from plain 0. Long results such as
    // -1.7976931348623157e+308 take 24 characters and fit the buffer.
    void real(const char* name, double v)
    {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.17g", v);
        out << name << '=' << buffer << (std::signbit(v) ? "(-)" : "") << '\n';
    }
    // long long takes the 32-bit integers of the model without loss; flags such as isFillet appear
    // as 0 or 1.
    void integer(const char* name, long long v) { out << name << '=' << v << '\n'; }
    // The brackets make an empty string and leading or trailing blanks visible in the output.
    void text(const char* name, const std::string& v) { out << name << "=[" << v << "]\n"; }
    // The three lines share one name, so x, y and z are told apart by their order.
    void point(const char* name, const TcPoint& p)
    {
        real(name, p.x);
        real(name, p.y);
        real(name, p.z);
    }
    void matrix(const char* name, const TcMatrix& m)
    {
        for (double v : m) {
            real(name, v);
        }
    }
    // The size comes first so that neighbouring lists cannot run into each other: {1, 2} followed
    // by {} prints the sizes 2 and 0, while {1} followed by {2} prints 1 and 1.
    void ints(const char* name, const std::vector<std::int32_t>& v)
    {
        out << name << '#' << v.size() << '\n';
        for (auto i : v) {
            integer(name, i);
        }
    }
    void texts(const char* name, const std::vector<std::string>& v)
    {
        out << name << '#' << v.size() << '\n';
        for (const auto& t : v) {
            text(name, t);
        }
    }
    // The key serves as the name of its line. std::map iterates in key order, so the order of
    // insertion does not show.
    void info(const std::map<std::string, std::string>& m)
    {
        out << "info#" << m.size() << '\n';
        for (const auto& [k, v] : m) {
            text(k.c_str(), v);
        }
    }
    // Prints the numbers as stored. writePointList numbers points anew, so a model whose single
    // point has the number 7 is described differently after writing and reading back, when that
    // point has the number 1.
    void points(const PointTable& table)
    {
        out << "points#" << table.size() << '\n';
        for (const auto& [n, p] : table) {
            integer("number", n);
            point("p", p);
        }
    }
    // The table key and the attribute's own number are both printed, so an attribute filed under
    // another number shows up. Plain and bend attributes get the same heading and differ only by
    // the order of the calls in file().
    void attributes(const AttributeTable& table)
    {
        out << "attributes#" << table.size() << '\n';
        for (const auto& [n, a] : table) {
            integer("key", n);
            integer("number", a->getNumber());
            integer("type", a->getType());
            texts("values", a->getValues());
        }
    }
    // Each visit overload calls this right after its type tag, so the shared fields stand in the
    // same place for all element types.
    void common(const TiElement& e)
    {
        integer("color", e.getColor());
        integer("lineType", e.getLineType());
        ints("attributeNumbers", e.getAttributeNumbers());
    }
    // accept calls back the visit overload for the concrete type, which prints the element in its
    // place in the list.
    void elements(const ElementList& list)
    {
        out << "elements#" << list.size() << '\n';
        for (const auto& e : list) {
            e->accept(*this);
        }
    }
    void visit(const TiArcSegment& e) override
    {
        out << "ARC\n";
        common(e);
        integer("c", e.getCenterPoint());
        integer("s", e.getStartPoint());
        integer("e", e.getEndPoint());
        integer("d", e.getDirection());
        integer("fillet", e.isFillet());
    }
    void visit(const TiArrowElement& e) override
    {
        out << "LED\n";
        common(e);
        integer("s", e.getStartPoint());
        integer("e", e.getEndPoint());
        real("r1", e.getReal1());
        real("r2", e.getReal2());
    }
    void visit(const TiCircleElement& e) override
    {
        out << "CIR\n";
        common(e);
        integer("c", e.getCenterPoint());
        real("r", e.getRadius());
    }
    void visit(const TiConstructionCircleElement& e) override
    {
        // The fields are those of a plain circle, so this tag is what keeps the two types apart in
        // the text.
        out << "CCIR\n";
        common(e);
        integer("c", e.getCenterPoint());
        real("r", e.getRadius());
    }
    void visit(const TiConstructionLineElement& e) override
    {
        out << "CLIN\n";
        common(e);
        integer("p", e.getPoint());
        real("x", e.getVectorX());
        real("y", e.getVectorY());
        real("z", e.getVectorZ());
    }
    void visit(const TiLineSegment& e) override
    {
        out << "LIN\n";
        common(e);
        integer("s", e.getStartPoint());
        integer("e", e.getEndPoint());
        integer("chamfer", e.isChamfer());
    }
    void visit(const TiPointElement& e) override
    {
        out << "PKT\n";
        common(e);
        integer("p", e.getPoint());
    }
    void visit(const TiQuadElement& e) override
    {
        out << "QUAD\n";
        common(e);
        integer("p1", e.getPoint1());
        integer("p2", e.getPoint2());
        integer("p3", e.getPoint3());
        integer("p4", e.getPoint4());
        integer("i5", e.getInteger5());
        integer("i6", e.getInteger6());
    }
    void visit(const TiTextElement& e) override
    {
        out << "TXT\n";
        common(e);
        integer("p", e.getPoint());
        real("h", e.getHeight());
        real("r2", e.getReal2());
        real("r3", e.getReal3());
        real("gap", e.getLineSpacing());
        real("angle", e.getAngle());
        integer("i2", e.getInteger2());
        integer("i3", e.getInteger3());
        texts("lines", e.getLines());
    }
    // Both element lists print under the same heading, first elements before second. Moving an
    // element from one to the other still shows, because both counts change.
    void contour(const TiContour& c)
    {
        out << "contour\n";
        text("text", c.getText());
        integer("number", c.getNumber());
        integer("type", c.getType());
        integer("i3", c.getInteger3());
        integer("i4", c.getInteger4());
        point("normal", c.getNormal());
        point("min", c.getMinPoint());
        point("max", c.getMaxPoint());
        point("centroid", c.getCentroid());
        real("area", c.getArea());
        integer("i5", c.getInteger5());
        elements(c.getElements());
        elements(c.getSecondElements());
    }
    void file(const TiGeoFile& f)
    {
        const auto& h = f.getHeader();
        real("version", h.getVersion());
        integer("i1", h.getInteger1());
        text("date", h.getDate());
        point("min", h.getMinPoint());
        point("max", h.getMaxPoint());
        real("area", h.getArea());
        integer("i2", h.getInteger2());
        real("r3", h.getReal3());
        integer("i3", h.getInteger3());
        integer("parts", h.getPartCount());
        // These strings all print as "t", so position alone identifies them. Swapping two entries
        // of the list would change the description of a model that has not changed.
        for (const auto& t :
            { h.getIdentifier(), h.getComment(), h.getText4(), h.getText5(), h.getText6(), h.getMaterial() }) {
            text("t", t);
        }
        real("thickness", h.getThickness());
        for (const auto& t : { h.getText8(), h.getText9(), h.getText10(), h.getText11() }) {
            text("t", t);
        }
        for (auto i : { h.getInteger5(), h.getInteger6(), h.getInteger7(), h.getInteger8(), h.getInteger9(),
                 h.getInteger10(), h.getInteger11(), h.getInteger12(), h.getInteger13() }) {
            integer("i", i);
        }
        // This is the real length of the list, while "parts" above is the count stored in the
        // header. Both are printed because they are separate values and need not agree.
        out << "partlist#" << f.getParts().size() << '\n';
        for (const auto& part : f.getParts()) {
            const auto& p = *part;
            text("t1", p.getText1());
            text("technology", p.getTechnology());
            text("t3", p.getText3());
            point("normal", p.getNormal());
            matrix("matrix", p.getMatrix());
            point("min", p.getMinPoint());
            point("max", p.getMaxPoint());
            point("centroid", p.getCentroid());
            real("area", p.getArea());
            integer("contours", p.getContourCount());
            integer("i2", p.getInteger2());
            integer("i3", p.getInteger3());
            integer("i4", p.getInteger4());
            integer("i5", p.getInteger5());
            points(p.getPoints());
            elements(p.getElements());
            // Here too the list length stands beside a stored value, the contour count printed
            // above as "contours".
            out << "contourlist#" << p.getContours().size() << '\n';
            for (const auto& c : p.getContours()) {
                contour(*c);
            }
            out << "copies#" << p.getPartCopies().size() << '\n';
            for (const auto& c : p.getPartCopies()) {
                text("t1", c->getText1());
                integer("i1", c->getInteger1());
                matrix("m", c->getMatrix());
                info(c->getInformation());
            }
            out << "bendings#" << p.getBendings().size() << '\n';
            for (const auto& b : p.getBendings()) {
                integer("i1", b->getInteger1());
                integer("i2", b->getInteger2());
                integer("i3", b->getInteger3());
                real("angle", b->getAngle());
                real("r2", b->getReal2());
                real("r3", b->getReal3());
                real("r4", b->getReal4());
                real("r5", b->getReal5());
                text("t1", b->getText1());
                text("t2", b->getText2());
                ints("numbers", b->getAttributeNumbers());
                elements(b->getElements());
            }
            out << "subparts#" << p.getSubparts().size() << '\n';
            for (const auto& s : p.getSubparts()) {
                text("t1", s->getText1());
                text("t2", s->getText2());
                text("t3", s->getText3());
                point("p1", s->getPoint1());
                point("p2", s->getPoint2());
                point("p3", s->getPoint3());
                real("r1", s->getReal1());
                integer("i1", s->getInteger1());
                points(s->getPoints());
                elements(s->getElements());
                // GeoSubpartReader fills this list from the section with the bending id; subparts
                // have no list of TiBending objects.
                elements(s->getSecondElements());
                for (const auto& c : s->getContours()) {
                    contour(*c);
                }
            }
            info(p.getTechnologyInfo());
            attributes(p.getAttributes());
            attributes(p.getBendAttributes());
        }
    }
};

// Uses a new Describer for each call, so the text depends on the given file alone and two results
// can be compared directly.
inline std::string describe(const TiGeoFile& file)
{
    Describer d;
    d.file(file);
    return d.out.str();
}

} // namespace TnGeo::testing
