/*
 * Turns segments, paths and polygons into two kinds of text: the toString functions spell a value
 * as a C++ initialiser, while the stream operators describe it for a reader. The first kind rests
 * on toString(Segment), which formats the numbers in a stream of its own; the outer functions add
 * type names, braces and the variable name. The stream operators write straight to the caller's
 * stream and so follow its locale and precision.
 */
#include <nkgeo/d2/text.h>
#include <nkgeo/pointio.h>

#include <locale>
#include <sstream>

namespace nkgeo::d2 {

namespace {

// The classic locale keeps the decimal point whatever the program's locale is.
void pointText(std::ostringstream& os, const Point2d& p)
{
    os << "nkgeo::Point2d(" << p.x() << ", " << p.y() << ')';
}

void polygonText(std::ostringstream& os, const Polygon& polygon, const std::string& name)
{
    os << "nkgeo::d2::Polygon " << name << "{\nnkgeo::d2::Path{\n";
    for (const auto& s : polygon.segments) {
        os << '\t' << toString(s) << ",\n";
    }
    os << "},\n}";
    // A name makes the text a declaration and needs the semicolon; without one the text can be
    // nested, as toString(InnerOuterPolygon) does.
    if (!name.empty()) {
        os << ';';
    }
    os << '\n';
}

} // namespace

std::string toString(const Segment& s)
{
    // The empty result leaves a row with just a tab and a comma in the text of a path that holds
    // such a segment.
    if (!s.isLine() && !s.isArc()) {
        return {};
    }
    std::ostringstream os;
    os.imbue(std::locale::classic());
    // Seventeen significant digits bring a double back unchanged, so 20 lose nothing: 0.1 is
    // written as 0.10000000000000000555.
    os.precision(20);
    os << "nkgeo::d2::Segment(";
    pointText(os, s.from);
    os << ", ";
    pointText(os, s.to);
    // The radius is not written for an arc, as the ends and the center already fix it.
    if (s.isArc()) {
        os << ", ";
        pointText(os, s.center);
        os << ", nkgeo::d2::Segment::Type::" << (s.type == Segment::Type::arcCcw ? "arcCcw" : "arcCw");
    }
    os << ')';
    return os.str();
}

std::string toString(const Path& path, const std::string& name)
{
    std::ostringstream os;
    os << "nkgeo::d2::Path " << name << "{\n";
    for (const auto& s : path) {
        os << '\t' << toString(s) << ",\n";
    }
    os << '}';
    if (!name.empty()) {
        os << ';';
    }
    os << '\n';
    return os.str();
}

std::string toString(const Polygon& polygon, const std::string& name)
{
    std::ostringstream os;
    polygonText(os, polygon, name);
    return os.str();
}

std::string toString(const InnerOuterPolygon& value, const std::string& name)
{
    std::ostringstream os;
    os << "nkgeo::d2::InnerOuterPolygon " << name << "{\n";
    polygonText(os, value.outerPolygon, "");
    os << ",{\n";
    for (const auto& inner : value.innerPolygons) {
        polygonText(os, inner, "");
        os << ",\n";
    }
    os << "},\n};\n";
    return os.str();
}

std::ostream& operator<<(std::ostream& os, Segment::Type type)
{
    switch (type) {
    case Segment::Type::undefined:
        return os << "UNDEF";
    case Segment::Type::line:
        return os << "Line";
    case Segment::Type::arcCcw:
        return os << "Arc (CCW)";
    case Segment::Type::arcCw:
        return os << "Arc (CW)";
    }
    // Reached by a value outside the enumerators, which writes nothing.
    return os;
}

std::ostream& operator<<(std::ostream& os, const Segment& s)
{
    os << s.type << ' ';
    if (s.type == Segment::Type::undefined) {
        return os << "undefined";
    }
    if (s.isLine()) {
        return os << "from " << s.from << " to " << s.to;
    }
    if (s.isArc()) {
        return os << "from " << s.from << " to " << s.to << " with radius " << s.radius << " and center " << s.center;
    }
    return os;
}

} // namespace nkgeo::d2
